#include "base/scan/Scan.h"
#include "base/scan/em/EMScan7Trk.h"
#include "tests/base/scan/ParseJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

SensorEM Record(std::int32_t first) {
    SensorEM record{};
    std::int32_t* values = &record.S1_X_re;
    for (int i = 0; i < 14; ++i)
        values[i] = first + i;
    return record;
}

Sweep SweepWithEM(std::size_t records, bool reversed) {
    Sweep sweep;
    sweep.reversed = reversed;
    for (std::size_t i = 0; i < records; ++i)
        sweep.emRecords.push_back(Record(static_cast<std::int32_t>(100 * i)));
    return sweep;
}

// An image scan with two EM sweeps per axis.
void FillImageScan(HDF::Scan& scan) {
    scan.scanKind = HDF::ImageScan4x4;
    scan.startPoint = HDF::TopLeft;
    for (int i = 0; i < 2; ++i) {
        scan.xSweeps.Add(SweepWithEM(40, i % 2 == 1));
        scan.ySweeps.Add(SweepWithEM(40, false));
    }
}

TEST(EMSample, TakesTheFourteenTrackValuesInOrderAsNearestFloats) {
    SensorEM record = Record(0);
    record.S4_X_im = 16777217; // 2^24 + 1 has no float; the nearest is 2^24
    record.Status = 99;
    record.T_X1Z1 = 77;
    const Sensing::EMSample sample(record);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(sample.values[i], static_cast<float>(i));
    EXPECT_EQ(sample.values[13], 16777216.0f);
    EXPECT_EQ(sample.Re(Sensing::EMSample::Z2), 6.0f);
    EXPECT_EQ(sample.Im(Sensing::EMSample::X4), 16777216.0f);
    for (float value : Sensing::EMSample().values)
        EXPECT_TRUE(std::isnan(value));
}

TEST(EMScan, NewScanIsEmptyWithoutGrid) {
    const Sensing::EMScan7Trk scan;
    EXPECT_TRUE(scan.GetPasses().empty());
    EXPECT_EQ(scan.GetKind(), 0);
    EXPECT_EQ(scan.GetStartPosition(), 0);
    EXPECT_EQ(scan.GetGridSize(), (std::pair{0, 0}));
    EXPECT_FALSE(scan.IsValid());
}

TEST(EMScan, GridSizeFollowsKind) {
    const struct {
        int kind;
        std::pair<int, int> grid;
    } cases[] = {{1, {120, 120}}, {2, {240, 240}}, {3, {6000, 30}}, {0, {0, 0}}, {4, {0, 0}}};
    for (const auto& c : cases) {
        Sensing::EMScan7Trk scan;
        scan.SetKind(c.kind);
        EXPECT_EQ(scan.GetGridSize(), c.grid) << c.kind;
    }
}

TEST(EMScan, PassWithoutSamplesMakesScanInvalid) {
    Sensing::EMScan7Trk scan;
    scan.SetKind(Sensing::EMScan7Trk::KindImage4x4);
    Sensing::EMPassMap passes;
    passes[{1, 0}].samples.resize(3);
    scan.SetPasses(passes);
    EXPECT_TRUE(scan.IsValid());
    passes[{2, 1}];
    scan.SetPasses(passes);
    EXPECT_FALSE(scan.IsValid());
}

// Only the last start-up test counts, and only integers and flags can fail it.
TEST(BuildEMScan, LastStartupTestDecides) {
    const struct {
        const char* name;
        const char* metaData;
        bool used;
    } cases[] = {
        {"no RawData", R"({})", true},
        {"no StartupTests", R"({"RawData": {"SystemStatus": {}}})", true},
        {"empty StartupTests", R"({"RawData": {"SystemStatus": {"StartupTests": []}}})", true},
        {"null StartupTests", R"({"RawData": {"SystemStatus": {"StartupTests": null}}})", true},
        {"zero", R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": 0}]}}})", true},
        {"false", R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": false}]}}})", true},
        {"one", R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": 1}]}}})", false},
        {"minus one", R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": -1}]}}})", false},
        {"true", R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": true}]}}})", false},
        {"large unsigned",
         R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": 18446744073709551615}]}}})", false},
        {"real one", R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": 1.0}]}}})", true},
        {"text one", R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": "1"}]}}})", true},
        {"earlier failure ignored",
         R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": 1}, {"PeakPos": 3}]}}})", true},
        {"last entry fails",
         R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": 0}, {"EMSensor": 2}]}}})", false},
        {"RawData not an object", R"({"RawData": "broken"})", true},
        {"last entry not an object",
         R"({"RawData": {"SystemStatus": {"StartupTests": [{"EMSensor": 1}, 5]}}})", true},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        FillImageScan(scan);
        scan.MetaData = ParseJson(c.metaData);
        const auto emScan = scan.BuildEMScan();
        ASSERT_NE(emScan, nullptr);
        EXPECT_EQ(emScan->IsValid(), c.used) << c.name;
        EXPECT_EQ(emScan->GetPasses().size(), c.used ? 4u : 0u) << c.name;
        EXPECT_EQ(emScan->GetKind(), c.used ? Sensing::EMScan7Trk::KindImage4x4 : 0) << c.name;
    }
}

