#pragma once

#include "ipp/CachedPlan.h"
#include "ipp/IppTypes.h"

#include <vector>

namespace IPP::Detail {

// A complex DFT of any length as a circular convolution with a chirp, run by
// power-of-two transforms (Bluestein's algorithm). FFTW has fast code for the
// small prime factors only; a length such as 511 = 7 * 73 or 482 = 2 * 241
// falls to its quadratic generic code and takes several times as long as
// the four times longer power of two, and traces of such lengths are common
// once the time zero is cut off.
class ChirpTransform {
public:
    explicit ChirpTransform(int length);

    // Whether the chirp beats FFTW's own plan of the length: a prime factor
    // beyond FFTW's fixed-size codelets.
    static bool Suits(int length);

    // Unscaled transform of data in place; sign FFTW_FORWARD or
    // FFTW_BACKWARD. work holds WorkLength() SIMD-aligned values.
    void Execute(int sign, Ipp32fc* data, Ipp32fc* work) const;
    int WorkLength() const { return padded_; }

private:
    int length_;
    int padded_;
    // exp(-i pi n^2 / N) for n < N.
    std::vector<Ipp32fc> chirp_;
    // The padded transform of the conjugate chirp, over both signs of n,
    // divided by the padded length.
    std::vector<Ipp32fc> filter_;
    CachedPlan forward_;
    CachedPlan inverse_;
};

} // namespace IPP::Detail
