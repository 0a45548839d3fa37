/*
 * Takes RZAnaSingleScan and the bar detector through the stages that precede the fit: cleaning the
 * raw samples, checking their range, finding bars in the slope and estimating cover and diameter
 * from the tables. Each stage gets its input directly. Prepared passes raw samples to the
 * constructor, SetSlope writes the derivatives that filtering would otherwise provide, and
 * WithSmallBase fills in nothing but tables. A rejected signal shows up as an empty signal plus a
 * message, a failed estimate as code kCodeOutside.
 */
#include "rebar/analysis/RZAnaAnsatz.h"
#include "rebar/analysis/RZAnaSingleScan.h"

#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace MIREL;

// The scan begins at 0 mm with 1.5 mm per sample and has empty tables, which is enough for
// cleaning and checking. Without a ui the messages go nowhere.
RZAnaSingleScan Prepared(const std::vector<std::uint16_t>& samples, IKernelUserInterface* ui = nullptr) {
    const RZAnaVector<std::uint16_t> raw(samples.data(), static_cast<std::uint32_t>(samples.size()));
    return RZAnaSingleScan(raw, 0.0, 1.5, {}, {}, {}, {}, 50.0, ui);
}

TEST(RZAnaSingleScanTest, DeadSamplesAreZeroAndLeadingZerosMoveTheStart) {
    AnalysisTest::RecordingUserInterface ui;
    // 65535 counts as a dead sample, just like 0, so nothing of this line is left.
    const RZAnaSingleScan dead = Prepared(std::vector<std::uint16_t>(50, 65535), &ui);
    EXPECT_TRUE(dead.signal.empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"RZAnaSingleScan: signal is zero / Check_Data()!"});

    std::vector<std::uint16_t> late(25, 0);
    // Fills samples 25 to 84, sixty in all. The 25 zeros before them shift the start by 25 * 1.5 =
    // 37.5 mm; the zero at the end shortens the signal without touching the start.
    late.resize(85, 1000);
    late.push_back(0);
    const RZAnaSingleScan scan = Prepared(late);
    EXPECT_DOUBLE_EQ(scan.start, 37.5);
    EXPECT_EQ(scan.signal.size(), 60u) << "leading and trailing zeros go";
}

TEST(RZAnaSingleScanTest, CheckData) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> samples;
        const char* message; // null: passes
    };
    std::vector<std::uint16_t> spread(30, 100);
    spread[0] = 15;
    // 65015 - 15 = 65000 is the widest spread that passes, and 15 the lowest value. One more count
    // breaks the spread rule alone, as 65016 is still under 65500. Both values have to reach the
    // check unaltered by the spike cleaning.
    spread[1] = 65015;
    std::vector<std::uint16_t> tooWide = spread;
    tooWide[1] = 65016;
    std::vector<std::uint16_t> tooHigh(30, 65501);
    const Case cases[] = {
        {"21 samples", std::vector<std::uint16_t>(21, 100), nullptr},
        {"20 samples", std::vector<std::uint16_t>(20, 100), "RZAnaSingleScan: too few data / Check_Data()!"},
        {"spread 65000", spread, nullptr},
        {"spread 65001", tooWide, "RZAnaSingleScan: scanner in saturation / Check_Data()!"},
        {"above 65500", tooHigh, "RZAnaSingleScan: scanner in saturation / Check_Data()!"},
        {"below 15", std::vector<std::uint16_t>(30, 14),
         "RZAnaSingleScan: scanner in saturation / Check_Data()!"},
    };
    for (const Case& c : cases) {
        AnalysisTest::RecordingUserInterface ui;
        RZAnaSingleScan scan = Prepared(c.samples, &ui);
        // Cleaning in the constructor does not apply these limits; they need this call. The exact
        // comparison of messages below also shows that the constructor reported nothing.
        scan.Check_Data();
        if (c.message) {
            EXPECT_TRUE(scan.signal.empty()) << c.name;
            EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.name;
        } else {
            EXPECT_EQ(scan.signal.size(), c.samples.size()) << c.name;
            EXPECT_TRUE(ui.messages.empty()) << c.name;
        }
    }
}

TEST(RZAnaSingleScanTest, SpikesAndGaps) {
    std::vector<std::uint16_t> single(30, 1000);
    single[10] = 1100;
    EXPECT_EQ(Prepared(single).signal[10], 1000.0) << "a single spike takes its neighbours' mean";
    std::vector<std::uint16_t> twin(30, 1000);
    // Two equal samples side by side support each other and are left alone.
    twin[10] = twin[11] = 1100;
    EXPECT_EQ(Prepared(twin).signal[10], 1100.0);
    EXPECT_EQ(Prepared(twin).signal[11], 1100.0);

    std::vector<std::uint16_t> gap(30, 1000);
    gap[9] = 1000;
    // Zeros inside the line are bridged linearly: from 1000 at sample 9 to 1040 at sample 13 are
    // four steps of 10, giving 1010, 1020 and 1030.
    gap[10] = gap[11] = gap[12] = 0;
    gap[13] = 1040;
    for (int i = 14; i < 30; ++i)
        gap[i] = 1040;
    const RZAnaSingleScan scan = Prepared(gap);
    EXPECT_DOUBLE_EQ(scan.signal[10], 1010.0);
    EXPECT_DOUBLE_EQ(scan.signal[12], 1030.0);
    EXPECT_DOUBLE_EQ(scan.derivative[0], 0.0);
    EXPECT_DOUBLE_EQ(scan.derivative[11], 10.0);
}

