#include "ZscanFixtures.h"

#include "base/scan/Scan.h"
#include "base/zscan/StringData.h"
#include "common/LogWriter.h"
#include "tests/support/Capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {
const std::string Earlier = "2024-01-02 10:00:00";
const std::string Later = "2024-01-02 11:30:00";

class Snapshots : public testing::Test {
protected:
    void SetUp() override {
        const auto file =
            ZscanFixtures::TempFolder(testing::UnitTest::GetInstance()->current_test_info()->name()) /
            "scan.zscan";
        std::filesystem::copy_file(ZscanFixtures::Path("v2.1.0.0.zscan"), file);
        scan.Open(file.string(), false, false);
    }

    HDF::Scan scan;
};

TEST_F(Snapshots, AddedSnapshotsAreCountedAndReadBack) {
    EXPECT_EQ(scan.GetSnapshotCount(), 0);
    ScanUserSettings settings = scan.userSettings;
    settings.application["Processing"]["Permittivity"] = 9;
    settings.markers.drillholes.items.clear(); // the snapshot takes the document's lists
    settings.markers.depthCalibration = Json::Value("given");
    EXPECT_EQ(scan.AddSnapshot(Later, settings), 0);
    EXPECT_EQ(scan.AddSnapshot(Earlier, scan.userSettings), 1); // the count less one, not its index
    EXPECT_EQ(scan.GetSnapshotCount(), 2);

    const Snapshot later = scan.GetSnapshotByIndex(1);
    EXPECT_EQ(later.name, Later);
    EXPECT_EQ(later.settings.application["Processing"]["Permittivity"], 9);
    EXPECT_EQ(later.settings.markers.depthCalibration, Json::Value("given"));
    EXPECT_EQ(later.settings.markers.drillholes, scan.userSettings.markers.drillholes);
    EXPECT_EQ(later.settings.information, scan.userSettings.information);
    EXPECT_EQ(scan.GetSnapshotByName(Later), later);
}

TEST_F(Snapshots, ReadingASnapshotKeepsTheDocumentsEMViewSettings) {
    ASSERT_EQ(scan.AddSnapshot(Earlier, scan.userSettings), 0);
    const User::Settings before = scan.emViewSettings;
    ASSERT_NE(before, User::Settings());
    scan.GetSnapshotByIndex(0);
    EXPECT_EQ(scan.emViewSettings, before);
}

// A snapshot holds no EM view settings and may lack optional documents: its
// operations read what is there and leave the log without error rows.
TEST_F(Snapshots, OperationsLogNoErrors) {
    auto writer = std::make_shared<KdTest::RecordingWriter>();
    const auto previous = Log::SetWriter(writer, false);
    EXPECT_EQ(scan.AddSnapshot(Earlier, scan.userSettings), 0);
    EXPECT_EQ(scan.AddSnapshot(Later, scan.userSettings), 1);
    EXPECT_EQ(scan.GetSnapshotByIndex(0).name, Earlier);
    EXPECT_EQ(scan.GetSnapshotByName(Later).name, Later);
    EXPECT_TRUE(scan.DeleteSnapshot(Earlier));
    EXPECT_EQ(scan.GetSnapshotCount(), 1);
    if (previous)
        Log::SetWriter(previous, false);
    else
        Log::ResetWriter();
    for (const auto& record : writer->records)
        EXPECT_LT(record.level.ToInt(), Log::error) << record.tag << ": " << record.text;
}

TEST_F(Snapshots, ExistingNameIsRefusedAndKept) {
    ScanUserSettings first = scan.userSettings;
    first.application["Which"] = "first";
    ASSERT_EQ(scan.AddSnapshot(Earlier, first), 0);
    ScanUserSettings second = scan.userSettings;
    second.application["Which"] = "second";
    EXPECT_EQ(scan.AddSnapshot(Earlier, second), -1);
    EXPECT_EQ(scan.GetSnapshotCount(), 1);
    EXPECT_EQ(scan.GetSnapshotByName(Earlier).settings.application["Which"], "first");
}

