#include "ipp/AnalyticSignal.h"

#include "ipp/Buffer.h"

#include <cmath>

namespace IPP::Detail {

namespace {

PlanKey PackedKey(int length, int sign) {
    PlanKey key;
    key.sign = sign;
    key.columns = key.inRowStride = key.outRowStride = length;
    key.inPlace = true;
    return key;
}

// The magnitude with the squares in double, as ippsMagnitude_32fc takes it.
Ipp32f Magnitude(Ipp32f re, Ipp32f im) {
    const double r = re;
    const double i = im;
    return static_cast<Ipp32f>(std::sqrt(r * r + i * i));
}

} // namespace

AnalyticSignal::AnalyticSignal(int length)
    : length_(length), forwardAligned_(KeyOf(PlanKind::RealToComplex, true)),
      forwardUnaligned_(KeyOf(PlanKind::RealToComplex, false)),
      inverseAligned_(KeyOf(PlanKind::ComplexToComplex, true)),
      inverseUnaligned_(KeyOf(PlanKind::ComplexToComplex, false)),
      chirp_(ChirpTransform::Suits(length) ? std::make_unique<ChirpTransform>(length) : nullptr),
      packedForward_(PackedKey(length, FFTW_FORWARD)), packedInverse_(PackedKey(length, FFTW_BACKWARD)) {}

void AnalyticSignal::Execute(const Ipp32f* src, Ipp32fc* dst) const {
    const bool aligned = IsSimdAligned(src) && IsSimdAligned(dst);
    fftwf_execute_dft_r2c((aligned ? forwardAligned_ : forwardUnaligned_).Get(), const_cast<float*>(src),
                          AsFftw(dst));
    // Bins 1 .. (n - 1) / 2 are doubled; bin 0 and, for an even length, the
    // Nyquist bin n / 2 stay; the negative frequencies are cleared. The 1 / n
    // of the inverse transform is folded into the weights.
    const int lastDoubled = (length_ - 1) / 2;
    const float inverseScale = 1.0f / static_cast<float>(length_);
    for (int k = 0; k <= length_ / 2; ++k) {
        const float weight = (k >= 1 && k <= lastDoubled) ? 2.0f * inverseScale : inverseScale;
        dst[k].re *= weight;
        dst[k].im *= weight;
    }
    for (int k = length_ / 2 + 1; k < length_; ++k) {
        dst[k] = Ipp32fc{0.0f, 0.0f};
    }
    fftwf_execute_dft((aligned ? inverseAligned_ : inverseUnaligned_).Get(), AsFftw(dst), AsFftw(dst));
}

void AnalyticSignal::Envelopes(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* dst,
                               std::ptrdiff_t dstStride, int count) const {
    Buffer<Ipp32fc> pair(length_);
    Buffer<Ipp32fc> work(chirp_ ? chirp_->WorkLength() : 0);
    Ipp32fc* z = pair.Data();
    // H(x) has the spectrum -i sign(k) X(k): bins 1 .. (n - 1) / 2 turn by
    // -90 degrees, the negative ones by +90, bin 0 and the Nyquist bin of an
    // even length vanish. The 1 / n of the inverse is folded in.
    const int lastPositive = (length_ - 1) / 2;
    const float scale = 1.0f / static_cast<float>(length_);
    for (int first = 0; first < count; first += 2) {
        const Ipp32f* x1 = src + srcStride * first;
        const Ipp32f* x2 = first + 1 < count ? x1 + srcStride : nullptr;
        for (int n = 0; n < length_; ++n) {
            z[n] = {x1[n], x2 ? x2[n] : 0.0f};
        }
        PackedTransform(FFTW_FORWARD, z, work.Data());
        z[0] = Ipp32fc{0.0f, 0.0f};
        for (int k = 1; k <= lastPositive; ++k) {
            z[k] = {z[k].im * scale, -z[k].re * scale};
        }
        for (int k = lastPositive + 1; k <= length_ / 2; ++k) {
            z[k] = Ipp32fc{0.0f, 0.0f};
        }
        for (int k = length_ / 2 + 1; k < length_; ++k) {
            z[k] = {-z[k].im * scale, z[k].re * scale};
        }
        PackedTransform(FFTW_BACKWARD, z, work.Data());
        Ipp32f* y1 = dst + dstStride * first;
        for (int n = 0; n < length_; ++n) {
            y1[n] = Magnitude(x1[n], z[n].re);
        }
        if (x2) {
            Ipp32f* y2 = y1 + dstStride;
            for (int n = 0; n < length_; ++n) {
                y2[n] = Magnitude(x2[n], z[n].im);
            }
        }
    }
}

void AnalyticSignal::PackedTransform(int sign, Ipp32fc* data, Ipp32fc* work) const {
    if (chirp_) {
        chirp_->Execute(sign, data, work);
        return;
    }
    fftwf_execute_dft((sign == FFTW_FORWARD ? packedForward_ : packedInverse_).Get(), AsFftw(data),
                      AsFftw(data));
}

PlanKey AnalyticSignal::KeyOf(PlanKind kind, bool aligned) const {
    PlanKey key;
    key.kind = kind;
    key.sign = kind == PlanKind::RealToComplex ? FFTW_FORWARD : FFTW_BACKWARD;
    key.columns = key.inRowStride = key.outRowStride = length_;
    key.inPlace = kind == PlanKind::ComplexToComplex;
    key.aligned = aligned;
    return key;
}

} // namespace IPP::Detail
