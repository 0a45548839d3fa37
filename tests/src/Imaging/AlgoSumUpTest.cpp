#include "TpxTestSupport.h"

#include "src/Imaging/AlgoHorizontalSumUp.h"
#include "src/Imaging/AlgoVerticalSumUp.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;

template <typename A> A SumUp(int thickness, bool useMax) {
    A algo;
    algo.GetParams().Thickness.Set(thickness);
    algo.GetParams().UseMax.Set(useMax);
    return algo;
}

Volume Ramp(int samples, int traces, int bscans) {
    Volume v(samples, traces, bscans);
    for (std::size_t i = 0; i < v.data.size(); ++i)
        v.data[i] = std::sin(static_cast<float>(i) * 0.7f) * static_cast<float>(i % 11);
    return v;
}

TEST(AlgoSumUp, ThinWindowsCopyTheInput) {
    const Volume in = Ramp(6, 3, 5);
    for (int thickness : {-3, 0, 1}) {
        EXPECT_EQ(RunAlgo(SumUp<TPX::AlgoVerticalSumUp>(thickness, true), in).data, in.data) << thickness;
        EXPECT_EQ(RunAlgo(SumUp<TPX::AlgoHorizontalSumUp>(thickness, false), in).data, in.data) << thickness;
    }
}

TEST(AlgoVerticalSumUp, WindowBelowEachSample) {
    Volume in(4, 1, 1);
    in.data = {1.0f, -5.0f, 2.0f, 4.0f};
    EXPECT_THAT(RunAlgo(SumUp<TPX::AlgoVerticalSumUp>(3, true), in).data,
                ElementsAre(-5.0f, -5.0f, 4.0f, 4.0f));
    EXPECT_THAT(
        RunAlgo(SumUp<TPX::AlgoVerticalSumUp>(3, false), in).data,
        ElementsAre(FloatEq(std::sqrt(10.0f)), FloatEq(std::sqrt(15.0f)), FloatEq(std::sqrt(10.0f)), 4.0f));
}

TEST(AlgoVerticalSumUp, EqualMagnitudesKeepTheShallowestAndWideWindowsReachTheEnd) {
    Volume in(4, 1, 1);
    in.data = {3.0f, -3.0f, 1.0f, -2.0f};
    EXPECT_THAT(RunAlgo(SumUp<TPX::AlgoVerticalSumUp>(2, true), in).data,
                ElementsAre(3.0f, -3.0f, -2.0f, -2.0f));
    EXPECT_THAT(RunAlgo(SumUp<TPX::AlgoVerticalSumUp>(100, true), in).data,
                ElementsAre(3.0f, -3.0f, -2.0f, -2.0f));
}

// Each B-scan holds its own index, so a window's largest value names its
// last B-scan and the smallest-magnitude negative run names its first.
TEST(AlgoHorizontalSumUp, WindowsCentredOnEachBscan) {
    struct Case {
        const char* behaviour;
        int thickness;
        std::vector<float> lastOfWindow;
    } cases[] = {
        {"even window: extra B-scan before, shortened at both ends", 4, {1, 2, 3, 4, 4}},
        {"odd window", 3, {1, 2, 3, 4, 4}},
        {"window larger than the volume: as long as the volume", 40, {2, 3, 4, 4, 4}},
    };
    Volume in(3, 2, 5);
    for (int b = 0; b < 5; ++b)
        for (int t = 0; t < 2; ++t)
            for (int s = 0; s < 3; ++s)
                in.At(s, t, b) = static_cast<float>(b);
    for (const auto& c : cases) {
        const Volume out = RunAlgo(SumUp<TPX::AlgoHorizontalSumUp>(c.thickness, true), in);
        std::vector<float> got;
        for (int b = 0; b < 5; ++b) {
            got.push_back(out.At(2, 1, b));
            EXPECT_EQ(out.At(0, 0, b), out.At(2, 1, b)) << c.behaviour;
        }
        EXPECT_THAT(got, ElementsAreArray(c.lastOfWindow)) << c.behaviour;
    }
}

TEST(AlgoHorizontalSumUp, RootMeanSquareOverTheWindow) {
    // Thickness 4 over 5 B-scans: B-scan 0 sees 0..1, 2 sees 0..3, 4 sees 2..4.
    Volume in(1, 1, 5);
    in.data = {1.0f, -2.0f, 3.0f, -4.0f, 5.0f};
    const Volume out = RunAlgo(SumUp<TPX::AlgoHorizontalSumUp>(4, false), in);
    EXPECT_FLOAT_EQ(out.data[0], std::sqrt(5.0f / 2.0f));
    EXPECT_FLOAT_EQ(out.data[2], std::sqrt(30.0f / 4.0f));
    EXPECT_FLOAT_EQ(out.data[4], std::sqrt(50.0f / 3.0f));
}

