#include "rebar/analysis/RZAnaAdaptiveSSFilter.h"
#include "rebar/analysis/RZAnaSavGol.h"
#include "rebar/analysis/RZAnaSingleScan.h"

#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace MIREL;

// Alternating samples: the larger the frame, the less of them the smoothing
// keeps, and the smaller the residual.
RZAnaVector<double> Alternating(std::uint32_t n) {
    RZAnaVector<double> v(n);
    for (std::uint32_t i = 0; i < n; ++i)
        v[i] = 1000.0 + (i % 2 ? 10.0 : -10.0);
    return v;
}

TEST(RZAnaAdaptiveSSFilterTest, FrameSearch) {
    RZAnaSingleScan scan;
    RZAnaAdaptiveSSFilter filter(scan, nullptr);
    // 21 samples: frame 35 is past the end, so x = 5: 131 -> 59 -> 20 -> 21.
    EXPECT_EQ(filter.find_optimal_framesize(Alternating(21)), 21);
    EXPECT_EQ(RZAnaAdaptiveSSFilter::derivativeFrame(21, 21), 13);
    // The norm still falls at frame 131: 131 is cut to 59.
    EXPECT_EQ(filter.find_optimal_framesize(Alternating(300)), 59);
    // An even frame from the vertex is made odd: 2^(x+2) + 3 = 59.5 -> 60 -> 61.
    EXPECT_EQ(RZAnaAdaptiveSSFilter::frameFromVertex(std::log2(56.5) - 2.0, 300), 61);
    EXPECT_EQ(RZAnaAdaptiveSSFilter::frameFromVertex(1.0, 300), 21);
    EXPECT_EQ(RZAnaAdaptiveSSFilter::derivativeFrame(21, 300), 43);
    EXPECT_EQ(RZAnaAdaptiveSSFilter::derivativeFrame(21, 40), 33);
}

TEST(RZAnaAdaptiveSSFilterTest, ARisingResidualStopsTheSearchAtTheVertex) {
    // White noise: the residual grows with the frame from the first step on.
    RZAnaVector<double> noise(300);
    unsigned state = 1;
    for (double& v : noise) {
        state = state * 1103515245u + 12345u;
        v = 1000.0 + (state >> 16) % 100;
    }
    RZAnaSingleScan scan;
    EXPECT_EQ(RZAnaAdaptiveSSFilter(scan, nullptr).find_optimal_framesize(noise), 21);
}

// A frame search that cannot build its filters.
class FailingSearch : public RZAnaAdaptiveSSFilter {
public:
    using RZAnaAdaptiveSSFilter::RZAnaAdaptiveSSFilter;
    int find_optimal_framesize(const RZAnaVector<double>&) override { return -1; }
};

TEST(RZAnaAdaptiveSSFilterTest, AFailedFrameSearchTakesTheSplinePath) {
    RZAnaSingleScan scan;
    scan.signal = RZAnaVector<double>(120);
    for (std::uint32_t i = 0; i < 120; ++i)
        scan.signal[i] = 0.01 * i * i;
    ASSERT_TRUE(FailingSearch(scan, nullptr).doFiltering());
    ASSERT_EQ(scan.smoothed.size(), 120u);
    // A quadratic lies in the spline space.
    for (std::uint32_t i = 0; i < 120; i += 17) {
        EXPECT_NEAR(scan.smoothed[i], 0.01 * i * i, 1e-7);
        EXPECT_NEAR(scan.firstDerivative[i], 0.02 * i, 1e-7);
        EXPECT_NEAR(scan.secondDerivative[i], 0.02, 1e-7);
    }
}

TEST(RZAnaSavGolTest, AFrameTooSmallForTheOrderFailsWithItsMessage) {
    AnalysisTest::RecordingUserInterface ui;
    RZAnaSavGol filter(3, 4, &ui);
    EXPECT_FALSE(filter.create_savgol_filter());
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{
                  "RZAnaSavGol: Something wrong in Matrix inversion !M / create_savgol_filter()!"});
    EXPECT_TRUE(filter.smooth(Alternating(10)).empty());
}

TEST(RZAnaSavGolTest, EmptyInputGivesEmptyOutput) {
    RZAnaSavGol filter(7, 4, nullptr);
    ASSERT_TRUE(filter.create_savgol_filter());
    EXPECT_TRUE(filter.smooth(RZAnaVector<double>()).empty());
}

} // namespace
