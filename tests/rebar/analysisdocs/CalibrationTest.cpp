/*
 * Calibrates synthetic MR50 scans and checks both the result code and the record left in the
 * adapter. Calibrated prepares a scan with a serial number and a cursor on a bar; Calibrate then
 * passes the reference diameter and cover to the model, starts the document and returns its
 * result. Stored copies the adapter's record, so that it can be compared after a further attempt.
 * The limits for agreeing bars and the line and window arithmetic are checked through static
 * functions, without a scan.
 */
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDResult_Area.h"
#include "tests/rebar/analysisdocs/AnalysisDocsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

// The calibration documents on scans whose bars have the amplitudes and
// widths of the built-in knowledge base: found again at the reference, the
// factors are 1; a disagreeing reference leaves the stored calibration alone.
namespace {

using namespace AnalysisDocsTest;
using MIREL::RZDCImageScanGeneric;
using Calibration = VKF::ERDCalibration_MR50;
using Record = RZDCImageScanGeneric::Record;

constexpr std::uint8_t kCode = 6; // 20 mm
const std::vector<Bar> kBars = {{120.0, kCode, 5}, {300.0, kCode, 5}, {480.0, kCode, 5}};
const char kSerial[] = "MR5012345";

struct Calibrated : MR50Image {
    explicit Calibrated(const std::vector<Bar>& bars = kBars) : MR50Image(bars) {
        std::memcpy(adapter->GetRawData() + Image::kKnowledgeBase + KB::kSerialNumber, kSerial,
                    sizeof kSerial);
        // MR50Image connected the modules in its constructor, before the serial number was
        // written, so they are connected again on the finished record.
        kernel.ConnectModules();
        // On the bar at x = 300 of row track 9 (channel 2, y = 202.9 mm).
        model->SetCursor(300, 200);
    }
    std::int32_t Calibrate(std::uint8_t code, std::int32_t cover) {
        model->SetCalibratedDiameterCode(code);
        model->SetCalibratedCover(cover);
        calibration->Start();
        return calibration->GetResult();
    }
    Record Stored() {
        Record record;
        std::memcpy(record.data(), adapter->GetCalibration(), record.size());
        return record;
    }
};

TEST(RZDCImageScan, AScanFromTheKnowledgeBaseCalibratesToFactorsOfOne) {
    Calibrated scan;
    ASSERT_EQ(scan.Calibrate(kCode, 30), RZDCImageScanGeneric::kCalibrated);
    const Record stored = scan.Stored();
    EXPECT_EQ(stored[Calibration::kCalibrated], 1);
    EXPECT_EQ(stored[Calibration::kDiameterCode], kCode);
    EXPECT_EQ(stored[Calibration::kDirection], 2) << "a row track";
    EXPECT_FLOAT_EQ(Load<float>(stored.data(), Calibration::kCover), 30.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()), 8), std::string(kSerial, 8));
    // A channel takes 16 bytes from offset 24 on: for channel 2 the A factor is at 56, the value
    // that must be 0 at 60 and the B factor at 64.
    for (std::size_t c = 0; c < 7; ++c) {
        EXPECT_NEAR(Load<float>(stored.data(), 24 + 16 * c), 1.0, 0.02) << "A factor of channel " << c;
        EXPECT_NEAR(Load<float>(stored.data(), 32 + 16 * c), 1.0, 0.02) << "B factor of channel " << c;
        EXPECT_EQ(Load<float>(stored.data(), 28 + 16 * c), 0.0f);
    }
    EXPECT_TRUE(scan.adapter->IsCalibrationUsed());
    EXPECT_TRUE(scan.calibration->IsCalibrationUsed());
    EXPECT_TRUE(scan.model->IsCalibrationUsed());
    EXPECT_EQ(scan.model->GetEffectiveDiameterIndex(), kCode);
}

