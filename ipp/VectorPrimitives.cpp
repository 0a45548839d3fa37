#include "ipp/ArgumentCheck.h"
#include "ipp/Primitives.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <immintrin.h>

using IPP::Detail::CheckArguments;

namespace {

template <typename T> IppStatus Fill(T* dst, int len, T value) {
    if (IppStatus status = CheckArguments(len, dst); status != ippStsNoErr) {
        return status;
    }
    std::fill_n(dst, len, value);
    return ippStsNoErr;
}

template <typename T> IppStatus Copy(const T* src, T* dst, int len) {
    if (IppStatus status = CheckArguments(len, src, dst); status != ippStsNoErr) {
        return status;
    }
    std::copy_n(src, len, dst);
    return ippStsNoErr;
}

template <typename T, typename Pick> IppStatus Extreme(const T* src, int len, T* result, Pick pick) {
    if (IppStatus status = CheckArguments(len, src, result); status != ippStsNoErr) {
        return status;
    }
    T value = src[0];
    for (int i = 1; i < len; ++i) {
        value = pick(value, src[i]);
    }
    *result = value;
    return ippStsNoErr;
}

template <typename Operation> IppStatus Transform(Ipp32f* srcDst, int len, Operation operation) {
    if (IppStatus status = CheckArguments(len, srcDst); status != ippStsNoErr) {
        return status;
    }
    std::transform(srcDst, srcDst + len, srcDst, operation);
    return ippStsNoErr;
}

template <typename T, typename Operation>
IppStatus Combine(const T* src, T* srcDst, int len, Operation operation) {
    if (IppStatus status = CheckArguments(len, src, srcDst); status != ippStsNoErr) {
        return status;
    }
    std::transform(srcDst, srcDst + len, src, srcDst, operation);
    return ippStsNoErr;
}

// The sum in double, in eight running sums: a single one waits for each
// addition to finish before the next can start.
double SumOf(const Ipp32f* src, int len) {
    __m128d sums[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m128 first = _mm_loadu_ps(src + i);
        const __m128 second = _mm_loadu_ps(src + i + 4);
        sums[0] = _mm_add_pd(sums[0], _mm_cvtps_pd(first));
        sums[1] = _mm_add_pd(sums[1], _mm_cvtps_pd(_mm_movehl_ps(first, first)));
        sums[2] = _mm_add_pd(sums[2], _mm_cvtps_pd(second));
        sums[3] = _mm_add_pd(sums[3], _mm_cvtps_pd(_mm_movehl_ps(second, second)));
    }
    alignas(16) double lanes[8];
    for (int set = 0; set < 4; ++set) {
        _mm_store_pd(lanes + 2 * set, sums[set]);
    }
    double sum =
        ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    for (; i < len; ++i) {
        sum += src[i];
    }
    return sum;
}

bool HintIsValid(IppHintAlgorithm hint) { return hint >= ippAlgHintNone && hint <= ippAlgHintAccurate; }

} // namespace

IppStatus ippsZero_32f(Ipp32f* dst, int len) { return Fill(dst, len, 0.0f); }
IppStatus ippsZero_32s(Ipp32s* dst, int len) { return Fill(dst, len, 0); }
IppStatus ippsZero_32fc(Ipp32fc* dst, int len) { return Fill(dst, len, Ipp32fc{0.0f, 0.0f}); }
IppStatus ippsSet_32f(Ipp32f value, Ipp32f* dst, int len) { return Fill(dst, len, value); }
IppStatus ippsCopy_32f(const Ipp32f* src, Ipp32f* dst, int len) { return Copy(src, dst, len); }
IppStatus ippsCopy_32s(const Ipp32s* src, Ipp32s* dst, int len) { return Copy(src, dst, len); }
IppStatus ippsCopy_32fc(const Ipp32fc* src, Ipp32fc* dst, int len) { return Copy(src, dst, len); }

IppStatus ippsFlip_32f_I(Ipp32f* srcDst, int len) {
    if (IppStatus status = CheckArguments(len, srcDst); status != ippStsNoErr) {
        return status;
    }
    std::reverse(srcDst, srcDst + len);
    return ippStsNoErr;
}

IppStatus ippsMax_32f(const Ipp32f* src, int len, Ipp32f* max) {
    return Extreme(src, len, max, [](Ipp32f a, Ipp32f b) { return b > a ? b : a; });
}
IppStatus ippsMax_32s(const Ipp32s* src, int len, Ipp32s* max) {
    return Extreme(src, len, max, [](Ipp32s a, Ipp32s b) { return std::max(a, b); });
}
IppStatus ippsMin_32f(const Ipp32f* src, int len, Ipp32f* min) {
    return Extreme(src, len, min, [](Ipp32f a, Ipp32f b) { return b < a ? b : a; });
}

