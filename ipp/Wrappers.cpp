#include "ipp/Wrappers.h"

#include "ipp/AnalyticSignal.h"

#include "ipp/Exception.h"
#include "ipp/Primitives.h"
#include "ipp/Transforms.h"

namespace IPP {

namespace {

void Check(IppStatus status, const char* text) {
    if (status != ippStsNoErr) {
        throw Exception(status, text);
    }
}

// One thousandth of the largest finite float (0x7A83126E): the transforms
// refuse larger magnitudes, which would overflow in their sums.
constexpr Ipp32f kTransformRangeLimit = 3.4028234e35f;

void CheckRange(const Ipp32f* values, int count, const char* text) {
    Ipp32f min = 0.0f;
    Ipp32f max = 0.0f;
    Check(::ippsMinMax_32f(values, count, &min, &max), "IPP::Exception::ippsMinMax_32f");
    if (min < -kTransformRangeLimit || max > kTransformRangeLimit) {
        throw Exception(ippStsErr, text);
    }
}

void CheckComplexRange(const Ipp32fc* values, int count, const char* text) {
    CheckRange(values == nullptr ? nullptr : &values->re, 2 * count, text);
}

void CheckHilbertRanges(const Ipp32f* src, std::ptrdiff_t srcStride, int count, const HilbertSpec& spec) {
    for (int trace = 0; trace < count; ++trace) {
        CheckRange(src + srcStride * trace, spec.GetLength(), "IPP::Exception::ippsHilbert_outOfRange32f");
    }
}

} // namespace

void ippsZero_32f(Ipp32f* dst, int len) { Check(::ippsZero_32f(dst, len), "IPP::Exception::ippsZero_32f"); }
void ippsZero_32s(Ipp32s* dst, int len) { Check(::ippsZero_32s(dst, len), "IPP::Exception::ippsZero_32s"); }
void ippsZero_32fc(Ipp32fc* dst, int len) {
    Check(::ippsZero_32fc(dst, len), "IPP::Exception::ippsZero_32fc");
}
void ippsSet_32f(Ipp32f* dst, Ipp32f value, int len) {
    Check(::ippsSet_32f(value, dst, len), "IPP::Exception::ippsSet_32f");
}
void ippsCopy_32f(const Ipp32f* src, Ipp32f* dst, int len) {
    Check(::ippsCopy_32f(src, dst, len), "IPP::Exception::ippsCopy_32f");
}
void ippsCopy_32s(const Ipp32s* src, Ipp32s* dst, int len) {
    Check(::ippsCopy_32s(src, dst, len), "IPP::Exception::ippsCopy_32s");
}
void ippsCopy_32fc(const Ipp32fc* src, Ipp32fc* dst, int len) {
    Check(::ippsCopy_32fc(src, dst, len), "IPP::Exception::ippsCopy_32fc");
}
void ippsFlip_32f_I(Ipp32f* srcDst, int len) {
    Check(::ippsFlip_32f_I(srcDst, len), "IPP::Exception::ippsFlip_32f_I");
}

void ippsMax_32f(const Ipp32f* src, int len, Ipp32f* max) {
    Check(::ippsMax_32f(src, len, max), "IPP::Exception::ippsMax_32f");
}
void ippsMax_32s(const Ipp32s* src, int len, Ipp32s* max) {
    Check(::ippsMax_32s(src, len, max), "IPP::Exception::ippsMax_32s");
}
void ippsMin_32f(const Ipp32f* src, int len, Ipp32f* min) {
    Check(::ippsMin_32f(src, len, min), "IPP::Exception::ippsMin_32f");
}
void ippsMinMax_32f(const Ipp32f* src, int len, Ipp32f* min, Ipp32f* max) {
    Check(::ippsMinMax_32f(src, len, min, max), "IPP::Exception::ippsMinMax_32f");
}
void ippsMean_32f(const Ipp32f* src, int len, Ipp32f* mean, IppHintAlgorithm hint) {
    Check(::ippsMean_32f(src, len, mean, hint), "IPP::Exception::ippsMean_32f");
}
void ippsSum_32f(const Ipp32f* src, int len, Ipp32f* sum, IppHintAlgorithm hint) {
    Check(::ippsSum_32f(src, len, sum, hint), "IPP::Exception::ippsSum_32f");
}

void ippsMul_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len) {
    Check(::ippsMul_32f_I(src, srcDst, len), "IPP::Exception::ippsMul_32f_I");
}
void ippsMul_32fc_I(const Ipp32fc* src, Ipp32fc* srcDst, int len) {
    Check(::ippsMul_32fc_I(src, srcDst, len), "IPP::Exception::ippsMul_32fc_I");
}
void ippsAddC_32f_I(Ipp32f* srcDst, Ipp32f value, int len) {
    Check(::ippsAddC_32f_I(value, srcDst, len), "IPP::Exception::ippsAddC_32f_I");
}
void ippsMulC_32f_I(Ipp32f* srcDst, Ipp32f value, int len) {
    Check(::ippsMulC_32f_I(value, srcDst, len), "IPP::Exception::ippsMulC_32f_I");
}
void ippsDivC_32f_I(Ipp32f* srcDst, Ipp32f value, int len) {
    Check(::ippsDivC_32f_I(value, srcDst, len), "IPP::Exception::ippsDivC_32f_I");
}
void ippsSqr_32f_I(Ipp32f* srcDst, int len) {
    Check(::ippsSqr_32f_I(srcDst, len), "IPP::Exception::ippsSqr_32f_I");
}
void ippsMagnitude_32fc(const Ipp32fc* src, Ipp32f* dst, int len) {
    Check(::ippsMagnitude_32fc(src, dst, len), "IPP::Exception::ippsMagnitude_32fc");
}
void ippsMaxEvery_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len) {
    Check(::ippsMaxEvery_32f_I(src, srcDst, len), "IPP::Exception::ippsMaxEvery_32f_I");
}
void ippsThreshold_GT_32f_I(Ipp32f* srcDst, int len, const Ipp32f& level) {
    Check(::ippsThreshold_GT_32f_I(srcDst, len, level), "IPP::Exception::ippsThreshold_GT_32f_I");
}
void ippsThreshold_LT_32f_I(Ipp32f* srcDst, int len, const Ipp32f& level) {
    Check(::ippsThreshold_LT_32f_I(srcDst, len, level), "IPP::Exception::ippsThreshold_LT_32f_I");
}
void ippsSortAscend_32f_I(Ipp32f* srcDst, int len) {
    Check(::ippsSortAscend_32f_I(srcDst, len), "IPP::Exception::ippsSortAscend_32f_I");
}
void ippsSortAscend_32s_I(Ipp32s* srcDst, int len) {
    Check(::ippsSortAscend_32s_I(srcDst, len), "IPP::Exception::ippsSortAscend_32s_I");
}

