#include "ipp/ArgumentCheck.h"
#include "ipp/Primitives.h"
#include "ipp/RealTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

using IPP::Detail::CheckArguments;

struct IppsIIRState64f_32f {
    // Normalised so that a[0] = 1; the transposed direct form keeps order
    // delay values.
    std::vector<double> b;
    std::vector<double> a;
    std::vector<double> delay;
};

struct IppsFIRState64f_32f {
    std::vector<double> taps;
    // The last tapsLen - 1 inputs, newest first.
    std::vector<double> history;
};

namespace {

using Complex = std::complex<double>;

constexpr int kMaxIIRGenOrder = 18;

// Below this many lags the direct sums cost less than the transforms.
constexpr int kAutoCorrFftFromLags = 64;

double AutoCorrDivisor(int type, int srcLen, int lag) {
    if (type == ippAutoCorrNormA)
        return srcLen;
    if (type == ippAutoCorrNormB)
        return srcLen - lag;
    return 1.0;
}

void AutoCorrDirect(const Ipp32f* src, int srcLen, Ipp32f* dst, int lags, int type) {
    for (int lag = 0; lag < lags; ++lag) {
        double sum = 0.0;
        for (int i = 0; i + lag < srcLen; ++i) {
            sum += static_cast<double>(src[i]) * src[i + lag];
        }
        dst[lag] = static_cast<Ipp32f>(sum / AutoCorrDivisor(type, srcLen, lag));
    }
}

// The smallest length of at least `minimum` points with no prime factor
// above 5, which FFTW transforms fastest.
int FastTransformLength(int minimum) {
    for (int length = std::max(minimum, 1);; ++length) {
        int rest = length;
        for (int factor : {2, 3, 5})
            while (rest % factor == 0)
                rest /= factor;
        if (rest == 1)
            return length;
    }
}

// The inverse transform of the power spectrum. Padding the signal with zeros
// to at least srcLen + lags - 1 points keeps the circular wrap-around out of
// the lags asked for.
void AutoCorrByFft(const Ipp32f* src, int srcLen, Ipp32f* dst, int lags, int type) {
    struct Scratch {
        int length = 0;
        std::unique_ptr<IPP::Detail::RealTransform> transform;
        std::vector<Ipp32f> signal;
        std::vector<Ipp32fc> spectrum;
    };
    // Rows of one volume share a length, so each thread keeps its plans and
    // buffers from one call to the next.
    thread_local Scratch scratch;
    const int length = FastTransformLength(srcLen + lags - 1);
    if (scratch.length != length) {
        scratch.transform = std::make_unique<IPP::Detail::RealTransform>(1, length);
        scratch.signal.resize(static_cast<std::size_t>(length));
        scratch.spectrum.resize(static_cast<std::size_t>(length / 2 + 1));
        scratch.length = length;
    }
    std::copy(src, src + srcLen, scratch.signal.begin());
    std::fill(scratch.signal.begin() + srcLen, scratch.signal.end(), 0.0f);
    scratch.transform->Forward(scratch.signal.data(), scratch.spectrum.data());
    for (Ipp32fc& value : scratch.spectrum)
        value = {value.re * value.re + value.im * value.im, 0.0f};
    scratch.transform->Inverse(scratch.spectrum.data(), scratch.signal.data());
    for (int lag = 0; lag < lags; ++lag)
        dst[lag] = static_cast<Ipp32f>(scratch.signal[static_cast<std::size_t>(lag)] /
                                       (static_cast<double>(length) * AutoCorrDivisor(type, srcLen, lag)));
}

IppStatus AutoCorr(const Ipp32f* src, int srcLen, Ipp32f* dst, int dstLen, int type) {
    if (IppStatus status = CheckArguments(std::min(srcLen, dstLen), src, dst); status != ippStsNoErr) {
        return status;
    }
    const int lags = std::min(srcLen, dstLen);
    // The transform's rounding is a share of the trace's energy at every lag;
    // dividing the far lags by their small overlap would magnify it, so that
    // normalisation keeps the direct sums.
    if (lags >= kAutoCorrFftFromLags && type != ippAutoCorrNormB) {
        AutoCorrByFft(src, srcLen, dst, lags, type);
    } else {
        AutoCorrDirect(src, srcLen, dst, lags, type);
    }
    std::fill(dst + lags, dst + dstLen, 0.0f);
    return ippStsNoErr;
}

// Coefficients of the monic polynomial with the given roots, highest power
// first; the roots come in conjugate pairs, so the imaginary parts cancel.
std::vector<double> PolynomialOf(const std::vector<Complex>& roots) {
    std::vector<Complex> coefficients{1.0};
    for (const Complex& root : roots) {
        coefficients.push_back(0.0);
        for (std::size_t i = coefficients.size() - 1; i > 0; --i) {
            coefficients[i] -= root * coefficients[i - 1];
        }
    }
    std::vector<double> real(coefficients.size());
    std::transform(coefficients.begin(), coefficients.end(), real.begin(),
                   [](const Complex& c) { return c.real(); });
    return real;
}

// Butterworth design through the bilinear transform with a pre-warped
// cut-off, with the sampling rate taken as 2 so that the warped analogue
// cut-off is 4 tan(pi freq).
IppStatus IIRGenButterworth(Ipp64f freq, int order, Ipp64f* taps, IppsIIRFilterType type, bool highPass) {
    if (taps == nullptr) {
        return ippStsNullPtrErr;
    }
    if (order < 1 || order > kMaxIIRGenOrder) {
        return ippStsIIROrderErr;
    }
    if (!(freq > 0.0 && freq < 0.5)) {
        return ippStsFilterFrequencyErr;
    }
    if (type != ippButterworth) {
        return ippStsBadArgErr;
    }
    constexpr double kBilinearScale = 4.0;
    const double warped = kBilinearScale * std::tan(std::numbers::pi * freq);

    std::vector<Complex> poles;
    for (int m = 1 - order; m < order; m += 2) {
        const Complex prototype = -std::exp(Complex(0.0, std::numbers::pi * m / (2.0 * order)));
        poles.push_back(highPass ? warped / prototype : warped * prototype);
    }
    // The analogue gain is warped^N for the low-pass and 1 for the high-pass
    // (the prototype poles multiply to 1); its zeros (none, or N at s = 0) map
    // to z = -1 or z = 1.
    Complex gain = highPass ? std::pow(Complex(kBilinearScale), order) : std::pow(Complex(warped), order);
    std::vector<Complex> digitalPoles;
    for (const Complex& pole : poles) {
        gain /= kBilinearScale - pole;
        digitalPoles.push_back((kBilinearScale + pole) / (kBilinearScale - pole));
    }
    const std::vector<Complex> digitalZeros(order, highPass ? 1.0 : -1.0);

    const std::vector<double> numerator = PolynomialOf(digitalZeros);
    const std::vector<double> denominator = PolynomialOf(digitalPoles);
    for (int i = 0; i <= order; ++i) {
        taps[i] = gain.real() * numerator[i];
        taps[order + 1 + i] = denominator[i];
    }
    return ippStsNoErr;
}

} // namespace

