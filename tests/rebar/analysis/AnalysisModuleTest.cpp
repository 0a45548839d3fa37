/*
 * Runs RZAnalysisModuleMR50 on synthetic lines and checks its segments, estimates, loaded tables
 * and fitted bars. LineWithBars or MakeLine produces samples, Line ties them to an RZAnalysisData,
 * and the module receives the address of that data. A test then either goes on to analyseRebars,
 * in some cases after replacing the estimates, or inspects the single scan for the tables,
 * threshold and depths taken from the knowledge base. Results are in millimetres at 1.5 mm per
 * sample, so a bar put at sample 80 is expected at 120 mm.
 */
#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/analysis/RZAnalysisModuleMR50.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kernel/IProcessingStatusProtocoll.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"

#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace MIREL;
namespace KB = VKF::KnowledgeMR50;
using VKF::RecordFields::Load;
using Segment = RZAnalysisModuleMR50::Segment;

// Bars spaced along a line of n samples: a 6 mm bar at 30 mm of channel 0's
// synthetic base has amplitude 67.44 and width 56.03.
std::vector<std::uint16_t> LineWithBars(std::size_t n, double spacing) {
    std::vector<AnalysisTest::Bar> bars;
    // The last bar stays more than 60 samples from the end: 400 samples at spacing 110 give bars
    // at 80, 190 and 300. With 100 samples the bound is 40, below the first position, so the line
    // is flat; the tests that look at tables only use that.
    for (double p = 80.0; p < n - 60.0; p += spacing)
        bars.push_back({p, 67.44, 56.03});
    return AnalysisTest::MakeLine(n, bars);
}

// Owns the samples that data merely points to. A copied Line would still point into the buffer of
// its source, so build it in place and keep it alive as long as the module reads it.
struct Line {
    explicit Line(std::vector<std::uint16_t> s) : samples(std::move(s)) {
        data.samples = samples.data();
        // The count has 16 bits, which limits a test line to 65535 samples.
        data.sampleCount = static_cast<std::uint16_t>(samples.size());
    }
    std::vector<std::uint16_t> samples;
    RZAnalysisData data;
};

TEST(RZAnalysisModuleMR50Test, LinesLongerThan600SamplesAreSegmented) {
    EXPECT_TRUE(RZAnalysisModuleMR50::segmentsOf(600).empty());
    // In each segment the first pair is the core and the second the wider range around it. Cores
    // abut (399, 400), while the ranges reach 80 samples further: 399 + 80 = 479 and 400 - 80 =
    // 320. At the ends of the line they are cut to 0 and 600, the last index of 601 samples.
    const std::vector<Segment> want = {{0, 399, 0, 479}, {400, 600, 320, 600}};
    EXPECT_EQ(RZAnalysisModuleMR50::segmentsOf(601), want);

    Line line(LineWithBars(601, 120));
    RZAnalysisModuleMR50 module(&line.data, nullptr);
    module.getEstimatedRebarDiamAndPositions();
    EXPECT_EQ(module.getSegments(), want);
}

TEST(RZAnalysisModuleMR50Test, TheLineEndsLose15MillimetresInSegmentedLinesOnly) {
    const Segment first{0, 399, 0, 479}, last{400, 600, 320, 600};
    EXPECT_FALSE(RZAnalysisModuleMR50::keepsFittedBar(10.0, 0, 2, first, 0.0, 1.5));
    EXPECT_TRUE(RZAnalysisModuleMR50::keepsFittedBar(15.0, 0, 2, first, 0.0, 1.5));
    // 598.5 mm is sample 399, the last of the first core, yet it is already refused there, so a
    // bar on the seam is not kept by both segments.
    EXPECT_FALSE(RZAnalysisModuleMR50::keepsFittedBar(598.5, 0, 2, first, 0.0, 1.5)) << "the next core's";
    EXPECT_TRUE(RZAnalysisModuleMR50::keepsFittedBar(600.0, 1, 2, last, 0.0, 1.5));
    // Sample 600 lies at 900 mm; less 15 mm that leaves 885, and 890 is beyond it.
    EXPECT_FALSE(RZAnalysisModuleMR50::keepsFittedBar(890.0, 1, 2, last, 0.0, 1.5));
}

