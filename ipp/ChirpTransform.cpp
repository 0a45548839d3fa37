#include "ipp/ChirpTransform.h"

#include "ipp/Buffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace IPP::Detail {

namespace {

// FFTW's largest fixed-size codelet for a prime factor.
constexpr int kLargestFastPrime = 13;

PlanKey PaddedKey(int padded, int sign) {
    PlanKey key;
    key.sign = sign;
    key.columns = key.inRowStride = key.outRowStride = padded;
    key.inPlace = true;
    return key;
}

// The smallest power of two at least 2 * length - 1, so that the circular
// convolution holds the linear one.
int PaddedLength(int length) {
    int padded = 1;
    while (padded < 2 * length - 1) {
        padded *= 2;
    }
    return padded;
}

Ipp32fc Times(Ipp32fc a, Ipp32fc b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

Ipp32fc Conjugate(Ipp32fc a) { return {a.re, -a.im}; }

} // namespace

bool ChirpTransform::Suits(int length) {
    int rest = length;
    for (int factor = 2; factor <= kLargestFastPrime; ++factor) {
        while (rest % factor == 0) {
            rest /= factor;
        }
    }
    return rest > 1;
}

ChirpTransform::ChirpTransform(int length)
    : length_(length), padded_(PaddedLength(length)), chirp_(static_cast<std::size_t>(length)),
      filter_(static_cast<std::size_t>(padded_)), forward_(PaddedKey(padded_, FFTW_FORWARD)),
      inverse_(PaddedKey(padded_, FFTW_BACKWARD)) {
    // n^2 is reduced modulo 2N before it becomes an angle, so that the phase
    // of a large n keeps its precision.
    const long long period = 2LL * length;
    for (int n = 0; n < length; ++n) {
        const long long square = static_cast<long long>(n) * n % period;
        const double angle = -std::numbers::pi * static_cast<double>(square) / length;
        chirp_[static_cast<std::size_t>(n)] = {static_cast<float>(std::cos(angle)),
                                               static_cast<float>(std::sin(angle))};
    }
    Buffer<Ipp32fc> padded(padded_);
    Ipp32fc* b = padded.Data();
    b[0] = Conjugate(chirp_[0]);
    for (int n = 1; n < length; ++n) {
        b[n] = b[padded_ - n] = Conjugate(chirp_[static_cast<std::size_t>(n)]);
    }
    fftwf_execute_dft(forward_.Get(), AsFftw(b), AsFftw(b));
    const float scale = 1.0f / static_cast<float>(padded_);
    std::transform(b, b + padded_, filter_.begin(), [scale](Ipp32fc v) {
        return Ipp32fc{v.re * scale, v.im * scale};
    });
}

void ChirpTransform::Execute(int sign, Ipp32fc* data, Ipp32fc* work) const {
    // The backward transform is the conjugate of the forward transform of
    // the conjugate.
    const bool backward = sign == FFTW_BACKWARD;
    for (int n = 0; n < length_; ++n) {
        work[n] = Times(backward ? Conjugate(data[n]) : data[n], chirp_[static_cast<std::size_t>(n)]);
    }
    std::fill(work + length_, work + padded_, Ipp32fc{0.0f, 0.0f});
    fftwf_execute_dft(forward_.Get(), AsFftw(work), AsFftw(work));
    for (int k = 0; k < padded_; ++k) {
        work[k] = Times(work[k], filter_[static_cast<std::size_t>(k)]);
    }
    fftwf_execute_dft(inverse_.Get(), AsFftw(work), AsFftw(work));
    for (int k = 0; k < length_; ++k) {
        const Ipp32fc value = Times(work[k], chirp_[static_cast<std::size_t>(k)]);
        data[k] = backward ? Conjugate(value) : value;
    }
}

} // namespace IPP::Detail
