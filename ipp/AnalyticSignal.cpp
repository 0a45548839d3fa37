#include "ipp/AnalyticSignal.h"

#include "ipp/Buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <immintrin.h>

namespace IPP::Detail {

namespace {

// FFTW's largest fixed-size codelet for a prime factor.
constexpr int kLargestFastPrime = 13;

// FFTW has fast code for the small prime factors only; a length such as
// 511 = 7 * 73 or 482 = 2 * 241 falls to its quadratic generic code and
// takes several times as long as the four times longer power of two, and
// traces of such lengths are common once the time zero is cut off.
bool FftwIsSlowAt(int length) {
    int rest = length;
    for (int factor = 2; factor <= kLargestFastPrime; ++factor) {
        while (rest % factor == 0) {
            rest /= factor;
        }
    }
    return rest > 1;
}

// The smallest power of two at least 2 * length - 1, so that a circular
// convolution of that length holds the circular convolution of length.
int PaddedLength(int length) {
    int padded = 1;
    while (padded < 2 * length - 1) {
        padded *= 2;
    }
    return padded;
}

// sin(pi * m / period) with m reduced modulo 2 * period first, so that a
// large m keeps its precision.
double SinOfPiTimes(long long m, long long period) {
    return std::sin(std::numbers::pi * static_cast<double>(m % (2 * period)) / static_cast<double>(period));
}

// The magnitude with the squares in double, as ippsMagnitude_32fc takes it.
Ipp32f Magnitude(Ipp32f re, Ipp32f im) {
    const double r = re;
    const double i = im;
    return static_cast<Ipp32f>(std::sqrt(r * r + i * i));
}

// Four magnitudes with the squares in double, out of the loops' way.
[[gnu::noinline]] __m128 FourMagnitudesInDouble(const Ipp32f* re, const Ipp32f* im) {
    return _mm_setr_ps(Magnitude(re[0], im[0]), Magnitude(re[1], im[1]), Magnitude(re[2], im[2]),
                       Magnitude(re[3], im[3]));
}

// Four magnitudes in single precision. Squares of magnitudes from 1e-18 to
// 1e18 lie well inside the float range, where the single-precision result is
// within one rounding of Magnitude; a pair outside that range, which would
// lose its square to an underflow or an overflow, takes Magnitude itself.
// Zero stays zero either way. Inlined into the loops over the traces:
// called, it cost as much again as its own work.
[[gnu::always_inline]] inline __m128 FourMagnitudes(const Ipp32f* re, const Ipp32f* im) {
    const __m128 r = _mm_loadu_ps(re);
    const __m128 i = _mm_loadu_ps(im);
    const __m128 magnitude = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i)));
    const __m128 zero = _mm_setzero_ps();
    const __m128 nonzero = _mm_or_ps(_mm_cmpneq_ps(r, zero), _mm_cmpneq_ps(i, zero));
    const __m128 outside = _mm_or_ps(_mm_cmpgt_ps(magnitude, _mm_set1_ps(1e18f)),
                                     _mm_and_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1e-18f)), nonzero));
    return _mm_movemask_ps(outside) == 0 ? magnitude : FourMagnitudesInDouble(re, im);
}

// Magnitude of every pair, four at a time.
void Magnitudes(const Ipp32f* re, const Ipp32f* im, Ipp32f* out, int count) {
    int n = 0;
    for (; n + 4 <= count; n += 4) {
        _mm_storeu_ps(out + n, FourMagnitudes(re + n, im + n));
    }
    for (; n < count; ++n) {
        out[n] = Magnitude(re[n], im[n]);
    }
}

// The largest of the magnitudes by ippsMinMax_32f's rule: lanes that start
// at the first magnitude, maxps keeping its second operand when either is
// NaN, so that a NaN is skipped unless it comes first; four lane sets, so
// that a step does not wait on the one before.
Ipp32f LargestMagnitude(const Ipp32f* re, const Ipp32f* im, int count) {
    Ipp32f largest = Magnitude(re[0], im[0]);
    constexpr int kStride = 16;
    int n = 0;
    if (count >= kStride) {
        __m128 lanes0 = _mm_set1_ps(largest);
        __m128 lanes1 = lanes0;
        __m128 lanes2 = lanes0;
        __m128 lanes3 = lanes0;
        for (; n + kStride <= count; n += kStride) {
            lanes0 = _mm_max_ps(FourMagnitudes(re + n, im + n), lanes0);
            lanes1 = _mm_max_ps(FourMagnitudes(re + n + 4, im + n + 4), lanes1);
            lanes2 = _mm_max_ps(FourMagnitudes(re + n + 8, im + n + 8), lanes2);
            lanes3 = _mm_max_ps(FourMagnitudes(re + n + 12, im + n + 12), lanes3);
        }
        alignas(16) Ipp32f values[kStride];
        _mm_store_ps(values, lanes0);
        _mm_store_ps(values + 4, lanes1);
        _mm_store_ps(values + 8, lanes2);
        _mm_store_ps(values + 12, lanes3);
        for (const Ipp32f value : values) {
            largest = value > largest ? value : largest;
        }
    }
    for (; n < count; ++n) {
        const Ipp32f value = Magnitude(re[n], im[n]);
        largest = value > largest ? value : largest;
    }
    return largest;
}