// The bars are recorded for code 6 at about 30 mm. Codes 3 and 9 are still accepted and 10 is not;
// a reference cover of 50 is accepted, while 51 and 9, both 21 mm off, are refused.
TEST(RZDCImageScan, TheReferenceMustAgreeWithTheBarFound) {
    const struct {
        std::uint8_t code;
        std::int32_t cover;
        std::int32_t result;
    } cases[] = {
        {254, 30, RZDCImageScanGeneric::kDisagrees}, // no reference entered
        {kCode + 3, 30, RZDCImageScanGeneric::kCalibrated}, {kCode + 4, 30, RZDCImageScanGeneric::kDisagrees},
        {kCode - 3, 30, RZDCImageScanGeneric::kCalibrated}, {kCode, 50, RZDCImageScanGeneric::kCalibrated},
        {kCode, 51, RZDCImageScanGeneric::kDisagrees},      {kCode, 9, RZDCImageScanGeneric::kDisagrees},
    };
    for (const auto& c : cases) {
        Calibrated scan;
        EXPECT_EQ(scan.Calibrate(c.code, c.cover), c.result) << int{c.code} << " " << c.cover;
    }
}

// At x = 200 the window runs from 180 to 220 mm, between the bars at 120 and 300. The second
// cursor does stand on a bar, but on a track of quality 1, which counts as no bar.
TEST(RZDCImageScan, WithoutABarUnderTheCursorTheResultIs1) {
    Calibrated scan;
    scan.model->SetCursor(200, 200);
    EXPECT_EQ(scan.Calibrate(kCode, 30), RZDCImageScanGeneric::kNoBar);
    Calibrated edge;
    edge.model->SetCursor(300, 10); // row track 0 is channel 0: quality 1
    EXPECT_EQ(edge.Calibrate(kCode, 30), RZDCImageScanGeneric::kNoBar);
}