// Window i of a series of n values taken one by one, as the sum-ups define
// it: the values from max(0, i - lead) up to min(n, i - lead + window).
float DirectWindow(const std::vector<float>& x, int i, int window, int lead, bool useMax) {
    const int first = std::max(0, i - lead);
    const int end = std::min(static_cast<int>(x.size()), i - lead + window);
    if (end - first < 2)
        return x[first];
    float best = x[first];
    double squares = 0.0;
    for (int k = first; k < end; ++k) {
        best = std::fabs(x[k]) > std::fabs(best) ? x[k] : best;
        squares += static_cast<double>(x[k]) * x[k];
    }
    return useMax ? best : static_cast<float>(std::sqrt(squares / (end - first)));
}

// A strong echo, a ringing tail with repeated magnitudes, then exact zeros.
std::vector<float> Echo(int n) {
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    for (int i = 0; i < n * 2 / 3; ++i)
        x[i] = std::round(8.0f * std::cos(0.9f * i)) * std::exp(-0.05f * i) * (i < 5 ? 1e4f : 1.0f);
    return x;
}

TEST(AlgoSumUp, LongWindowsMatchTheWindowByWindowDefinition) {
    const int n = 97;
    const std::vector<float> x = Echo(n);
    for (int window : {2, 3, 7, 16, 33, 96, 97}) {
        for (bool useMax : {true, false}) {
            Volume vertical(n, 1, 1);
            vertical.data = x;
            Volume horizontal(1, 1, n);
            horizontal.data = x;
            const std::vector<float> down =
                RunAlgo(SumUp<TPX::AlgoVerticalSumUp>(window, useMax), vertical).data;
            const std::vector<float> across =
                RunAlgo(SumUp<TPX::AlgoHorizontalSumUp>(window, useMax), horizontal).data;
            for (int i = 0; i < n; ++i) {
                // The maximum is exact; a root mean square may differ in its
                // last bit, the sum being added in another order.
                const float below = DirectWindow(x, i, window, 0, useMax);
                const float around = DirectWindow(x, i, window, window / 2, useMax);
                if (useMax) {
                    EXPECT_EQ(down[i], below) << window << " " << i;
                    EXPECT_EQ(across[i], around) << window << " " << i;
                } else {
                    EXPECT_FLOAT_EQ(down[i], below) << window << " " << i;
                    EXPECT_FLOAT_EQ(across[i], around) << window << " " << i;
                }
            }
            // Windows of zeros after the echo stay exactly zero.
            EXPECT_EQ(down[n * 2 / 3], 0.0f) << window;
        }
    }
}

using AlgoSumUpConfig = TpxStateTest;

TEST_F(AlgoSumUpConfig, KeysAndErrors) {
    struct Case {
        const char* behaviour;
        const char* config;
        int thickness;
        bool useMax;
        std::vector<std::string> errors;
    } cases[] = {
        {"both keys", R"({"VerticalSumUp": {"Thickness": 7, "UseMax": false}})", 7, false, {}},
        {"wrong types keep the values", R"({"VerticalSumUp": {"Thickness": "7", "UseMax": 0}})", 0, true, {}},
        {"negative thickness stops the reading",
         R"({"VerticalSumUp": {"Thickness": -2, "UseMax": false}})",
         0,
         true,
         {"AlgoVerticalSumUp::ParseParamsFromJsonConfig: JSON Exception - Negative integer can not be "
          "converted to unsigned integer"}},
    };
    for (const auto& c : cases) {
        TPX::Logger::GetInstance().ClearErrorList();
        ASSERT_TRUE(TPX::AlgoBase::SetConfigString(c.config));
        TPX::AlgoVerticalSumUp algo;
        algo.ParseParamsFromJsonConfig();
        EXPECT_EQ(algo.GetParams().Thickness.Get(), c.thickness) << c.behaviour;
        EXPECT_EQ(algo.GetParams().UseMax.Get(), c.useMax) << c.behaviour;
        EXPECT_EQ(Errors(), c.errors) << c.behaviour;
    }
}

TEST_F(AlgoSumUpConfig, HorizontalReadsItsOwnSection) {
    ASSERT_TRUE(TPX::AlgoBase::SetConfigString(
        R"({"VerticalSumUp": {"Thickness": 7}, "HorizontalSumUp": {"Thickness": 3, "UseMax": false}})"));
    TPX::AlgoHorizontalSumUp algo;
    algo.ParseParamsFromJsonConfig();
    EXPECT_EQ(algo.GetParams().Thickness.Get(), 3);
    EXPECT_FALSE(algo.GetParams().UseMax.Get());
}

} // namespace