void ippsConv_32f(const Ipp32f* src1, int len1, const Ipp32f* src2, int len2, Ipp32f* dst) {
    Check(::ippsConv_32f(src1, len1, src2, len2, dst), "IPP::Exception::ippsConv_32f");
}

void ippsAutoCorr_32f(const Ipp32f* src, int srcLen, Ipp32f* dst, int dstLen, int type) {
    IppStatus status = ippStsNoErr;
    if (type == ippAutoCorrNormA) {
        status = ::ippsAutoCorr_NormA_32f(src, srcLen, dst, dstLen);
    } else if (type == ippAutoCorrNormB) {
        status = ::ippsAutoCorr_NormB_32f(src, srcLen, dst, dstLen);
    } else {
        status = ::ippsAutoCorr_32f(src, srcLen, dst, dstLen);
    }
    Check(status, "IPP::Exception::ippsAutoCorr_xxx");
}

void ippsDFTFwd_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const DFTSpec& spec) {
    CheckComplexRange(src, spec.GetLength(), "IPP::Exception::ippsDFTFwd_outOfRange32f");
    Check(::ippsDFTFwd_CToC_32fc(src, dst, &spec), "IPP::Exception::ippsDFTFwd_CToC_32fc");
}

void ippsDFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const DFTSpec& spec) {
    CheckComplexRange(src, spec.GetLength(), "IPP::Exception::ippsDFTInv_outOfRange32f");
    Check(::ippsDFTInv_CToC_32fc(src, dst, &spec), "IPP::Exception::ippsDFTInv_CToC_32fc");
}

void ippsFFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const FFTSpec& spec) {
    Check(::ippsFFTInv_CToC_32fc(src, dst, &spec), "IPP::Exception::ippsFFTInv_CToC_32fc");
}

void ippsHilbert_32f32fc(const Ipp32f* src, Ipp32fc* dst, const HilbertSpec& spec) {
    CheckRange(src, spec.GetLength(), "IPP::Exception::ippsHilbert_outOfRange32f");
    Check(::ippsHilbert_32f32fc(src, dst, &spec), "IPP::Exception::ippsHilbert_32f32fc");
}

