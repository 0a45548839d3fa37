/*
 * Analyses image and block scans with three known bars and checks the entries of the result
 * record. Without the full request the two tracks under the cursor are analysed; with it all 28
 * row and 28 column tracks are, and for a block those of all nine sub-scans. The record also
 * remembers for which diameter code a track is done, which keeps it from being analysed twice.
 * Tests that call PrepareTrack or AnalyseRowTrack themselves call Connect first, while Run is used
 * without it.
 */
#include "rebar/analysisdocs/AnalysisInputs.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDResult_Area.h"
#include "tests/rebar/analysisdocs/AnalysisDocsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The image- and block-scan analysis documents on scans with bars at known
// positions, diameters and covers.
namespace {

using namespace AnalysisDocsTest;
using MIREL::RZDAImageScanGeneric;
using Calibration = VKF::ERDCalibration_MR50;

// 20 mm bars (column 6) at 30 mm cover (row 5) at 120, 300 and 480 mm.
constexpr std::uint8_t kCode = 6;
const std::vector<Bar> kBars = {{120.0, kCode, 5}, {300.0, kCode, 5}, {480.0, kCode, 5}};

// Collects the bars of one track. On a row track (direction 2) y is fixed and x runs along the
// track; on a column track it is the other way round. The exact float comparison needs p to be the
// very value stored in the entries, so callers take it from TrackPosition.
std::vector<VKF::ResultEntry> BarsOn(VKF::ERDResult_Area* record, std::uint8_t direction, float p) {
    std::vector<VKF::ResultEntry> found;
    for (const VKF::ResultEntry& e : record->GetResults())
        if (e.direction == direction && (direction == 2 ? e.y : e.x) == p)
            found.push_back(e);
    return found;
}

TEST(RZDAImageScan, TheCursorsTwoTracksFindTheKnownBars) {
    MR50Image scan(kBars);
    // 28 tracks share 600 mm, so 300 falls on track 14 in both directions. As 14 = 2 * 7 + 0, it
    // is channel 0, whose bars get quality 1.
    scan.model->SetCursor(300, 300);
    scan.analysis->Run();
    VKF::ERDResult_Area* record = scan.analysis->GetResultRecord();
    ASSERT_NE(record, nullptr);
    const float p = RZDAImageScanGeneric::TrackPosition(14);
    const auto rows = BarsOn(record, 2, p);
    const auto columns = BarsOn(record, 1, p);
    EXPECT_EQ(rows.size() + columns.size(), record->GetResults().size()) << "only the two tracks";
    for (const auto* list : {&rows, &columns}) {
        ASSERT_EQ(list->size(), kBars.size());
        for (std::size_t i = 0; i < kBars.size(); ++i) {
            const VKF::ResultEntry& e = (*list)[i];
            EXPECT_NEAR(e.direction == 2 ? e.x : e.y, kBars[i].position, 3.0);
            EXPECT_NEAR(e.cover, Depth(kBars[i].depth), 3.0);
            EXPECT_EQ(e.diameterCode, kCode);
            EXPECT_EQ(e.state, 3) << "analysed for the automatic code";
            EXPECT_EQ(e.analysis, 1) << "track 14 is channel 0";
        }
    }
    EXPECT_TRUE(record->IsYLineDone(14, 254));
    EXPECT_TRUE(record->IsXLineDone(14, 254));
}

// For a cursor at 600 the division gives 28, one past the end, so it has to be held to track 27.
TEST(RZDAImageScan, TheCursorChoosesTracksUpToTheLast) {
    const struct { std::uint32_t cursor, track; } cases[] = {{0, 0}, {300, 14}, {600, 27}};
    for (const auto& c : cases) {
        MR50Image scan(kBars);
        scan.model->SetCursor(c.cursor, c.cursor);
        scan.analysis->Run();
        VKF::ERDResult_Area* record = scan.analysis->GetResultRecord();
        EXPECT_TRUE(record->IsYLineDone(c.track, 254)) << c.cursor;
        EXPECT_TRUE(record->IsXLineDone(c.track, 254)) << c.cursor;
    }
}

TEST(RZDAImageScan, ATrackIsAnalysedOncePerDiameterCode) {
    MR50Image scan(kBars);
    scan.analysis->Connect();
    VKF::ERDResult_Area* record = scan.analysis->GetResultRecord();
    scan.analysis->AnalyseRowTrack(9, 254);
    const std::size_t first = record->GetResults().size();
    ASSERT_EQ(first, kBars.size());
    // A marker bar on the track would be removed by a new analysis.
    VKF::ResultEntry marker;
    marker.x = 50;
    marker.y = RZDAImageScanGeneric::TrackPosition(9);
    marker.direction = 2;
    marker.state = 3;
    record->AddResult(marker);
    scan.analysis->AnalyseRowTrack(9, 254);
    EXPECT_EQ(record->GetResults().size(), first + 1) << "skipped: the same code";
    // Another code makes the track due again. Its old entries, the marker among them, are removed
    // first, so the count falls from 4 back to 3.
    scan.analysis->AnalyseRowTrack(9, kCode);
    EXPECT_TRUE(record->IsYLineDone(9, kCode));
    EXPECT_EQ(record->GetResults().size(), first) << "analysed again for a known code";
    for (const VKF::ResultEntry& e : record->GetResults())
        EXPECT_EQ(e.state, 4) << "analysed for a known diameter";
}

// The outer channels 0 and 6 give 1 wherever the bar lies. Channel 3 gives 2 inside the scan but 1
// near the edge, and the limits 30 and 570 themselves still belong to the edge.
TEST(RZDAImageScan, QualityByChannelAndPosition) {
    const struct {
        std::uint32_t channel;
        float x, y;
        std::uint8_t quality;
    } cases[] = {{3, 100, 100, 2}, {0, 100, 100, 1}, {6, 100, 100, 1},
                 {3, 30, 100, 1},  {3, 100, 570, 1}, {3, 30.5f, 569.5f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(RZDAImageScanGeneric::Quality(c.channel, c.x, c.y), c.quality) << c.channel << " " << c.x;
}

TEST(RZDAImageScan, TheFullAnalysisCoversAllTracksAndReportsProgress) {
    MR50Image scan(kBars);
    scan.model->SetFullAnalysis(true);
    scan.analysis->Run();
    VKF::ERDResult_Area* record = scan.analysis->GetResultRecord();
    for (std::uint32_t t = 0; t < 28; ++t) {
        EXPECT_TRUE(record->IsYLineDone(t, 254)) << t;
        EXPECT_TRUE(record->IsXLineDone(t, 254)) << t;
    }
    // 28 row and 28 column tracks with three bars each make 168 entries.
    EXPECT_EQ(record->GetResults().size(), 56 * kBars.size());
    for (const VKF::ResultEntry& e : record->GetResults()) {
        const double along = e.direction == 2 ? e.x : e.y;
        const double distance =
            std::min({std::fabs(along - 120), std::fabs(along - 300), std::fabs(along - 480)});
        EXPECT_LE(distance, 3.0);
        EXPECT_NEAR(e.cover, 30.0, 3.0);
    }
    // The odd steps of 56 are reported, each twice and with integer division: step 1 gives 1, step
    // 3 gives 300 / 56 = 5 and step 55 gives 98. The listeners are not told 100 at the end.
    std::vector<int> expected;
    for (int step = 1; step < 56; step += 2) {
        expected.push_back(step * 100 / 56);
        expected.push_back(step * 100 / 56);
    }
    EXPECT_EQ(scan.analysis->notified, expected);
    EXPECT_EQ(expected.front(), 1);
    EXPECT_EQ(expected[2], 5);
    EXPECT_EQ(expected[4], 8);
    EXPECT_EQ(expected.back(), 98);
    EXPECT_FALSE(scan.model->IsFullAnalysis());
    EXPECT_TRUE(scan.adapter->AreResultsComplete());
}

TEST(RZDAImageScan, AnAppliedCalibrationKeepsItsCodeAndCoverOnly) {
    // Six kept bars are three on each of the cursor's two tracks. Covers of 42 and 18 lie about 12
    // mm from the bars' 30, too far for the filter. With code 3 the bars stay although they were
    // made for code 6, because the tracks are then fitted for code 3.
    const struct {
        std::uint8_t code;
        float cover;
        std::size_t kept;
    } cases[] = {{kCode, 30.0f, 6}, {kCode, 36.0f, 6}, {kCode, 42.0f, 0}, {kCode, 18.0f, 0}, {3, 30.0f, 6}};
    for (const auto& c : cases) {
        MR50Image scan(kBars);
        std::uint8_t record[Calibration::kSize];
        std::memcpy(record, MIREL::DefaultCalibrationRecord(), sizeof record);
        record[Calibration::kCalibrated] = 1;
        record[Calibration::kDiameterCode] = c.code;
        Store<float>(record, Calibration::kCover, c.cover);
        scan.adapter->SetCalibration(record);
        scan.kernel.ConnectModules();
        scan.model->SetCursor(300, 300);
        scan.analysis->Run();
        EXPECT_TRUE(scan.analysis->IsCalibrationApplied());
        EXPECT_EQ(scan.analysis->GetAnalysisData().diameterCode, c.code);
        // A calibrated code is what the tracks are fitted for.
        EXPECT_EQ(scan.analysis->GetResultRecord()->GetResults().size(), c.kept)
            << int{c.code} << " " << c.cover;
    }
}

TEST(AnalysisInputs, TheCalibrationFilterKeepsItsCodeStrictlyWithin10Millimetres) {
    MIREL::RZAnalysisData data;
    std::uint8_t record[Calibration::kSize];
    std::memcpy(record, MIREL::DefaultCalibrationRecord(), sizeof record);
    Store<float>(record, Calibration::kCover, 30.0f);
    data.calibration = record;
    data.diameterCode = 6;
    // The last case has no calibration applied, so the bar is kept although neither its code nor
    // its cover fits the record.
    const struct {
        bool applied;
        std::uint8_t code;
        float cover;
        bool kept;
    } cases[] = {{true, 6, 30.0f, true},  {true, 6, 39.9f, true},  {true, 6, 40.0f, false},
                 {true, 6, 20.0f, false}, {true, 5, 30.0f, false}, {false, 5, 80.0f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(MIREL::AnalysisInputs::KeepsBar(data, c.applied, c.code, c.cover), c.kept)
            << c.applied << " " << int{c.code} << " " << c.cover;
}

TEST(RZDAImageScan, ADamagedCountReadsOnlyTheTracksSamples) {
    MR50Image scan(kBars);
    Store<std::uint16_t>(scan.adapter->GetRawData(), Image::kLineLengths + 2 * 2, 1000);
    scan.analysis->Connect();
    ASSERT_TRUE(scan.analysis->PrepareTrack(2, 6, 254));
    EXPECT_EQ(scan.analysis->GetAnalysisData().sampleCount, 400);
    scan.analysis->AnalyseRowTrack(2 * 7 + 6, 254);
    EXPECT_EQ(scan.analysis->GetResultRecord()->GetResults().size(), kBars.size());
}

TEST(RZDAImageScan, ProgressIsLimitedAndTheHandlerForwards) {
    MR50Image scan;
    MIREL::IProcessingStatusProtocoll* handler = scan.analysis->GetStatusHandler();
    EXPECT_TRUE(handler->Progress(250));
    EXPECT_EQ(scan.analysis->GetProgress(), 100);
    EXPECT_TRUE(handler->Progress(-5));
    EXPECT_EQ(scan.analysis->GetProgress(), 0);
    // Progress is raised to 40 first, so that the fall to 0 can come from Started alone.
    handler->Progress(40);
    handler->Started();
    EXPECT_EQ(scan.analysis->GetProgress(), 0);
}

TEST(RZDABlockScan, AWholeBlockWithoutTheFullRequestIsLeftAlone) {
    MR50Block block(kBars);
    block.analysis->Run();
    EXPECT_FALSE(block.adapter->IsSubScanMode());
    EXPECT_FALSE(block.analysis->HasResults());
    for (std::uint8_t n = 0; n < 9; ++n) {
        block.adapter->SelectSubScan(n);
        block.adapter->SetSubScanMode(true);
        const VKF::ERDResult_Area* record = block.adapter->GetAreaResultRecord();
        // A sub-scan without a result record and one with an empty record both count as not
        // analysed.
        EXPECT_TRUE(!record || record->GetAreaResults().GetResults().empty()) << int{n};
    }
}

TEST(RZDABlockScan, TheFullAnalysisVisitsTheNineSubScans) {
    MR50Block block(kBars);
    block.model->SetFullAnalysis(true);
    block.analysis->Run();
    EXPECT_FALSE(block.adapter->IsSubScanMode());
    EXPECT_EQ(block.analysis->GetSelectedSubScan(), 255);
    VKF::ERDResult_Area* merged = block.adapter->GetAreaResultRecord();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetResults().size(), 9 * 56 * kBars.size());
    for (int n = 0; n < 9; ++n) {
        // In the merged record a sub-scan's bars are moved to its place in a 3 by 3 grid of 600 mm
        // squares: sub-scan 5 starts at x = 1200, y = 600. The upper limits are exclusive, so that
        // a bar on a shared border is counted once.
        const float x0 = 600.0f * static_cast<float>(n % 3), y0 = 600.0f * static_cast<float>(n / 3);
        const auto inside = std::count_if(
            merged->GetResults().begin(), merged->GetResults().end(), [&](const VKF::ResultEntry& e) {
                return e.x >= x0 && e.x < x0 + 600 && e.y >= y0 && e.y < y0 + 600;
            });
        EXPECT_EQ(inside, static_cast<long>(56 * kBars.size())) << "sub-scan " << n;
    }
    // The listeners see each sub-scan's own scale; the last value is 98 * 11 / 100.
    EXPECT_EQ(block.analysis->notified.back(), 55 * 11 / 56);
    // Within a block a step is scaled to 11 instead of 100, so the last step gives 55 * 11 / 56 =
    // 10 and not 98.
    EXPECT_LE(*std::max_element(block.analysis->notified.begin(), block.analysis->notified.end()), 100);
}

// With a sub-scan selected the block behaves like an image scan: the cursor's two tracks give 2 *
// 3 bars, and the selection is still 4 afterwards.
TEST(RZDABlockScan, ASelectedSubScanIsAnalysedAlone) {
    MR50Block block(kBars);
    block.adapter->SelectSubScan(4);
    block.adapter->SetSubScanMode(true);
    block.model->SetCursor(300, 300);
    block.analysis->Run();
    ASSERT_NE(block.analysis->GetResultRecord(), nullptr);
    EXPECT_EQ(block.analysis->GetResultRecord()->GetResults().size(), 2 * kBars.size());
    EXPECT_EQ(block.analysis->GetSelectedSubScan(), 4);
}

} // namespace