TEST(BuildEMScan, KindAndStartPositionFollowTheDocument) {
    const struct {
        HDF::ScanKind kind;
        HDF::StartPoint start;
        int emKind;
        int position;
    } cases[] = {
        {HDF::QuickScan, HDF::LeftRight, 3, 0},
        {HDF::QuickScan, HDF::BottomUp, 3, 1},
        {HDF::QuickScan, HDF::RightLeft, 3, 2},
        {HDF::QuickScan, HDF::TopDown, 3, 3},
        {HDF::ImageScan4x4, HDF::TopLeft, 1, 0},
        {HDF::ImageScan4x4, HDF::BottomLeft, 1, 1},
        {HDF::ImageScan8x8, HDF::BottomRight, 2, 2},
        {HDF::ImageScan8x8, HDF::TopRight, 2, 3},
        {HDF::ImageScan4x4, HDF::StartPointUnset, 1, 255},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        scan.scanKind = c.kind;
        scan.startPoint = c.start;
        scan.xSweeps.Add(SweepWithEM(5, false));
        const auto emScan = scan.BuildEMScan();
        EXPECT_EQ(emScan->GetKind(), c.emKind) << c.kind << " " << c.start;
        EXPECT_EQ(emScan->GetStartPosition(), c.position) << c.kind << " " << c.start;
    }
}

TEST(BuildEMScan, UnknownScanKindGivesNoPasses) {
    HDF::Scan scan;
    scan.xSweeps.Add(SweepWithEM(5, false));
    const auto emScan = scan.BuildEMScan();
    EXPECT_TRUE(emScan->GetPasses().empty());
    EXPECT_EQ(emScan->GetKind(), 0);
    EXPECT_EQ(emScan->GetGridSize(), (std::pair{0, 0}));
}

TEST(BuildEMScan, OffsetsFollowKindDirectionAndStart) {
    const struct {
        HDF::ScanKind kind;
        HDF::StartPoint start;
        int forward;
        int reversed;
    } cases[] = {
        {HDF::QuickScan, HDF::LeftRight, 15, -15},       {HDF::QuickScan, HDF::TopDown, 15, -15},
        {HDF::QuickScan, HDF::RightLeft, -15, 15},       {HDF::QuickScan, HDF::BottomUp, -15, 15},
        {HDF::QuickScan, HDF::StartPointUnset, 15, -15}, {HDF::ImageScan8x8, HDF::BottomRight, 32, 2},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        scan.scanKind = c.kind;
        scan.startPoint = c.start;
        scan.xSweeps.Add(SweepWithEM(5, false));
        scan.xSweeps.Add(SweepWithEM(5, true));
        const auto emScan = scan.BuildEMScan();
        EXPECT_EQ(emScan->GetPasses().at({1, 0}).offset, c.forward) << c.kind << " " << c.start;
        EXPECT_EQ(emScan->GetPasses().at({1, 1}).offset, c.reversed) << c.kind << " " << c.start;
    }
}

TEST(BuildEMScan, PassesKeyedByOrientationThenSweepIndexKeepingGaps) {
    HDF::Scan scan;
    scan.scanKind = HDF::ImageScan4x4;
    scan.startPoint = HDF::TopLeft;
    for (int i = 0; i < 4; ++i) {
        scan.xSweeps.Add(SweepWithEM(i == 1 ? 0 : 3 + i, i == 2));
        scan.ySweeps.Add(SweepWithEM(i == 3 ? 7 : 0, false));
    }
    const auto emScan = scan.BuildEMScan();
    std::vector<Sensing::EMPassKey> keys;
    for (const auto& [key, pass] : emScan->GetPasses()) {
        keys.push_back(key);
        EXPECT_EQ(pass.orientation, key.first);
        EXPECT_EQ(pass.sweepIndex, key.second);
    }
    EXPECT_EQ(keys, (std::vector<Sensing::EMPassKey>{{1, 0}, {1, 2}, {1, 3}, {2, 3}}));
    const Sensing::EMPass& reversed = emScan->GetPasses().at({1, 2});
    EXPECT_TRUE(reversed.reversed);
    ASSERT_EQ(reversed.samples.size(), 5u);
    EXPECT_EQ(reversed.samples[4].values[0], 400.0f);
    EXPECT_EQ(reversed.samples[4].values[13], 413.0f);
    EXPECT_EQ(emScan->GetPasses().at({2, 3}).samples.size(), 7u);
}

TEST(BuildEMScan, ScanWithoutEMRecordsKeepsKindButIsInvalid) {
    HDF::Scan scan;
    scan.scanKind = HDF::ImageScan8x8;
    scan.startPoint = HDF::BottomLeft;
    scan.xSweeps.Add(SweepWithEM(0, false));
    const auto emScan = scan.BuildEMScan();
    EXPECT_TRUE(emScan->GetPasses().empty());
    EXPECT_EQ(emScan->GetKind(), 2);
    EXPECT_EQ(emScan->GetStartPosition(), 1);
    EXPECT_FALSE(emScan->IsValid());
}

} // namespace