void HilbertEnvelopes(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* dst, std::ptrdiff_t dstStride,
                      int count, const HilbertSpec& spec) {
    CheckHilbertRanges(src, srcStride, count, spec);
    spec.GetTransform().Envelopes(src, srcStride, dst, dstStride, count);
}

void HilbertEnvelopeMaxima(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* maxima, int count,
                           const HilbertSpec& spec) {
    CheckHilbertRanges(src, srcStride, count, spec);
    spec.GetTransform().EnvelopeMaxima(src, srcStride, maxima, count);
}

void ippiFFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                              const FFTSpec2D& spec) {
    Check(::ippiFFTFwd_CToC_32fc_C1R(src, srcStep, dst, dstStep, &spec),
          "IPP::Exception::ippiFFTFwd_CToC_32fc_C1R");
}

void ippiFFTFwd_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const FFTSpec2D& spec) {
    Check(::ippiFFTFwd_CToC_32fc_C1IR(srcDst, step, &spec), "IPP::Exception::ippiFFTFwd_CToC_32fc_C1IR");
}

void ippiFFTInv_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const FFTSpec2D& spec) {
    Check(::ippiFFTInv_CToC_32fc_C1IR(srcDst, step, &spec), "IPP::Exception::ippiFFTInv_CToC_32fc_C1IR");
}

void ippiFFTFwd_RToHalf_32f(const Ipp32f* src, Ipp32fc* dst, const RealFFTSpec2D& spec) {
    Check(::ippiFFTFwd_RToHalf_32f(src, dst, &spec), "IPP::Exception::ippiFFTFwd_RToHalf_32f");
}

void ippiFFTInv_HalfToR_32f(Ipp32fc* src, Ipp32f* dst, const RealFFTSpec2D& spec) {
    Check(::ippiFFTInv_HalfToR_32f(src, dst, &spec), "IPP::Exception::ippiFFTInv_HalfToR_32f");
}

void ippiDFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                              const DFTSpec2D& spec) {
    Check(::ippiDFTFwd_CToC_32fc_C1R(src, srcStep, dst, dstStep, &spec),
          "IPP::Exception::ippiDFTFwd_CToC_32fc_C1R");
}

void ippsIIRGen_64f(bool highPass, Ipp64f freq, Ipp64f ripple, int order, Ipp64f* taps,
                    IppsIIRFilterType type) {
    if (highPass) {
        Check(::ippsIIRGenHighpass_64f(freq, ripple, order, taps, type),
              "IPP::Exception::ippsIIRGenHighpass_64f");
    } else {
        Check(::ippsIIRGenLowpass_64f(freq, ripple, order, taps, type),
              "IPP::Exception::ippsIIRGenLowpass_64f");
    }
}

void ippsIIRInitAlloc64f_32f(IppsIIRState64f_32f** state, const Ipp64f* taps, int order,
                             const Ipp64f* delayLine) {
    Check(::ippsIIRInitAlloc64f_32f(state, taps, order, delayLine),
          "IPP::Exception::ippsIIRInitAlloc64f_32f");
}
void ippsIIR64f_32f_I(Ipp32f* srcDst, int len, IppsIIRState64f_32f* state) {
    Check(::ippsIIR64f_32f_I(srcDst, len, state), "IPP::Exception::ippsIIR64f_32f_I");
}
void ippsIIRFree64f_32f(IppsIIRState64f_32f* state) {
    Check(::ippsIIRFree64f_32f(state), "IPP::Exception::ippsIIRFree64f_32f");
}
void ippsFIRInitAlloc64f_32f(IppsFIRState64f_32f** state, const Ipp64f* taps, int tapsLen,
                             const Ipp64f* delayLine) {
    Check(::ippsFIRInitAlloc64f_32f(state, taps, tapsLen, delayLine),
          "IPP::Exception::ippsFIRInitAlloc64f_32f");
}
void ippsFIR64f_32f_I(Ipp32f* srcDst, int len, IppsFIRState64f_32f* state) {
    Check(::ippsFIR64f_32f_I(srcDst, len, state), "IPP::Exception::ippsFIR64f_32f_I");
}
void ippsFIRFree64f_32f(IppsFIRState64f_32f* state) {
    Check(::ippsFIRFree64f_32f(state), "IPP::Exception::ippsFIRFree64f_32f");
}

} // namespace IPP