TEST(RZAnalysisModuleMR50Test, ABarNearTheStartStaysInAShortLineOnly) {
    // A 6 mm bar at 30 mm cover, 10.5 mm after the start, and another one
    // further on.
    for (const std::size_t n : {600u, 1000u}) {
        Line line(AnalysisTest::MakeLine(n, {{7.0, 67.44, 56.03}, {200.0, 67.44, 56.03}}));
        RZAnalysisModuleMR50 module(&line.data, nullptr);
        module.getEstimatedRebarDiamAndPositions();
        // Given positions replace the detected ones, so the outcome rests on the fit and the end
        // rule and not on whether the detector finds a bar 7 samples from the start. Code 0 marks
        // the diameter as known.
        RZAnaVector<RZAnaEstimatedBar> bars(2);
        bars[0].position = 10.5f;
        bars[1].position = 300.0f;
        bars[0].code = bars[1].code = 0;
        module.setEstimatedRebarDiamAndPositions(bars);
        ASSERT_EQ(module.analyseRebars(nullptr), IRZAnalyseModule::kDone);
        const auto& results = module.getResults();
        ASSERT_FALSE(results.empty());
        // 600 samples are one piece and keep the bar at 10.5 mm. 1000 samples are segmented, the
        // bar falls into the 15 mm margin, and the first result is then the one further on.
        const bool nearStart = results[0].position < 15.0f;
        EXPECT_EQ(nearStart, n <= 600) << n << " samples, first bar at " << results[0].position;
        if (nearStart) {
            EXPECT_NEAR(results[0].position, 10.5, 2.0);
        }
        // Looks at the last result because the number of results differs between the two lengths.
        EXPECT_NEAR(results[results.size() - 1].position, 300.0, 2.0);
    }
}

TEST(RZAnalysisModuleMR50Test, EstimatedCodesReadUnknownAndGivenUnknownIsFittedShared) {
    Line line(LineWithBars(400, 110));
    RZAnalysisModuleMR50 module(&line.data, nullptr);
    const auto& estimated = module.getEstimatedRebarDiamAndPositions();
    ASSERT_GE(estimated.size(), 3u);
    for (const RZAnaEstimatedBar& bar : estimated)
        EXPECT_EQ(bar.code, 254);
    RZAnaVector<RZAnaEstimatedBar> given(1);
    given[0].position = 120.0f;
    given[0].code = 254;
    module.setEstimatedRebarDiamAndPositions(given);
    ASSERT_EQ(module.getSingleScan()->barCodes.size(), 1u);
    // A given 254 is not stored as it is: the scan holds 252, the code under which bars share one
    // set of shape parameters in the model.
    EXPECT_EQ(module.getSingleScan()->barCodes[0], 252);
}

TEST(RZAnalysisModuleMR50Test, AnalysesALine) {
    Line line(LineWithBars(400, 110));
    RZAnalysisModuleMR50 module(&line.data, nullptr);
    // No estimate is requested beforehand; analyseRebars gets from raw samples to results by
    // itself.
    ASSERT_EQ(module.analyseRebars(nullptr), IRZAnalyseModule::kDone);
    const auto& results = module.getResults();
    ASSERT_EQ(results.size(), 3u);
    for (std::uint32_t i = 0; i < results.size(); ++i) {
        // Samples 80, 190 and 300 become 120, 285 and 450 mm.
        EXPECT_NEAR(results[i].position, (80.0 + 110.0 * i) * 1.5, 2.0);
        EXPECT_NEAR(results[i].cover, 30.0, 3.0);
        EXPECT_EQ(results[i].code, 0);
    }
}

// Refuses to continue at each progress report and records the percentages, so the number of calls
// shows how soon the analysis stopped.
class StopAfterFirst : public IProcessingStatusProtocoll {
public:
    void Started() override {}
    void Finished() override {}
    bool Progress(int percent) override {
        calls.push_back(percent);
        return false;
    }
    void Hook3() override {}
    void Hook4() override {}
    std::vector<int> calls;
};

TEST(RZAnalysisModuleMR50Test, AProtocolCancels) {
    Line line(LineWithBars(1000, 120));
    RZAnalysisModuleMR50 module(&line.data, nullptr);
    StopAfterFirst protocol;
    EXPECT_EQ(module.analyseRebars(&protocol), IRZAnalyseModule::kCancelled);
    // A single entry proves that no further report follows the refusal.
    EXPECT_EQ(protocol.calls, std::vector<int>{33});
    EXPECT_TRUE(module.getResults().empty());
}

TEST(RZAnalysisModuleMR50Test, ChannelSevenTakesChannelFourWithoutThreshold) {
    Line line(LineWithBars(100, 120));
    line.data.channel = 7;
    RZAnalysisModuleMR50 module(&line.data, nullptr);
    const RZAnaSingleScan& scan = *module.getSingleScan();
    EXPECT_EQ(scan.channelThreshold, 0.0);
    const std::uint8_t* base = BuiltInKnowledgeBase::Default();
    // CellOffset takes channel, column, row, whereas the matrix is indexed row first: [3][5] is
    // column 5, row 3.
    EXPECT_EQ(scan.matrixA[3][5], Load<float>(base, KB::CellOffset(KB::kTableA, 4, 5, 3)));
    EXPECT_EQ(scan.matrixB[18][10], Load<float>(base, KB::CellOffset(KB::kTableB, 4, 10, 18)));
    line.data.channel = 6;
    // The changed channel takes effect by handing the same data over again, which rebuilds the
    // scan.
    module.setAnalysisData(&line.data);
    EXPECT_EQ(module.getSingleScan()->channelThreshold, 68.0);
}