IppStatus ippsMinMax_32f(const Ipp32f* src, int len, Ipp32f* min, Ipp32f* max) {
    if (IppStatus status = CheckArguments(len, src, min, max); status != ippStsNoErr) {
        return status;
    }
    // The transforms' range test runs this over every input, so sixteen
    // values at a time in four independent lane sets. minps/maxps return their
    // second operand when either is NaN, which is the scalar rule below: a NaN
    // value is skipped unless it is the first value, which then stays the
    // result. The lane sets are named one by one: held in an array they were
    // kept in memory, each step waiting on the store of the one before.
    constexpr int kStride = 16;
    int i = 0;
    Ipp32f low = src[0];
    Ipp32f high = src[0];
    if (len >= kStride) {
        __m128 low0 = _mm_set1_ps(src[0]);
        __m128 low1 = low0;
        __m128 low2 = low0;
        __m128 low3 = low0;
        __m128 high0 = low0;
        __m128 high1 = low0;
        __m128 high2 = low0;
        __m128 high3 = low0;
        for (; i + kStride <= len; i += kStride) {
            const __m128 values0 = _mm_loadu_ps(src + i);
            const __m128 values1 = _mm_loadu_ps(src + i + 4);
            const __m128 values2 = _mm_loadu_ps(src + i + 8);
            const __m128 values3 = _mm_loadu_ps(src + i + 12);
            low0 = _mm_min_ps(values0, low0);
            low1 = _mm_min_ps(values1, low1);
            low2 = _mm_min_ps(values2, low2);
            low3 = _mm_min_ps(values3, low3);
            high0 = _mm_max_ps(values0, high0);
            high1 = _mm_max_ps(values1, high1);
            high2 = _mm_max_ps(values2, high2);
            high3 = _mm_max_ps(values3, high3);
        }
        alignas(16) Ipp32f laneLows[kStride];
        alignas(16) Ipp32f laneHighs[kStride];
        _mm_store_ps(laneLows, low0);
        _mm_store_ps(laneLows + 4, low1);
        _mm_store_ps(laneLows + 8, low2);
        _mm_store_ps(laneLows + 12, low3);
        _mm_store_ps(laneHighs, high0);
        _mm_store_ps(laneHighs + 4, high1);
        _mm_store_ps(laneHighs + 8, high2);
        _mm_store_ps(laneHighs + 12, high3);
        for (int lane = 0; lane < kStride; ++lane) {
            low = laneLows[lane] < low ? laneLows[lane] : low;
            high = laneHighs[lane] > high ? laneHighs[lane] : high;
        }
    }
    for (; i < len; ++i) {
        low = src[i] < low ? src[i] : low;
        high = src[i] > high ? src[i] : high;
    }
    *min = low;
    *max = high;
    return ippStsNoErr;
}

IppStatus ippsMean_32f(const Ipp32f* src, int len, Ipp32f* mean, IppHintAlgorithm hint) {
    if (IppStatus status = CheckArguments(len, src, mean); status != ippStsNoErr) {
        return status;
    }
    if (!HintIsValid(hint)) {
        return ippStsBadArgErr;
    }
    *mean = static_cast<Ipp32f>(SumOf(src, len) / len);
    return ippStsNoErr;
}

IppStatus ippsSum_32f(const Ipp32f* src, int len, Ipp32f* sum, IppHintAlgorithm hint) {
    if (IppStatus status = CheckArguments(len, src, sum); status != ippStsNoErr) {
        return status;
    }
    if (!HintIsValid(hint)) {
        return ippStsBadArgErr;
    }
    *sum = static_cast<Ipp32f>(SumOf(src, len));
    return ippStsNoErr;
}

IppStatus ippsMul_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len) {
    return Combine(src, srcDst, len, std::multiplies<Ipp32f>());
}

IppStatus ippsMul_32fc_I(const Ipp32fc* src, Ipp32fc* srcDst, int len) {
    return Combine(src, srcDst, len, [](Ipp32fc a, Ipp32fc b) {
        return Ipp32fc{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    });
}

IppStatus ippsMaxEvery_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len) {
    return Combine(src, srcDst, len, [](Ipp32f a, Ipp32f b) { return b > a ? b : a; });
}

IppStatus ippsAddC_32f_I(Ipp32f value, Ipp32f* srcDst, int len) {
    return Transform(srcDst, len, [value](Ipp32f x) { return x + value; });
}

IppStatus ippsMulC_32f_I(Ipp32f value, Ipp32f* srcDst, int len) {
    return Transform(srcDst, len, [value](Ipp32f x) { return x * value; });
}

IppStatus ippsDivC_32f_I(Ipp32f value, Ipp32f* srcDst, int len) {
    if (IppStatus status = CheckArguments(len, srcDst); status != ippStsNoErr) {
        return status;
    }
    if (value == 0.0f) {
        return ippStsDivByZeroErr;
    }
    return Transform(srcDst, len, [value](Ipp32f x) { return x / value; });
}

IppStatus ippsSqr_32f_I(Ipp32f* srcDst, int len) {
    return Transform(srcDst, len, [](Ipp32f x) { return x * x; });
}

IppStatus ippsThreshold_GT_32f_I(Ipp32f* srcDst, int len, Ipp32f level) {
    return Transform(srcDst, len, [level](Ipp32f x) { return x > level ? level : x; });
}

IppStatus ippsThreshold_LT_32f_I(Ipp32f* srcDst, int len, Ipp32f level) {
    return Transform(srcDst, len, [level](Ipp32f x) { return x < level ? level : x; });
}

IppStatus ippsMagnitude_32fc(const Ipp32fc* src, Ipp32f* dst, int len) {
    if (IppStatus status = CheckArguments(len, src, dst); status != ippStsNoErr) {
        return status;
    }
    // Squares in double precision, so that large amplitudes do not overflow.
    for (int i = 0; i < len; ++i) {
        const double re = src[i].re;
        const double im = src[i].im;
        dst[i] = static_cast<Ipp32f>(std::sqrt(re * re + im * im));
    }
    return ippStsNoErr;
}

IppStatus ippsSortAscend_32f_I(Ipp32f* srcDst, int len) {
    if (IppStatus status = CheckArguments(len, srcDst); status != ippStsNoErr) {
        return status;
    }
    // A strict weak order even with NaN values, which a plain < is not.
    std::sort(srcDst, srcDst + len,
              [](Ipp32f a, Ipp32f b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
    return ippStsNoErr;
}

IppStatus ippsSortAscend_32s_I(Ipp32s* srcDst, int len) {
    if (IppStatus status = CheckArguments(len, srcDst); status != ippStsNoErr) {
        return status;
    }
    std::sort(srcDst, srcDst + len);
    return ippStsNoErr;
}