TEST(RZDCImageScan, EveryBarOfTheWindowMustAgree) {
    using Seen = RZDCImageScanGeneric::SeenBar;
    const std::uint8_t* base = MIREL::BuiltInKnowledgeBase::Default();
    const double none = RZDCImageScanGeneric::kNoPreviousBar;
    // A seen bar holds its position, the position of the bar before it, its cover and its diameter
    // code. The limits are tighter than those for the reference: the cover may be 10 mm off, not
    // 20, and code 3 fails against 6.
    const struct {
        const char* what;
        std::vector<Seen> bars;
        bool agree;
    } cases[] = {
        {"one bar", {{300, none, 30, 6}}, true},
        {"two bars 20 mm apart at cover 30", {{290, none, 30, 6}, {310, 290, 30, 6}}, false},
        {"two bars 30 mm apart at cover 30", {{290, none, 30, 6}, {320, 290, 30, 6}}, true},
        {"a cover 11 mm off", {{300, none, 41, 6}}, false},
        {"a cover 10 mm off", {{300, none, 40, 6}}, true},
        {"16 mm against 20 mm", {{300, none, 30, 5}}, true},
        {"12 mm against 20 mm", {{300, none, 30, 3}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZDCImageScanGeneric::BarsAgree(c.bars, base, 6, 30.0), c.agree) << c.what;
}

// All attempts run on one scan, so a change made by an earlier failure would also show in the
// later comparisons.
TEST(RZDCImageScan, AFailedCalibrationLeavesTheStoredOneAsItWas) {
    Calibrated scan;
    ASSERT_EQ(scan.Calibrate(kCode, 30), RZDCImageScanGeneric::kCalibrated);
    const Record before = scan.Stored();
    const bool modelUsed = scan.model->IsCalibrationUsed();
    const std::uint8_t index = scan.model->GetEffectiveDiameterIndex();
    for (const auto& reference :
         {std::pair<std::uint8_t, std::int32_t>{kCode + 4, 30}, {kCode, 51}, {254, 30}}) {
        EXPECT_EQ(scan.Calibrate(reference.first, reference.second), RZDCImageScanGeneric::kDisagrees);
        EXPECT_EQ(scan.Stored(), before) << "byte for byte";
        EXPECT_TRUE(scan.adapter->IsCalibrationUsed());
        EXPECT_EQ(scan.model->IsCalibrationUsed(), modelUsed);
        EXPECT_EQ(scan.model->GetEffectiveDiameterIndex(), index);
        EXPECT_TRUE(scan.analysis->IsCalibrationApplied());
    }
    scan.model->SetCursor(200, 200);
    EXPECT_EQ(scan.Calibrate(kCode, 30), RZDCImageScanGeneric::kNoBar);
    EXPECT_EQ(scan.Stored(), before);
}

// Switching off and on needs no new calibration in between, while Reset also clears the calibrated
// byte. The result keeps telling how the last calibration ended.
TEST(RZDCImageScan, ResetAndSwitching) {
    Calibrated scan;
    ASSERT_EQ(scan.Calibrate(kCode, 30), RZDCImageScanGeneric::kCalibrated);
    scan.calibration->SwitchOff();
    EXPECT_FALSE(scan.adapter->IsCalibrationUsed());
    scan.calibration->SwitchOn();
    EXPECT_TRUE(scan.adapter->IsCalibrationUsed());
    scan.calibration->Reset();
    EXPECT_FALSE(scan.adapter->IsCalibrationUsed());
    EXPECT_EQ(scan.Stored()[Calibration::kCalibrated], 0);
    EXPECT_EQ(scan.calibration->GetResult(), RZDCImageScanGeneric::kCalibrated);
}

TEST(RZDCImageScan, LinesWindowsAndTheCommonCode) {
    EXPECT_EQ(RZDCImageScanGeneric::LineOf(2, 0, 320), 2);
    EXPECT_EQ(RZDCImageScanGeneric::LineOf(2, 0, 620), 3);
    EXPECT_EQ(RZDCImageScanGeneric::LineOf(1, 170, 0), 5);
    EXPECT_EQ(RZDCImageScanGeneric::LineOf(1, 620, 0), 7);
    // The window reaches 20 mm to both sides and is cut at 0 and 600, so 10 gives 0 to 30 instead
    // of -10 to 30.
    const auto low = RZDCImageScanGeneric::WindowAround(10);
    EXPECT_EQ(low.lo, 0);
    EXPECT_EQ(low.hi, 30);
    const auto high = RZDCImageScanGeneric::WindowAround(590);
    EXPECT_EQ(high.lo, 570);
    EXPECT_EQ(high.hi, 600);
    EXPECT_EQ(RZDCImageScanGeneric::CommonCode({4, 4, 5, 5, 5, 4, 5}), 5) << "32 / 7";
    EXPECT_EQ(RZDCImageScanGeneric::CommonCode({4, 4, 5, 5, 5, 4, 4}), 4) << "31 / 7";
    EXPECT_EQ(RZDCImageScanGeneric::CommonCode({4, 5}), 5) << "half up";
}

TEST(RZDCImageScan, ADamagedCountIsAnalysedOverTheTracksSamples) {
    Calibrated scan;
    Store<std::uint16_t>(scan.adapter->GetRawData(), Image::kLineLengths + 2 * 1, 1000);
    scan.calibration->AttachToKernel();
    ASSERT_TRUE(scan.calibration->PrepareLine(1));
    for (std::size_t c = 0; c < 7; ++c)
        EXPECT_EQ(scan.calibration->GetChannelData(c).sampleCount, 400);
    EXPECT_EQ(scan.Calibrate(kCode, 30), RZDCImageScanGeneric::kCalibrated);
}

TEST(RZDCBlockScan, OnlyASelectedSubScanCalibrates) {
    MR50Block block(kBars);
    block.calibration->AttachToKernel();
    EXPECT_FALSE(block.calibration->CanCalibrate());
    block.model->SetCalibratedDiameterCode(kCode);
    block.model->SetCalibratedCover(30);
    // Without a selected sub-scan Run ends with the result kRunning, so that value alone does not
    // mean that a calibration is still at work.
    block.calibration->Run();
    EXPECT_EQ(block.calibration->GetResult(), RZDCImageScanGeneric::kRunning);
    block.adapter->SelectSubScan(4);
    block.adapter->SetSubScanMode(true);
    EXPECT_TRUE(block.calibration->CanCalibrate());
    block.model->SetCursor(300, 200);
    block.calibration->Run();
    EXPECT_EQ(block.calibration->GetResult(), RZDCImageScanGeneric::kCalibrated);
}

} // namespace