TEST(RZAnalysisModuleMR50Test, ADamagedBaseIsReadWithinItsTables) {
    // A private copy, because the counts are overwritten below and the built-in base is shared by
    // the other tests.
    std::vector<std::uint8_t> base(BuiltInKnowledgeBase::Default(),
                                   BuiltInKnowledgeBase::Default() + KB::kSize);
    base[KB::kDiameterCount] = 200;
    base[KB::kDepthCount] = 200;
    Line line(LineWithBars(100, 120));
    line.data.knowledgeBase = base.data();
    line.data.depthOffset = 2.0f;
    RZAnalysisModuleMR50 module(&line.data, nullptr);
    const RZAnaSingleScan& scan = *module.getSingleScan();
    // Depths are the rows and diameters the columns; a count of 200 in either must not enlarge
    // them.
    EXPECT_EQ(scan.matrixA.rows(), 20u);
    EXPECT_EQ(scan.matrixA.columns(), 12u);
    EXPECT_EQ(scan.depths[0], 3.0f) << "the depth offset comes off every depth";
}

TEST(RZAnalysisModuleMR50Test, CalibrationFactorsScaleTheTablesWhenValidAndUsed) {
    VKF::ERDCalibration_MR50 calibration;
    std::vector<std::uint8_t> record(calibration.Get(), calibration.Get() + VKF::ERDCalibration_MR50::kSize);
    record[VKF::ERDCalibration_MR50::kCalibrated] = 1;
    // Each channel has 16 bytes of gains: the factor for table A at offset 0 and the one for B at
    // offset 8. Channel 2 therefore starts at 32.
    VKF::RecordFields::Store(record.data(), VKF::ERDCalibration_MR50::kChannelGains + 16 * 2, 2.0f);
    VKF::RecordFields::Store(record.data(), VKF::ERDCalibration_MR50::kChannelGains + 16 * 2 + 8, 0.5f);
    Line line(LineWithBars(100, 120));
    line.data.channel = 2;
    line.data.calibration = record.data();
    const std::uint8_t* base = BuiltInKnowledgeBase::Default();
    const float a = Load<float>(base, KB::CellOffset(KB::kTableA, 2, 1, 4));
    const float b = Load<float>(base, KB::CellOffset(KB::kTableB, 2, 1, 4));
    for (const bool use : {false, true}) {
        line.data.useCalibration = use;
        RZAnalysisModuleMR50 module(&line.data, nullptr);
        // Factors 2 and 0.5 are exact in binary floating point, which permits comparing without a
        // tolerance.
        EXPECT_EQ(module.getSingleScan()->matrixA[4][1], use ? 2.0f * a : a);
        EXPECT_EQ(module.getSingleScan()->matrixB[4][1], use ? 0.5f * b : b);
    }
}

TEST(RZAnalysisModuleMR50Test, InvalidDataIsReportedNotRead) {
    AnalysisTest::RecordingUserInterface ui;
    RZAnalysisData data;
    data.sampleCount = 300; // and no samples
    RZAnalysisModuleMR50 module(&data, &ui);
    EXPECT_EQ(module.analyseRebars(nullptr), IRZAnalyseModule::kInvalidData);
    EXPECT_TRUE(module.getEstimatedRebarDiamAndPositions().empty());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(),
              "RZAnalysisModuleMR50: Invalid data in getEstimatedRebarDiamAndPositions()!");

    // Built without data, so there is no single scan; getResults must still return an empty list
    // and report why.
    RZAnalysisModuleMR50 empty;
    empty.setUserInterface(&ui);
    EXPECT_TRUE(empty.getResults().empty());
    EXPECT_EQ(ui.messages.back(),
              "RZAnalysisModuleMR50: RZAnaSingleScan ss is a null-pointer in getResults()");

    Line saturated(std::vector<std::uint16_t>(300, 65501));
    RZAnalysisModuleMR50 module2(&saturated.data, &ui);
    EXPECT_EQ(module2.analyseRebars(nullptr), IRZAnalyseModule::kDone)
        << "the signal is checked in the detection";
    // The order of the two calls matters: the same module reports done on the first run and
    // invalid data on the second. 65501 is just above the highest value the signal check accepts.
    EXPECT_EQ(module2.analyseRebars(nullptr), IRZAnalyseModule::kInvalidData);
}

} // namespace