// A thread's batch arrays, kept for its later calls: a B-scan's envelopes
// may be asked for a few traces at a time. The padding after each trace in
// real is zero for the trace length and slot it was last used with.
struct BatchArrays {
    Buffer<Ipp32f> real{0};
    Buffer<Ipp32f> hilbert{0};
    Buffer<Ipp32fc> spectra{0};
    int slot = 0;
    int length = 0;

    static BatchArrays& OfThread(int slot, int length, int bins) {
        thread_local BatchArrays arrays;
        if (arrays.slot != slot) {
            arrays.real = Buffer<Ipp32f>(std::int64_t{AnalyticSignal::kBatch} * slot);
            arrays.hilbert = Buffer<Ipp32f>(std::int64_t{AnalyticSignal::kBatch} * slot);
            arrays.spectra = Buffer<Ipp32fc>(std::int64_t{AnalyticSignal::kBatch} * bins);
            arrays.slot = slot;
            arrays.length = length;
        }
        if (arrays.length != length) {
            std::fill_n(arrays.real.Data(), std::int64_t{AnalyticSignal::kBatch} * slot, 0.0f);
            arrays.length = length;
        }
        return arrays;
    }
};

} // namespace

AnalyticSignal::AnalyticSignal(int length)
    : length_(length), forwardAligned_(KeyOf(PlanKind::RealToComplex, true)),
      forwardUnaligned_(KeyOf(PlanKind::RealToComplex, false)),
      inverseAligned_(KeyOf(PlanKind::ComplexToComplex, true)),
      inverseUnaligned_(KeyOf(PlanKind::ComplexToComplex, false)),
      transformLength_(FftwIsSlowAt(length) ? PaddedLength(length) : length),
      batchForward_(PlanKey::RealBatch(PlanKind::RealToComplex, transformLength_, kBatch)),
      batchInverse_(PlanKey::RealBatch(PlanKind::ComplexToReal, transformLength_, kBatch)) {
    if (transformLength_ != length_) {
        MakeKernel();
    }
}

void AnalyticSignal::MakeKernel() {
    // H(x) has the spectrum -i sign(k) X(k): bins 1 .. K = (n - 1) / 2 turn
    // by -90 degrees, the negative ones by +90, bin 0 and the Nyquist bin of
    // an even length vanish. Its kernel is h[m] = 2 / n * sum over k = 1 .. K
    // of sin(2 pi k m / n), in closed form sin(K a) sin((K + 1) a) / sin(a)
    // with a = pi m / n.
    const long long n = length_;
    const long long lastPositive = (n - 1) / 2;
    std::vector<double> h(static_cast<std::size_t>(n), 0.0);
    for (long long m = 1; m < n; ++m) {
        h[static_cast<std::size_t>(m)] = 2.0 / static_cast<double>(n) * SinOfPiTimes(lastPositive * m, n) *
                                         SinOfPiTimes((lastPositive + 1) * m, n) / SinOfPiTimes(m, n);
    }
    // The linear convolution of a trace with h[(j - (n - 1)) mod n] for j
    // = 0 .. 2n - 2 holds the circular one at n - 1 .. 2n - 2, and the padded
    // length keeps those values clear of the wrapped ones. The kernel's
    // transform runs in the first slot of a batch, the others left zero.
    const int padded = transformLength_;
    const int bins = padded / 2 + 1;
    Buffer<Ipp32f> real(static_cast<std::int64_t>(kBatch) * padded);
    Buffer<Ipp32fc> spectra(static_cast<std::int64_t>(kBatch) * bins);
    for (long long j = 0; j < 2 * n - 1; ++j) {
        real.Data()[j] = static_cast<float>(h[static_cast<std::size_t>((j + 1) % n)]);
    }
    fftwf_execute_dft_r2c(batchForward_.Get(), real.Data(), AsFftw(spectra.Data()));
    const float scale = 1.0f / static_cast<float>(padded);
    kernel_.resize(static_cast<std::size_t>(bins));
    for (int k = 0; k < bins; ++k) {
        kernel_[static_cast<std::size_t>(k)] = {spectra.Data()[k].re * scale, spectra.Data()[k].im * scale};
    }
}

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