// Slope bumps of the smoothed signal: each a bar the detector should find.
void SetSlope(RZAnaSingleScan& scan, std::uint32_t n, const std::vector<double>& peaks) {
    scan.firstDerivative = RZAnaVector<double>(n);
    scan.secondDerivative = RZAnaVector<double>(n);
    for (std::uint32_t i = 0; i < n; ++i)
        for (const double p : peaks) {
            // The second derivative is the exact derivative of the first, including the factor 1 /
            // 8 from this width, so it crosses zero where the slope peaks. A new width has to go
            // into both.
            const double u = (i - p) / 8.0;
            scan.firstDerivative[i] += 5.0 * std::exp(-u * u);
            scan.secondDerivative[i] += -5.0 * 2.0 * u / 8.0 * std::exp(-u * u);
        }
}

TEST(RZAnaBarDetectorTest, ExtrapolatesFromTwoBarsOnly) {
    RZAnaSingleScan one;
    SetSlope(one, 400, {370.0});
    RZAnaBarDetector(10, 8, 7.0, one).run();
    // One bar gives no spacing, so nothing is added behind it.
    ASSERT_EQ(one.barPositions.size(), 1u);
    EXPECT_NEAR(one.barPositions[0], 370.0 * 1.5, 1.5);

    RZAnaSingleScan two;
    SetSlope(two, 400, {300.0, 370.0});
    RZAnaBarDetector(10, 8, 7.0, two).run();
    // Bars at 300 and 370 are 70 apart, which puts the next at 440, or 1.1 times the 400 samples,
    // though the line ends before it.
    ASSERT_EQ(two.barPositions.size(), 3u) << "one more spacing lies between 0.95 and 1.2 line lengths";
    EXPECT_NEAR(two.barPositions[2], 440.0 * 1.5, 3.0);
    EXPECT_EQ(two.barCodes.size(), 3u);
}

// A knowledge base of two columns whose A falls and B rises over three depths.
RZAnaSingleScan WithSmallBase() {
    RZAnaSingleScan scan;
    scan.matrixA = RZAnaMatrix<float>(3, 2);
    scan.matrixB = RZAnaMatrix<float>(3, 2);
    // Rows are depths, columns diameters. A drops tenfold per row, so its logarithm is linear in
    // depth and the expected covers can be worked out by hand.
    const float a[3][2] = {{1000, 2000}, {100, 200}, {10, 20}};
    const float b[3][2] = {{30, 40}, {50, 60}, {70, 80}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            scan.matrixA[i][j] = a[i][j];
            scan.matrixB[i][j] = b[i][j];
        }
    scan.diameters = {10.0f, 20.0f};
    scan.depths = {10.0f, 30.0f, 50.0f};
    return scan;
}

TEST(RZAnaSingleScanTest, EstimateCoverAndDiameter) {
    const RZAnaSingleScan scan = WithSmallBase();
    // Column 1 at 30 mm: A 200, B 60; both estimates agree.
    const auto found = scan.estimateCoverAndDiameter(200.0, 60.0, kCodeUnknown, 1000.0);
    EXPECT_EQ(found.code, 1);
    EXPECT_NEAR(found.cover, 30.0, 1e-9);
    EXPECT_NEAR(found.error, 0.0, 1e-9);
    // Half-way in log A and in B between 10 and 30 mm of column 0.
    const auto between = scan.estimateCoverAndDiameter(std::sqrt(1000.0 * 100.0), 40.0, 0, 100000.0);
    EXPECT_EQ(between.code, 0);
    // The root of 1000 * 100 is about 316, midway between the two in logarithm, and 40 is midway
    // between 30 and 50. Both therefore point to 20 mm.
    EXPECT_NEAR(between.cover, 20.0, 1e-9);
    // The known column cannot place the bar: code 255, dropped by the fit.
    const auto outside = scan.estimateCoverAndDiameter(5000.0, 20.0, 0, 100000.0);
    EXPECT_EQ(outside.code, kCodeOutside);
    // A above 1000 and B below 30 would both need a depth less than the table's first, 10 mm. -1
    // marks the missing cover.
    EXPECT_EQ(outside.cover, -1.0);
    // Too little room between neighbours for the cover: no candidate.
    EXPECT_EQ(scan.estimateCoverAndDiameter(200.0, 60.0, kCodeUnknown, 45.0).code, kCodeOutside);
}

TEST(RZAnaSingleScanTest, ABaseWithoutPositiveAmplitudesGivesNoEstimate) {
    RZAnaSingleScan scan = WithSmallBase();
    // Has no logarithm, and it sits in the interval where column 1 would place B = 75, between 60
    // and 80.
    scan.matrixA[2][1] = 0.0f;
    scan.depths[2] = scan.depths[1]; // and two equal depths in column 0's last interval
    const auto found = scan.estimateCoverAndDiameter(15.0, 75.0, kCodeUnknown, 1000.0);
    EXPECT_EQ(found.code, kCodeOutside);
    // Even without a candidate the error must be an ordinary number, so neither the zero amplitude
    // nor the interval of no width may leak an infinity or NaN.
    EXPECT_TRUE(std::isfinite(found.error));
}

} // namespace