TEST_F(Snapshots, IndexOutOfRangeGivesTheDefaultSnapshot) {
    ASSERT_EQ(scan.AddSnapshot(Earlier, scan.userSettings), 0);
    EXPECT_EQ(scan.GetSnapshotByIndex(-1), Snapshot());
    EXPECT_EQ(scan.GetSnapshotByIndex(1), Snapshot());
    EXPECT_EQ(scan.GetSnapshotByName("missing"), Snapshot());
}

TEST_F(Snapshots, DeleteRemovesOnlyTheSnapshot) {
    ASSERT_EQ(scan.AddSnapshot(Earlier, scan.userSettings), 0);
    ASSERT_EQ(scan.AddSnapshot(Later, scan.userSettings), 1);
    EXPECT_TRUE(scan.DeleteSnapshot(Earlier));
    EXPECT_FALSE(scan.DeleteSnapshot(Earlier));
    EXPECT_TRUE(scan.DeleteSnapshot(0));
    EXPECT_EQ(scan.GetSnapshotCount(), 0);
}

// Names that HDF5 would read as a path must never reach it: deleting
// "/Measuring" must leave the measurement alone.
TEST_F(Snapshots, PathLikeNamesAreRefused) {
    ASSERT_EQ(scan.AddSnapshot(Earlier, scan.userSettings), 0);
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "/Measuring", "../../Measuring",
                                                            "a/b", std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(scan.DeleteSnapshot(name));
        EXPECT_EQ(scan.AddSnapshot(name, scan.userSettings), -1);
        EXPECT_EQ(scan.GetSnapshotByName(name), Snapshot());
    }
    HDF::Scan reopened;
    reopened.Open(scan.filePath, false, false);
    EXPECT_EQ(reopened.xSweeps.size(), 4u);
    EXPECT_EQ(scan.GetSnapshotCount(), 1);
}

struct MigrationCase {
    const char* name;
    const char* contrast;
    std::int32_t startPoint;
    std::vector<double> distances;
    const char* expectedContrast;
    std::vector<double> expectedDistances;
};

class Migration : public testing::TestWithParam<MigrationCase> {};

TEST_P(Migration, BringsSettingsToTheCurrentLayout) {
    HDF::Scan scan;
    const MigrationCase& c = GetParam();
    Json::Value& visualization = scan.userSettings.application["Visualization"];
    visualization["CrossSections"]["Contrast"] = HDF::ParseJsonText(c.contrast);
    visualization["CrossSections"]["X"]["Position"] = 3;
    visualization["CursorPosition"]["SumUpThickness"] = 1;
    visualization["CursorPosition"]["X"] = 7;
    scan.userSettings.application["Processing"]["TimeZero"] = 1;
    scan.startPoint = static_cast<HDF::StartPoint>(c.startPoint);
    for (const double d : c.distances)
        scan.userSettings.markers.distances.items.emplace_back(d);

    scan.MigrateUserSettings();

    EXPECT_EQ(visualization["CrossSections"]["Contrast"], HDF::ParseJsonText(c.expectedContrast));
    EXPECT_FALSE(visualization["CrossSections"]["X"].isMember("Position"));
    EXPECT_FALSE(visualization.isMember("CursorPosition"));
    EXPECT_EQ(visualization["Cursor"], HDF::ParseJsonText(R"({"X": 7})"));
    EXPECT_FALSE(scan.userSettings.application["Processing"].isMember("TimeZero"));
    std::vector<double> distances;
    for (const DistanceItem& item : scan.userSettings.markers.distances.items)
        distances.push_back(item.GetValue());
    EXPECT_EQ(distances, c.expectedDistances);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Migration,
    testing::Values(MigrationCase{"integer_contrast_scaled", "5", 1, {10, -20}, "50", {10, 20}},
                    MigrationCase{"bool_contrast_scaled", "true", 1, {}, "10", {}},
                    MigrationCase{"real_contrast_kept", "0.5", 1, {}, "0.5", {}},
                    MigrationCase{"right_left_negates", "5", 2, {10, -20}, "50", {-10, -20}},
                    MigrationCase{"bottom_up_negates", "5", 4, {3}, "50", {-3}}),
    [](const testing::TestParamInfo<MigrationCase>& info) { return std::string(info.param.name); });

} // namespace
