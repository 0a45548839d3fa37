#include "ipp/Transforms.h"

#include "ipp/AnalyticSignal.h"
#include "ipp/ComplexTransform.h"
#include "ipp/Exception.h"
#include "ipp/RealTransform.h"

#include <climits>

namespace IPP::Detail {

namespace {

// The largest order of a one-dimensional transform and of the sum of the two
// orders of a two-dimensional one: 2^27 complex values are a gigabyte.
constexpr int kMaxOrder = 27;

bool FlagIsValid(int flag) {
    return flag == IPP_FFT_DIV_FWD_BY_N || flag == IPP_FFT_DIV_INV_BY_N || flag == IPP_FFT_DIV_BY_SQRTN ||
           flag == IPP_FFT_NODIV_BY_ANY;
}

bool HintIsValid(IppHintAlgorithm hint) { return hint >= ippAlgHintNone && hint <= ippAlgHintAccurate; }

void CheckSpecArguments(int flag, IppHintAlgorithm hint, const char* text) {
    if (!FlagIsValid(flag)) {
        throw Exception(ippStsFftFlagErr, text);
    }
    if (!HintIsValid(hint)) {
        throw Exception(ippStsBadArgErr, text);
    }
}

void CheckLengths(int first, int second, const char* text) {
    if (first < 1 || second < 1 || static_cast<long long>(first) * second > (1LL << kMaxOrder)) {
        throw Exception(ippStsSizeErr, text);
    }
}

void CheckOrders(int first, int second, const char* text) {
    if (first < 0 || second < 0 || first + second > kMaxOrder) {
        throw Exception(ippStsFftOrderErr, text);
    }
}

} // namespace

} // namespace IPP::Detail

namespace IPP {

using Detail::AnalyticSignal;
using Detail::ComplexTransform;

DFTSpec::DFTSpec(int length, int flag, IppHintAlgorithm hint) : length_(length) {
    constexpr const char* kText = "IPP::Exception::ippsDFTInitAlloc_C_32fc";
    Detail::CheckLengths(length, 1, kText);
    Detail::CheckSpecArguments(flag, hint, kText);
    transform_ = std::make_unique<ComplexTransform>(1, length, flag);
}
DFTSpec::~DFTSpec() = default;

FFTSpec::FFTSpec(int order, int flag, IppHintAlgorithm hint) : order_(order) {
    constexpr const char* kText = "IPP::Exception::ippsFFTInitAlloc_C_32fc";
    Detail::CheckOrders(order, 0, kText);
    Detail::CheckSpecArguments(flag, hint, kText);
    transform_ = std::make_unique<ComplexTransform>(1, 1 << order, flag);
}
FFTSpec::~FFTSpec() = default;

DFTSpec2D::DFTSpec2D(int width, int height, int flag, IppHintAlgorithm hint)
    : width_(width), height_(height) {
    constexpr const char* kText = "IPP::Exception::ippiDFTInitAlloc_C_32fc";
    Detail::CheckLengths(width, height, kText);
    Detail::CheckSpecArguments(flag, hint, kText);
    transform_ = std::make_unique<ComplexTransform>(height, width, flag);
}
DFTSpec2D::~DFTSpec2D() = default;

FFTSpec2D::FFTSpec2D(int orderX, int orderY, int flag, IppHintAlgorithm hint)
    : orderX_(orderX), orderY_(orderY) {
    constexpr const char* kText = "IPP::Exception::ippiFFTInitAlloc_C_32fc";
    Detail::CheckOrders(orderX, orderY, kText);
    Detail::CheckSpecArguments(flag, hint, kText);
    transform_ = std::make_unique<ComplexTransform>(1 << orderY, 1 << orderX, flag);
}
FFTSpec2D::~FFTSpec2D() = default;

RealFFTSpec2D::RealFFTSpec2D(int orderX, int orderY, IppHintAlgorithm hint)
    : RealFFTSpec2D(orderX, orderY, INT_MAX, hint) {}

RealFFTSpec2D::RealFFTSpec2D(int orderX, int orderY, int usedRows, IppHintAlgorithm hint)
    : orderX_(orderX), orderY_(orderY) {
    // It stands in for the complex transform of a real image, so a refusal
    // reads as the complex transform's does.
    constexpr const char* kText = "IPP::Exception::ippiFFTInitAlloc_C_32fc";
    Detail::CheckOrders(orderX, orderY, kText);
    Detail::CheckSpecArguments(IPP_FFT_NODIV_BY_ANY, hint, kText);
    transform_ = std::make_unique<Detail::RealTransform>(1 << orderY, 1 << orderX, usedRows);
}
RealFFTSpec2D::~RealFFTSpec2D() = default;

HilbertSpec::HilbertSpec(int length, IppHintAlgorithm hint) : length_(length) {
    constexpr const char* kText = "IPP::Exception::ippsHilbertInitAlloc_32f32fc";
    Detail::CheckLengths(length, 1, kText);
    if (!Detail::HintIsValid(hint)) {
        throw Exception(ippStsBadArgErr, kText);
    }
    transform_ = std::make_unique<AnalyticSignal>(length);
}
HilbertSpec::~HilbertSpec() = default;

int GetOrder(int length) {
    int order = 0;
    while (order < 31 && (1LL << order) < length) {
        ++order;
    }
    return order;
}

} // namespace IPP