IppStatus ippsConv_32f(const Ipp32f* src1, int len1, const Ipp32f* src2, int len2, Ipp32f* dst) {
    if (IppStatus status = CheckArguments(std::min(len1, len2), src1, src2, dst); status != ippStsNoErr) {
        return status;
    }
    const int outLen = len1 + len2 - 1;
    for (int k = 0; k < outLen; ++k) {
        const int first = std::max(0, k - len2 + 1);
        const int last = std::min(k, len1 - 1);
        double sum = 0.0;
        for (int i = first; i <= last; ++i) {
            sum += static_cast<double>(src1[i]) * src2[k - i];
        }
        dst[k] = static_cast<Ipp32f>(sum);
    }
    return ippStsNoErr;
}

IppStatus ippsAutoCorr_32f(const Ipp32f* src, int srcLen, Ipp32f* dst, int dstLen) {
    return AutoCorr(src, srcLen, dst, dstLen, ippAutoCorrNone);
}
IppStatus ippsAutoCorr_NormA_32f(const Ipp32f* src, int srcLen, Ipp32f* dst, int dstLen) {
    return AutoCorr(src, srcLen, dst, dstLen, ippAutoCorrNormA);
}
IppStatus ippsAutoCorr_NormB_32f(const Ipp32f* src, int srcLen, Ipp32f* dst, int dstLen) {
    return AutoCorr(src, srcLen, dst, dstLen, ippAutoCorrNormB);
}

