#pragma once

#include "ipp/IppTypes.h"

#include <memory>

namespace IPP {

namespace Detail {
class ComplexTransform;
class AnalyticSignal;
class RealTransform;
} // namespace Detail

// Transform objects (DFTSpec, FFTSpec and kin) hold the size, the scaling flag (IPP_FFT_DIV_FWD_BY_N,
// IPP_FFT_DIV_INV_BY_N, IPP_FFT_DIV_BY_SQRTN or IPP_FFT_NODIV_BY_ANY) and the
// algorithm hint. FFTW is equally accurate on every path, so the hint is only
// checked. One transform object can be shared by threads that transform their own
// arrays. Invalid arguments throw IPP::Exception with the status and the name
// of the initialisation function; a plan that cannot be made throws
// std::bad_alloc.

// One-dimensional complex DFT of any length.
class DFTSpec {
public:
    DFTSpec(int length, int flag, IppHintAlgorithm hint);
    ~DFTSpec();
    DFTSpec(const DFTSpec&) = delete;
    DFTSpec& operator=(const DFTSpec&) = delete;

    int GetLength() const { return length_; }
    const Detail::ComplexTransform& GetTransform() const { return *transform_; }

private:
    int length_;
    std::unique_ptr<Detail::ComplexTransform> transform_;
};

// One-dimensional complex FFT of 2^order points.
class FFTSpec {
public:
    FFTSpec(int order, int flag, IppHintAlgorithm hint);
    ~FFTSpec();
    FFTSpec(const FFTSpec&) = delete;
    FFTSpec& operator=(const FFTSpec&) = delete;

    int GetOrder() const { return order_; }
    int GetLength() const { return 1 << order_; }
    const Detail::ComplexTransform& GetTransform() const { return *transform_; }

private:
    int order_;
    std::unique_ptr<Detail::ComplexTransform> transform_;
};

// Two-dimensional complex DFT of width columns (the fast index) by height rows.
class DFTSpec2D {
public:
    DFTSpec2D(int width, int height, int flag, IppHintAlgorithm hint);
    ~DFTSpec2D();
    DFTSpec2D(const DFTSpec2D&) = delete;
    DFTSpec2D& operator=(const DFTSpec2D&) = delete;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    const Detail::ComplexTransform& GetTransform() const { return *transform_; }

private:
    int width_;
    int height_;
    std::unique_ptr<Detail::ComplexTransform> transform_;
};

// Two-dimensional complex FFT of 2^orderX columns by 2^orderY rows.
class FFTSpec2D {
public:
    FFTSpec2D(int orderX, int orderY, int flag, IppHintAlgorithm hint);
    ~FFTSpec2D();
    FFTSpec2D(const FFTSpec2D&) = delete;
    FFTSpec2D& operator=(const FFTSpec2D&) = delete;

    int GetWidth() const { return 1 << orderX_; }
    int GetHeight() const { return 1 << orderY_; }
    const Detail::ComplexTransform& GetTransform() const { return *transform_; }

private:
    int orderX_;
    int orderY_;
    std::unique_ptr<Detail::ComplexTransform> transform_;
};

// Two-dimensional transform of a real image of 2^orderX columns (the fast
// index) by 2^orderY rows, contiguous, and back. The spectrum is Hermitian,
// so it is held as its columns 0 .. width / 2 of every row, contiguous
// (FFTW's layout, not IPP's packed one), at half the work of the complex
// transform. Both directions are unscaled; the inverse overwrites the
// spectrum. Refused orders throw as FFTSpec2D's do. An image of which only
// the first usedRows rows carry values, the others being zero padding, is
// transformed at less cost; its inverse then writes only those rows (on
// arrays aligned for SIMD; other arrays take the whole transform).
class RealFFTSpec2D {
public:
    RealFFTSpec2D(int orderX, int orderY, IppHintAlgorithm hint);
    RealFFTSpec2D(int orderX, int orderY, int usedRows, IppHintAlgorithm hint);
    ~RealFFTSpec2D();
    RealFFTSpec2D(const RealFFTSpec2D&) = delete;
    RealFFTSpec2D& operator=(const RealFFTSpec2D&) = delete;

    int GetWidth() const { return 1 << orderX_; }
    int GetHeight() const { return 1 << orderY_; }
    int GetSpectrumWidth() const { return GetWidth() / 2 + 1; }
    const Detail::RealTransform& GetTransform() const { return *transform_; }

private:
    int orderX_;
    int orderY_;
    std::unique_ptr<Detail::RealTransform> transform_;
};

// Analytic signal of a real trace of any length.
class HilbertSpec {
public:
    HilbertSpec(int length, IppHintAlgorithm hint);
    ~HilbertSpec();
    HilbertSpec(const HilbertSpec&) = delete;
    HilbertSpec& operator=(const HilbertSpec&) = delete;

    int GetLength() const { return length_; }
    const Detail::AnalyticSignal& GetTransform() const { return *transform_; }

private:
    int length_;
    std::unique_ptr<Detail::AnalyticSignal> transform_;
};

// 2^k >= length: the smallest such k, 0 for lengths up to 1 and 31 for
// lengths above 2^30.
int GetOrder(int length);

} // namespace IPP

// The transform primitives. The forward direction is exp(-2 pi i k n / N).
// Steps are in bytes between rows and must hold a whole row of complex values
// (ippStsStepErr). Source and destination of the out-of-place forms may be the
// same array.
IppStatus ippsDFTFwd_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const IPP::DFTSpec* spec);
IppStatus ippsDFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const IPP::DFTSpec* spec);
IppStatus ippsFFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const IPP::FFTSpec* spec);
// The analytic signal: real part the trace, imaginary part its Hilbert
// transform (the spectrum's negative frequencies removed, the positive ones
// doubled).
IppStatus ippsHilbert_32f32fc(const Ipp32f* src, Ipp32fc* dst, const IPP::HilbertSpec* spec);
IppStatus ippiFFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                                   const IPP::FFTSpec2D* spec);
IppStatus ippiFFTFwd_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const IPP::FFTSpec2D* spec);
IppStatus ippiFFTInv_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const IPP::FFTSpec2D* spec);
// The real image's spectrum and back, in RealFFTSpec2D's layout.
IppStatus ippiFFTFwd_RToHalf_32f(const Ipp32f* src, Ipp32fc* dst, const IPP::RealFFTSpec2D* spec);
IppStatus ippiFFTInv_HalfToR_32f(Ipp32fc* src, Ipp32f* dst, const IPP::RealFFTSpec2D* spec);
IppStatus ippiDFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                                   const IPP::DFTSpec2D* spec);