namespace {

template <typename Spec> IppStatus Transform1D(int sign, const Ipp32fc* src, Ipp32fc* dst, const Spec* spec) {
    if (src == nullptr || dst == nullptr || spec == nullptr) {
        return ippStsNullPtrErr;
    }
    const int length = spec->GetLength();
    spec->GetTransform().Execute(sign, src, length, dst, length);
    return ippStsNoErr;
}

// Steps in bytes to strides in complex values.
template <typename Spec>
IppStatus Transform2D(int sign, const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                      const Spec* spec) {
    if (src == nullptr || dst == nullptr || spec == nullptr) {
        return ippStsNullPtrErr;
    }
    const int width = spec->GetWidth();
    const auto strideOf = [width](int step) {
        const bool whole = step > 0 && step % static_cast<int>(sizeof(Ipp32fc)) == 0;
        const int stride = whole ? step / static_cast<int>(sizeof(Ipp32fc)) : 0;
        return stride >= width ? stride : 0;
    };
    const int srcStride = strideOf(srcStep);
    const int dstStride = strideOf(dstStep);
    if (srcStride == 0 || dstStride == 0 || (src == dst && srcStride != dstStride)) {
        return ippStsStepErr;
    }
    spec->GetTransform().Execute(sign, src, srcStride, dst, dstStride);
    return ippStsNoErr;
}

} // namespace

IppStatus ippsDFTFwd_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const IPP::DFTSpec* spec) {
    return Transform1D(FFTW_FORWARD, src, dst, spec);
}

IppStatus ippsDFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const IPP::DFTSpec* spec) {
    return Transform1D(FFTW_BACKWARD, src, dst, spec);
}

IppStatus ippsFFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const IPP::FFTSpec* spec) {
    return Transform1D(FFTW_BACKWARD, src, dst, spec);
}

IppStatus ippsHilbert_32f32fc(const Ipp32f* src, Ipp32fc* dst, const IPP::HilbertSpec* spec) {
    if (src == nullptr || dst == nullptr || spec == nullptr) {
        return ippStsNullPtrErr;
    }
    spec->GetTransform().Execute(src, dst);
    return ippStsNoErr;
}

IppStatus ippiFFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                                   const IPP::FFTSpec2D* spec) {
    return Transform2D(FFTW_FORWARD, src, srcStep, dst, dstStep, spec);
}

IppStatus ippiFFTFwd_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const IPP::FFTSpec2D* spec) {
    return Transform2D(FFTW_FORWARD, srcDst, step, srcDst, step, spec);
}

IppStatus ippiFFTInv_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const IPP::FFTSpec2D* spec) {
    return Transform2D(FFTW_BACKWARD, srcDst, step, srcDst, step, spec);
}

IppStatus ippiDFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                                   const IPP::DFTSpec2D* spec) {
    return Transform2D(FFTW_FORWARD, src, srcStep, dst, dstStep, spec);
}

IppStatus ippiFFTFwd_RToHalf_32f(const Ipp32f* src, Ipp32fc* dst, const IPP::RealFFTSpec2D* spec) {
    if (src == nullptr || dst == nullptr || spec == nullptr) {
        return ippStsNullPtrErr;
    }
    spec->GetTransform().Forward(src, dst);
    return ippStsNoErr;
}

IppStatus ippiFFTInv_HalfToR_32f(Ipp32fc* src, Ipp32f* dst, const IPP::RealFFTSpec2D* spec) {
    if (src == nullptr || dst == nullptr || spec == nullptr) {
        return ippStsNullPtrErr;
    }
    spec->GetTransform().Inverse(src, dst);
    return ippStsNoErr;
}