IppStatus ippsIIRGenLowpass_64f(Ipp64f freq, Ipp64f, int order, Ipp64f* taps, IppsIIRFilterType type) {
    return IIRGenButterworth(freq, order, taps, type, false);
}

IppStatus ippsIIRGenHighpass_64f(Ipp64f freq, Ipp64f, int order, Ipp64f* taps, IppsIIRFilterType type) {
    return IIRGenButterworth(freq, order, taps, type, true);
}

IppStatus ippsIIRInitAlloc64f_32f(IppsIIRState64f_32f** state, const Ipp64f* taps, int order,
                                  const Ipp64f* delayLine) {
    if (state == nullptr || taps == nullptr) {
        return ippStsNullPtrErr;
    }
    if (order < 1) {
        return ippStsIIROrderErr;
    }
    const double a0 = taps[order + 1];
    if (a0 == 0.0) {
        return ippStsDivByZeroErr;
    }
    auto created = std::make_unique<IppsIIRState64f_32f>();
    for (int i = 0; i <= order; ++i) {
        created->b.push_back(taps[i] / a0);
        created->a.push_back(taps[order + 1 + i] / a0);
    }
    created->delay.assign(order, 0.0);
    if (delayLine != nullptr) {
        std::copy_n(delayLine, order, created->delay.begin());
    }
    *state = created.release();
    return ippStsNoErr;
}

IppStatus ippsIIR64f_32f_I(Ipp32f* srcDst, int len, IppsIIRState64f_32f* state) {
    if (IppStatus status = CheckArguments(len, srcDst, state); status != ippStsNoErr) {
        return status;
    }
    const std::vector<double>& b = state->b;
    const std::vector<double>& a = state->a;
    std::vector<double>& z = state->delay;
    const std::size_t order = z.size();
    for (int n = 0; n < len; ++n) {
        const double x = srcDst[n];
        const double y = b[0] * x + z[0];
        for (std::size_t i = 0; i + 1 < order; ++i) {
            z[i] = b[i + 1] * x + z[i + 1] - a[i + 1] * y;
        }
        z[order - 1] = b[order] * x - a[order] * y;
        srcDst[n] = static_cast<Ipp32f>(y);
    }
    return ippStsNoErr;
}

IppStatus ippsIIRFree64f_32f(IppsIIRState64f_32f* state) {
    if (state == nullptr) {
        return ippStsNullPtrErr;
    }
    std::unique_ptr<IppsIIRState64f_32f> released(state);
    return ippStsNoErr;
}

IppStatus ippsFIRInitAlloc64f_32f(IppsFIRState64f_32f** state, const Ipp64f* taps, int tapsLen,
                                  const Ipp64f* delayLine) {
    if (state == nullptr || taps == nullptr) {
        return ippStsNullPtrErr;
    }
    if (tapsLen < 1) {
        return ippStsFIRLenErr;
    }
    auto created = std::make_unique<IppsFIRState64f_32f>();
    created->taps.assign(taps, taps + tapsLen);
    created->history.assign(tapsLen - 1, 0.0);
    if (delayLine != nullptr) {
        std::copy_n(delayLine, tapsLen - 1, created->history.begin());
    }
    *state = created.release();
    return ippStsNoErr;
}

IppStatus ippsFIR64f_32f_I(Ipp32f* srcDst, int len, IppsFIRState64f_32f* state) {
    if (IppStatus status = CheckArguments(len, srcDst, state); status != ippStsNoErr) {
        return status;
    }
    const std::vector<double>& taps = state->taps;
    std::vector<double>& history = state->history;
    for (int n = 0; n < len; ++n) {
        const double x = srcDst[n];
        double y = taps[0] * x;
        for (std::size_t k = 1; k < taps.size(); ++k) {
            y += taps[k] * history[k - 1];
        }
        if (!history.empty()) {
            std::copy_backward(history.begin(), history.end() - 1, history.end());
            history[0] = x;
        }
        srcDst[n] = static_cast<Ipp32f>(y);
    }
    return ippStsNoErr;
}

IppStatus ippsFIRFree64f_32f(IppsFIRState64f_32f* state) {
    if (state == nullptr) {
        return ippStsNullPtrErr;
    }
    std::unique_ptr<IppsFIRState64f_32f> released(state);
    return ippStsNoErr;
}
