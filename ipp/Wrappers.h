#pragma once

#include "ipp/IppTypes.h"

#include <cstddef>

struct IppsIIRState64f_32f;
struct IppsFIRState64f_32f;

namespace IPP {

class DFTSpec;
class FFTSpec;
class DFTSpec2D;
class RealFFTSpec2D;
class FFTSpec2D;
class HilbertSpec;

// The status-testing calls: each runs the primitive of the same name and
// throws IPP::Exception (status, "IPP::Exception::" + the primitive's name)
// for every status other than 0, warnings included. Arguments follow the
// primitive's order, except that the scalar of the in-place arithmetic and of
// ippsSet_32f comes after the array.

void ippsZero_32f(Ipp32f* dst, int len);
void ippsZero_32s(Ipp32s* dst, int len);
void ippsZero_32fc(Ipp32fc* dst, int len);
void ippsSet_32f(Ipp32f* dst, Ipp32f value, int len);
void ippsCopy_32f(const Ipp32f* src, Ipp32f* dst, int len);
void ippsCopy_32s(const Ipp32s* src, Ipp32s* dst, int len);
void ippsCopy_32fc(const Ipp32fc* src, Ipp32fc* dst, int len);
void ippsFlip_32f_I(Ipp32f* srcDst, int len);

void ippsMax_32f(const Ipp32f* src, int len, Ipp32f* max);
void ippsMax_32s(const Ipp32s* src, int len, Ipp32s* max);
void ippsMin_32f(const Ipp32f* src, int len, Ipp32f* min);
void ippsMinMax_32f(const Ipp32f* src, int len, Ipp32f* min, Ipp32f* max);
void ippsMean_32f(const Ipp32f* src, int len, Ipp32f* mean, IppHintAlgorithm hint);
void ippsSum_32f(const Ipp32f* src, int len, Ipp32f* sum, IppHintAlgorithm hint);

void ippsMul_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len);
void ippsMul_32fc_I(const Ipp32fc* src, Ipp32fc* srcDst, int len);
void ippsAddC_32f_I(Ipp32f* srcDst, Ipp32f value, int len);
void ippsMulC_32f_I(Ipp32f* srcDst, Ipp32f value, int len);
void ippsDivC_32f_I(Ipp32f* srcDst, Ipp32f value, int len);
void ippsSqr_32f_I(Ipp32f* srcDst, int len);
void ippsMagnitude_32fc(const Ipp32fc* src, Ipp32f* dst, int len);
void ippsMaxEvery_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len);
void ippsThreshold_GT_32f_I(Ipp32f* srcDst, int len, const Ipp32f& level);
void ippsThreshold_LT_32f_I(Ipp32f* srcDst, int len, const Ipp32f& level);
void ippsSortAscend_32f_I(Ipp32f* srcDst, int len);
void ippsSortAscend_32s_I(Ipp32s* srcDst, int len);

void ippsConv_32f(const Ipp32f* src1, int len1, const Ipp32f* src2, int len2, Ipp32f* dst);
// type: ippAutoCorrNormA divides by srcLen, ippAutoCorrNormB lag k by
// srcLen - k, any other value leaves the plain sums. Every failure reads
// "IPP::Exception::ippsAutoCorr_xxx".
void ippsAutoCorr_32f(const Ipp32f* src, int srcLen, Ipp32f* dst, int dstLen, int type);

// Transforms. The complex DFTs and the Hilbert transform first test their
// input: a value below -3.4028234e35 or above 3.4028234e35 throws status -2
// with "IPP::Exception::ippsDFTFwd_outOfRange32f",
// "IPP::Exception::ippsDFTInv_outOfRange32f" or
// "IPP::Exception::ippsHilbert_outOfRange32f". NaN values pass the test.
void ippsDFTFwd_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const DFTSpec& spec);
void ippsDFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const DFTSpec& spec);
void ippsFFTInv_CToC_32fc(const Ipp32fc* src, Ipp32fc* dst, const FFTSpec& spec);
void ippsHilbert_32f32fc(const Ipp32f* src, Ipp32fc* dst, const HilbertSpec& spec);
// The envelopes (magnitudes of the analytic signals) of count traces of the
// spec's length, srcStride and dstStride values apart, each trace tested as
// ippsHilbert_32f32fc tests it. Batches of traces go through real transforms
// both ways, so a trace costs about half of ippsHilbert_32f32fc and
// ippsMagnitude_32fc; the values agree with theirs to rounding.
void HilbertEnvelopes(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* dst, std::ptrdiff_t dstStride,
                      int count, const HilbertSpec& spec);
// The largest value of each of those envelopes, as ippsMinMax_32f finds it
// over the envelope HilbertEnvelopes gives, tested the same way.
void HilbertEnvelopeMaxima(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* maxima, int count,
                           const HilbertSpec& spec);
void ippiFFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                              const FFTSpec2D& spec);
void ippiFFTFwd_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const FFTSpec2D& spec);
void ippiFFTInv_CToC_32fc_C1IR(Ipp32fc* srcDst, int step, const FFTSpec2D& spec);
void ippiDFTFwd_CToC_32fc_C1R(const Ipp32fc* src, int srcStep, Ipp32fc* dst, int dstStep,
                              const DFTSpec2D& spec);
void ippiFFTFwd_RToHalf_32f(const Ipp32f* src, Ipp32fc* dst, const RealFFTSpec2D& spec);
void ippiFFTInv_HalfToR_32f(Ipp32fc* src, Ipp32f* dst, const RealFFTSpec2D& spec);

// IIR design: a high-pass (ippsIIRGenHighpass_64f) when highPass is set, else
// a low-pass (ippsIIRGenLowpass_64f); 2 * (order + 1) taps.
void ippsIIRGen_64f(bool highPass, Ipp64f freq, Ipp64f ripple, int order, Ipp64f* taps,
                    IppsIIRFilterType type);
void ippsIIRInitAlloc64f_32f(IppsIIRState64f_32f** state, const Ipp64f* taps, int order,
                             const Ipp64f* delayLine);
void ippsIIR64f_32f_I(Ipp32f* srcDst, int len, IppsIIRState64f_32f* state);
void ippsIIRFree64f_32f(IppsIIRState64f_32f* state);
void ippsFIRInitAlloc64f_32f(IppsFIRState64f_32f** state, const Ipp64f* taps, int tapsLen,
                             const Ipp64f* delayLine);
void ippsFIR64f_32f_I(Ipp32f* srcDst, int len, IppsFIRState64f_32f* state);
void ippsFIRFree64f_32f(IppsFIRState64f_32f* state);

} // namespace IPP