template <typename Use>
void AnalyticSignal::EachAnalyticSignal(const Ipp32f* src, std::ptrdiff_t srcStride, int count,
                                        Use use) const {
    const std::ptrdiff_t slot = transformLength_;
    const std::int64_t batchValues = kBatch * slot;
    // The padding after each trace stays zero, the forward transform keeping
    // its input.
    BatchArrays& arrays = BatchArrays::OfThread(transformLength_, length_, transformLength_ / 2 + 1);
    const Buffer<Ipp32f>& real = arrays.real;
    const Buffer<Ipp32f>& hilbert = arrays.hilbert;
    const Buffer<Ipp32fc>& spectra = arrays.spectra;
    for (int first = 0; first < count; first += kBatch) {
        const int traces = std::min(kBatch, count - first);
        for (int t = 0; t < traces; ++t) {
            std::copy_n(src + srcStride * (first + t), length_, real.Data() + slot * t);
        }
        // A short last batch transforms zeros in the place of the traces it lacks.
        std::fill(real.Data() + slot * traces, real.Data() + batchValues, 0.0f);
        BatchHilbert(real.Data(), spectra.Data(), hilbert.Data());
        for (int t = 0; t < traces; ++t) {
            use(first + t, real.Data() + slot * t, hilbert.Data() + slot * t + HilbertOffset());
        }
    }
}

void AnalyticSignal::Envelopes(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* dst,
                               std::ptrdiff_t dstStride, int count) const {
    EachAnalyticSignal(src, srcStride, count, [&](int trace, const Ipp32f* re, const Ipp32f* im) {
        Magnitudes(re, im, dst + dstStride * trace, length_);
    });
}

void AnalyticSignal::EnvelopeMaxima(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* maxima,
                                    int count) const {
    EachAnalyticSignal(src, srcStride, count, [&](int trace, const Ipp32f* re, const Ipp32f* im) {
        maxima[trace] = LargestMagnitude(re, im, length_);
    });
}

void AnalyticSignal::BatchHilbert(Ipp32f* real, Ipp32fc* spectra, Ipp32f* hilbert) const {
    fftwf_execute_dft_r2c(batchForward_.Get(), real, AsFftw(spectra));
    const int bins = transformLength_ / 2 + 1;
    if (kernel_.empty()) {
        // The spectrum of H(x) as in MakeKernel, on the bins 0 .. n / 2
        // that the inverse real transform takes; the 1 / n of the inverse
        // is folded in.
        const int lastPositive = (length_ - 1) / 2;
        const float scale = 1.0f / static_cast<float>(length_);
        // Two bins at a time: (re, im) becomes (im * scale, re * -scale).
        const __m128 scales = _mm_setr_ps(scale, -scale, scale, -scale);
        for (int t = 0; t < kBatch; ++t) {
            Ipp32fc* z = spectra + std::ptrdiff_t{bins} * t;
            z[0] = Ipp32fc{0.0f, 0.0f};
            int k = 1;
            for (; k + 2 <= lastPositive + 1; k += 2) {
                float* pair = &z[k].re;
                const __m128 values = _mm_loadu_ps(pair);
                _mm_storeu_ps(pair,
                              _mm_mul_ps(_mm_shuffle_ps(values, values, _MM_SHUFFLE(2, 3, 0, 1)), scales));
            }
            for (; k <= lastPositive; ++k) {
                z[k] = {z[k].im * scale, -z[k].re * scale};
            }
            for (int k = lastPositive + 1; k < bins; ++k) {
                z[k] = Ipp32fc{0.0f, 0.0f};
            }
        }
    } else {
        for (int t = 0; t < kBatch; ++t) {
            Ipp32fc* z = spectra + std::ptrdiff_t{bins} * t;
            for (int k = 0; k < bins; ++k) {
                const Ipp32fc a = z[k];
                const Ipp32fc b = kernel_[static_cast<std::size_t>(k)];
                z[k] = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
            }
        }
    }
    fftwf_execute_dft_c2r(batchInverse_.Get(), AsFftw(spectra), hilbert);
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
