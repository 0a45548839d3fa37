#include "ExpectIppException.h"
#include "ReferenceData.h"

#include "ipp/Exception.h"
#include "ipp/Wrappers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct FailureCase {
    const char* name;
    std::function<void()> call;
    int status;
    const char* text;
};

TEST(Wrappers, EveryFailingStatusBecomesAnExceptionNamingThePrimitive) {
    float value = 0.0f;
    float other = 0.0f;
    std::vector<float> data(4, 1.0f);
    const FailureCase cases[] = {
        {"NullDestination", [] { IPP::ippsZero_32f(nullptr, 4); }, ippStsNullPtrErr,
         "IPP::Exception::ippsZero_32f"},
        {"ZeroLength", [&] { IPP::ippsSet_32f(data.data(), 1.0f, 0); }, ippStsSizeErr,
         "IPP::Exception::ippsSet_32f"},
        {"NegativeLength", [&] { IPP::ippsMean_32f(data.data(), -1, &value, ippAlgHintFast); }, ippStsSizeErr,
         "IPP::Exception::ippsMean_32f"},
        {"NullResult", [&] { IPP::ippsMinMax_32f(data.data(), 4, &value, nullptr); }, ippStsNullPtrErr,
         "IPP::Exception::ippsMinMax_32f"},
        {"UnknownHint", [&] { IPP::ippsSum_32f(data.data(), 4, &value, static_cast<IppHintAlgorithm>(9)); },
         ippStsBadArgErr, "IPP::Exception::ippsSum_32f"},
        {"DivisionByZero", [&] { IPP::ippsDivC_32f_I(data.data(), 0.0f, 4); }, ippStsDivByZeroErr,
         "IPP::Exception::ippsDivC_32f_I"},
        {"ConvolutionOfNothing", [&] { IPP::ippsConv_32f(data.data(), 0, data.data(), 4, &other); },
         ippStsSizeErr, "IPP::Exception::ippsConv_32f"},
        {"AutoCorrelationOfNothing", [&] { IPP::ippsAutoCorr_32f(data.data(), 0, &other, 1, 0); },
         ippStsSizeErr, "IPP::Exception::ippsAutoCorr_xxx"},
        {"NormalisedAutoCorrelationWithoutTarget",
         [&] { IPP::ippsAutoCorr_32f(data.data(), 4, nullptr, 1, 2); }, ippStsNullPtrErr,
         "IPP::Exception::ippsAutoCorr_xxx"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectIppException(c.call, c.status, c.text);
    }
}

TEST(Wrappers, ExceptionIsACopyableStandardException) {
    const IPP::Exception original(-6, "IPP::Exception::ippsMean_32f");
    const IPP::Exception copy = original;
    const std::exception& base = copy;
    EXPECT_NE(dynamic_cast<const IPP::Exception*>(&base), nullptr);
    EXPECT_EQ(copy.GetStatus(), -6);
    EXPECT_STREQ(copy.GetText(), "IPP::Exception::ippsMean_32f");
}

TEST(Wrappers, StatisticsMatchNumPy) {
    const ReferenceData& ref = ReferenceData::Instance();
    const std::vector<Ipp32f> input = ref.Floats("stats_in");
    const int n = static_cast<int>(input.size());
    float mean = 0.0f;
    float sum = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    IPP::ippsMean_32f(input.data(), n, &mean, ippAlgHintFast);
    IPP::ippsSum_32f(input.data(), n, &sum, ippAlgHintAccurate);
    IPP::ippsMinMax_32f(input.data(), n, &min, &max);
    EXPECT_NEAR(mean, ref.Values("stats_mean")[0], 1e-6);
    EXPECT_NEAR(sum, ref.Values("stats_sum")[0], 1e-5);
    const std::vector<double>& sorted = ref.Values("stats_sorted");
    EXPECT_EQ(min, static_cast<float>(sorted.front()));
    EXPECT_EQ(max, static_cast<float>(sorted.back()));

    std::vector<Ipp32f> sorting = input;
    IPP::ippsSortAscend_32f_I(sorting.data(), n);
    EXPECT_EQ(Widened(sorting.data(), n), sorted);
}

struct MinMaxCase {
    const char* name;
    int length;
    int minAt;
    int maxAt;
    int nanAt; // -1: none
};

// Positions in the sixteen-value blocks, in the tail after them, and NaN
// values anywhere but first, which are skipped.
const MinMaxCase kMinMaxCases[] = {
    {"ShortArray", 5, 3, 0, -1},
    {"ExtremesInFirstBlock", 37, 0, 15, -1},
    {"ExtremesInLaterLanes", 37, 17, 30, -1},
    {"ExtremesInTail", 37, 36, 33, -1},
    {"NaNInBlock", 64, 40, 2, 9},
    {"NaNInTail", 35, 1, 20, 34},
};

TEST(Wrappers, MinMaxFindsExtremesAnywhere) {
    for (const MinMaxCase& c : kMinMaxCases) {
        SCOPED_TRACE(c.name);
        std::vector<float> values(c.length);
        for (int i = 0; i < c.length; ++i) {
            values[i] = static_cast<float>((i * 7) % 11) - 5.0f;
        }
        values[c.minAt] = -100.0f;
        values[c.maxAt] = 100.0f;
        if (c.nanAt >= 0) {
            values[c.nanAt] = NAN;
        }
        float min = 0.0f;
        float max = 0.0f;
        IPP::ippsMinMax_32f(values.data(), c.length, &min, &max);
        EXPECT_EQ(min, -100.0f);
        EXPECT_EQ(max, 100.0f);
        float single = 0.0f;
        IPP::ippsMin_32f(values.data(), c.length, &single);
        EXPECT_EQ(single, -100.0f);
        IPP::ippsMax_32f(values.data(), c.length, &single);
        EXPECT_EQ(single, 100.0f);
    }
}

TEST(Wrappers, SortPutsNaNLast) {
    std::vector<float> values = {3.0f, NAN, -1.0f, NAN, 2.0f};
    IPP::ippsSortAscend_32f_I(values.data(), 5);
    EXPECT_EQ(values[0], -1.0f);
    EXPECT_EQ(values[1], 2.0f);
    EXPECT_EQ(values[2], 3.0f);
    EXPECT_TRUE(std::isnan(values[3]) && std::isnan(values[4]));

    std::vector<int> integers = {5, -2, 9, 0};
    IPP::ippsSortAscend_32s_I(integers.data(), 4);
    EXPECT_EQ(integers, (std::vector<int>{-2, 0, 5, 9}));
}

TEST(Wrappers, ElementWiseOperations) {
    std::vector<float> a = {1.0f, -2.0f, 3.0f};
    const std::vector<float> b = {2.0f, 2.0f, -1.0f};
    IPP::ippsMaxEvery_32f_I(b.data(), a.data(), 3);
    EXPECT_EQ(a, (std::vector<float>{2.0f, 2.0f, 3.0f}));
    IPP::ippsMul_32f_I(b.data(), a.data(), 3);
    EXPECT_EQ(a, (std::vector<float>{4.0f, 4.0f, -3.0f}));
    IPP::ippsSqr_32f_I(a.data(), 3);
    EXPECT_EQ(a, (std::vector<float>{16.0f, 16.0f, 9.0f}));
    IPP::ippsFlip_32f_I(a.data(), 3);
    EXPECT_EQ(a, (std::vector<float>{9.0f, 16.0f, 16.0f}));

    std::vector<int> integers = {4, 11, -3};
    int largest = 0;
    IPP::ippsMax_32s(integers.data(), 3, &largest);
    EXPECT_EQ(largest, 11);
    IPP::ippsZero_32s(integers.data(), 3);
    EXPECT_EQ(integers, (std::vector<int>{0, 0, 0}));
}

struct AutoCorrCase {
    const char* name;
    int length;
    int lags; // asked for; beyond the trace they are 0
    int type;
    const char* reference;
};

TEST(Wrappers, AutoCorrelationMatchesNumPyInEachNormalisation) {
    const ReferenceData& ref = ReferenceData::Instance();
    const AutoCorrCase cases[] = {{"Plain", 40, 43, 0, "autocorr_none"},
                                  {"DividedByLength", 40, 43, 1, "autocorr_norm_a"},
                                  {"DividedByOverlap", 40, 43, 2, "autocorr_norm_b"},
                                  {"UnknownTypeIsPlain", 40, 43, 7, "autocorr_none"},
                                  {"LongPlain", 300, 303, 0, "autocorr_none"},
                                  {"LongDividedByLength", 300, 300, 1, "autocorr_norm_a"},
                                  {"LongDividedByOverlap", 1001, 1001, 2, "autocorr_norm_b"},
                                  {"LongFewerLags", 1001, 130, 0, "autocorr_none"},
                                  {"LongLessThanTheDirectSumsLimit", 1001, 20, 2, "autocorr_norm_b"}};
    for (const AutoCorrCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string suffix = "_" + std::to_string(c.length);
        const std::vector<Ipp32f> input = ref.Floats("autocorr_in" + suffix);
        std::vector<double> expected = ref.Values(c.reference + suffix);
        const int compared = std::min(c.length, c.lags);
        expected.resize(static_cast<std::size_t>(compared));
        std::vector<float> lags(static_cast<std::size_t>(c.lags), -1.0f);
        IPP::ippsAutoCorr_32f(input.data(), c.length, lags.data(), c.lags, c.type);
        EXPECT_LT(RelativeError(expected, Widened(lags.data(), compared)), 1e-6);
        for (int lag = compared; lag < c.lags; ++lag)
            EXPECT_EQ(lags[static_cast<std::size_t>(lag)], 0.0f) << lag;
    }
}

TEST(Wrappers, ConvolutionMatchesNumPy) {
    const ReferenceData& ref = ReferenceData::Instance();
    for (const auto& [len1, len2] : {std::pair{4, 3}, std::pair{1, 1}, std::pair{50, 19}, std::pair{7, 30}}) {
        const std::string suffix = std::to_string(len1) + "_" + std::to_string(len2);
        SCOPED_TRACE(suffix);
        const std::vector<Ipp32f> a = ref.Floats("conv_a_" + suffix);
        const std::vector<Ipp32f> b = ref.Floats("conv_b_" + suffix);
        std::vector<float> out(len1 + len2 - 1);
        IPP::ippsConv_32f(a.data(), len1, b.data(), len2, out.data());
        EXPECT_LT(RelativeError(ref.Values("conv_out_" + suffix), Widened(out.data(), len1 + len2 - 1)),
                  1e-6);
    }
}

} // namespace
