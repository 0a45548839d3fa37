#include "ZscanFixtures.h"

#include "base/scan/Scan.h"
#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/StringData.h"
#include "common/Exception.h"
#include "tests/support/UnprivilegedFiles.h"

#include <H5Cpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {
const std::string FixtureText = "Converted by Fixture V2.1.0.0";

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path ScratchCopy(const std::string& fixture, const std::string& name) {
    const auto file = ZscanFixtures::TempFolder(name) / fixture;
    std::filesystem::copy_file(ZscanFixtures::Path(fixture), file);
    return file;
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectSameSweeps(const SweepList& written, const SweepList& read) {
    ASSERT_EQ(written.size(), read.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE("sweep " + std::to_string(i + 1));
        const Sweep& a = written[i];
        const Sweep& b = read[i];
        ASSERT_EQ(a.channels.size(), b.channels.size());
        for (const auto& [key, bscan] : a.channels) {
            EXPECT_EQ(bscan.aScans, b.channels.at(key).aScans) << "channel " << key;
            EXPECT_EQ(bscan.validAScanCount, b.channels.at(key).validAScanCount);
        }
        ASSERT_EQ(a.temperatures.size(), b.temperatures.size());
        for (std::size_t r = 0; r < a.temperatures.size(); ++r) {
            EXPECT_EQ(a.temperatures[r].Temp_Delay, b.temperatures[r].Temp_Delay);
            EXPECT_EQ(a.temperatures[r].Temp_Board, b.temperatures[r].Temp_Board);
            EXPECT_EQ(a.temperatures[r].SampleTimeActual, b.temperatures[r].SampleTimeActual);
        }
        ASSERT_EQ(a.emRecords.size(), b.emRecords.size());
        for (std::size_t r = 0; r < a.emRecords.size(); ++r)
            EXPECT_EQ(std::memcmp(&a.emRecords[r], &b.emRecords[r], sizeof(SensorEM)), 0)
                << "EM record " << r;
        EXPECT_EQ(a.reversed, b.reversed);
        EXPECT_EQ(a.dataState, b.dataState);
        EXPECT_EQ(a.diagnostics, b.diagnostics);
        if (std::isnan(a.meanDelayTemperature))
            EXPECT_TRUE(std::isnan(b.meanDelayTemperature));
        else
            EXPECT_EQ(a.meanDelayTemperature, b.meanDelayTemperature);
    }
}

class RoundTrip : public testing::TestWithParam<std::string> {};

// A document read, written and read again equals itself; the file passes the
// h5py layout checker and h5dump.
TEST_P(RoundTrip, ReadWriteReadKeepsTheDocument) {
    HDF::Scan original;
    original.Open(ZscanFixtures::Path(GetParam()).string(), false, false);
    const auto target =
        ZscanFixtures::TempFolder("roundtrip_" + std::filesystem::path(GetParam()).stem().string()) /
        "written.zscan";
    const std::string text = "Converted by Test V2.2.1 \xC3\xBC";
    original.SaveAs(target.string(), text);
    EXPECT_EQ(ZscanFixtures::Check(target, text), "");

    HDF::Scan read;
    read.Open(target.string(), false, false);
    EXPECT_EQ(read.versionText, "2.1.0.0");
    EXPECT_EQ(read.scanKind, original.scanKind);
    EXPECT_EQ(read.startPoint, original.startPoint);
    EXPECT_EQ(read.sampleTime, original.sampleTime);
    EXPECT_EQ(read.sampleDistance, original.sampleDistance);
    EXPECT_EQ(read.trackDistance, original.trackDistance);
    EXPECT_EQ(read.permittivity, original.permittivity);
    EXPECT_EQ(read.emStartupTestsPassed, original.emStartupTestsPassed);
    EXPECT_EQ(read.MetaData, original.MetaData);
    EXPECT_EQ(read.userSettings, original.userSettings);
    EXPECT_EQ(read.emViewSettings, original.emViewSettings);
    EXPECT_EQ(read.previewImages, original.previewImages);
    ExpectSameSweeps(original.xSweeps, read.xSweeps);
    ExpectSameSweeps(original.ySweeps, read.ySweeps);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip,
                         testing::Values("latest_rich.zscan", "latest_quick.zscan", "v1.0.3.1.zscan",
                                         "odd_user_settings.zscan"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Every sample of every B-scan drawn at random, count A-scans of samples
// each: nothing for deflate to squeeze.
void FillWithNoise(SweepList& list, std::size_t count, std::size_t samples, std::mt19937& random) {
    std::uniform_int_distribution<int> value(-32768, 32767);
    for (Sweep& sweep : list) {
        std::vector<BScan*> bscans{&sweep.control};
        for (auto& channel : sweep.channels)
            bscans.push_back(&channel.second);
        for (BScan* bscan : bscans) {
            bscan->aScans.assign(count, AScan(samples));
            for (AScan& aScan : bscan->aScans)
                std::generate(aScan.begin(), aScan.end(),
                              [&] { return static_cast<std::int16_t>(value(random)); });
        }
    }
}

// The room a new file takes first bounds what HDF5 then writes into it: a
// file larger than its room would meet a full disk after all.
TEST(SaveAs, TheRoomTakenBoundsTheFileWritten) {
    const struct Case {
        const char* behaviour;
        const char* fixture;
        std::size_t aScans; // 0: as stored
    } cases[] = {
        {"a quick scan as stored", "latest_quick.zscan", 0},
        {"an image scan with settings, markers and previews", "latest_rich.zscan", 0},
        {"incompressible samples at the quick-scan cap", "latest_quick.zscan", 2040},
        {"incompressible samples at the 8x8 cap", "latest_8x8.zscan", 280},
    };
    std::mt19937 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        HDF::Scan scan;
        scan.Open(ZscanFixtures::Path(c.fixture).string(), false, false);
        if (c.aScans != 0) {
            FillWithNoise(scan.xSweeps, c.aScans, 512, random);
            FillWithNoise(scan.ySweeps, c.aScans, 512, random);
        }
        const auto file = ZscanFixtures::TempFolder("room") / "scan.zscan";
        scan.SaveAs(file.string(), "");
        // Larger, the file outgrew its room; as large, the room left unused
        // was not given back.
        EXPECT_LT(std::filesystem::file_size(file), scan.NewFileBytes());
    }
}

TEST(SaveAs, ProductionDataBringsTheCalibration) {
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("latest_quick.zscan").string(), false, false);
    const auto folder = ZscanFixtures::TempFolder("production");
    scan.productionData.clear();
    scan.SaveAs((folder / "without.zscan").string(), "");
    EXPECT_EQ(ZscanFixtures::Check(folder / "without.zscan", ""), "");
    scan.productionData = {1, 2, 3};
    scan.Calibration["RF"]["TX1RX1"]["Factor"] = 1.25;
    scan.SaveAs((folder / "with.zscan").string(), "");
    EXPECT_EQ(ZscanFixtures::Check(folder / "with.zscan", ""), "");

    const H5::H5File without = HDF::OpenScanFile((folder / "without.zscan").string(), false);
    EXPECT_FALSE(without.nameExists("/Hardware/ProductionData"));
    EXPECT_FALSE(without.nameExists("/Hardware/Calibration"));
    HDF::Scan read;
    read.Open((folder / "with.zscan").string(), false, false);
    EXPECT_EQ(read.Calibration, scan.Calibration);
}

TEST(SaveAs, UndeterminedKindIsWrittenAsScan) {
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("latest_quick.zscan").string(), false, false);
    scan.scanKind = HDF::ScanKindUnknown;
    const auto file = ZscanFixtures::TempFolder("kind0") / "scan.zscan";
    scan.SaveAs(file.string(), "");
    const H5::H5File h5 = HDF::OpenScanFile(file.string(), false);
    EXPECT_EQ(HDF::ReadStringAttribute(h5.openGroup("/"), "MeasuringSubType"), "Scan");
}

TEST(SaveAs, SweepsWithoutMeasuredTX1RX1AreLeftOut) {
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("v2.1.0.0.zscan").string(), false, false);
    scan.xSweeps[1].channels.at(8).aScans.clear();
    const auto file = ZscanFixtures::TempFolder("left_out") / "scan.zscan";
    scan.SaveAs(file.string(), "");
    const H5::H5File h5 = HDF::OpenScanFile(file.string(), false);
    const H5::Group x = h5.openGroup("/Measuring/RawData/X");
    std::vector<std::string> names;
    for (hsize_t i = 0; i < x.getNumObjs(); ++i)
        names.push_back(x.getObjnameByIdx(i));
    EXPECT_EQ(names, (std::vector<std::string>{"1", "3", "4"}));
}

TEST(SaveAs, FailureLeavesTheOldFileAndNoTemporaryFile) {
    const auto target = ScratchCopy("v2.1.0.0.zscan", "failed_save");
    const std::string before = FileBytes(target);
    HDF::Scan scan;
    scan.Open(target.string(), false, false);
    // A-scans of different lengths cannot be stored as one B-scan dataset.
    scan.xSweeps[0].channels.at(5).aScans.back().pop_back();
    EXPECT_THROW(scan.SaveAs(target.string(), "new text"), Exception);
    EXPECT_EQ(FileBytes(target), before);
    EXPECT_EQ(FolderEntries(target.parent_path()), std::vector<std::string>{"v2.1.0.0.zscan"});
}

TEST(SaveAs, ReplacesAnExistingFileWhole) {
    const auto target = ScratchCopy("latest_8x8.zscan", "replace");
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("latest_quick.zscan").string(), false, false);
    scan.SaveAs(target.string(), "");
    EXPECT_EQ(ZscanFixtures::Check(target, ""), "");
    HDF::Scan read;
    read.Open(target.string(), false, false);
    EXPECT_EQ(read.scanKind, HDF::QuickScan);
    EXPECT_EQ(FolderEntries(target.parent_path()), std::vector<std::string>{"latest_8x8.zscan"});
}

TEST(WriteUserSettings, RewritesSettingsInPlace) {
    const auto file = ScratchCopy("v2.1.0.0.zscan", "rewrite");
    HDF::Scan scan;
    scan.Open(file.string(), false, false);
    scan.userSettings.information["ScanName"] = "Renamed \xC3\xA9";
    scan.userSettings.markers.drillholes.items.emplace_back(5.0, 6.0);
    scan.emViewSettings.em.proc.contrast = 0.9f;
    scan.previewImages[0] = {1, 2, 3};
    ASSERT_TRUE(scan.WriteUserSettings());
    ASSERT_TRUE(scan.WriteUserSettings()); // a second save finds its own datasets
    EXPECT_EQ(ZscanFixtures::Check(file, FixtureText), "");

    HDF::Scan read;
    read.Open(file.string(), false, false);
    EXPECT_EQ(read.userSettings, scan.userSettings);
    EXPECT_EQ(read.emViewSettings, scan.emViewSettings);
    EXPECT_EQ(read.previewImages.size(), 3u); // "Preview" is stored but not read back
    EXPECT_EQ(read.versionText, "2.1.0.0");
    const H5::H5File h5 = HDF::OpenScanFile(file.string(), false);
    EXPECT_TRUE(h5.nameExists("/Images/Preview"));
}

TEST(WriteUserSettings, OldestFormatIsNeverRewritten) {
    const auto file = ScratchCopy("v1.0.0.0.zscan", "oldest");
    const std::string before = FileBytes(file);
    HDF::Scan scan;
    scan.Open(file.string(), false, false);
    scan.userSettings.information["ScanName"] = "x";
    EXPECT_FALSE(scan.WriteUserSettings());
    EXPECT_EQ(FileBytes(file), before);
}

TEST(WriteUserSettings, KeepsTheFilesPermissionsAndLeavesNothingBeside) {
    const auto file = ScratchCopy("v2.1.0.0.zscan", "permissions");
    namespace fs = std::filesystem;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    HDF::Scan scan;
    scan.Open(file.string(), false, false);
    scan.userSettings.information["ScanName"] = "kept";
    ASSERT_TRUE(scan.WriteUserSettings());
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderEntries(file.parent_path()), std::vector<std::string>{file.filename().string()});

    // A file the user made read-only stays as it is, although its folder
    // would allow the rename.
    fs::permissions(file, fs::perms::owner_read);
    const std::string before = FileBytes(file);
    {
        const KdTest::UnprivilegedFiles unprivileged(file.parent_path());
        scan.userSettings.information["ScanName"] = "refused";
        EXPECT_FALSE(scan.WriteUserSettings());
    }
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(FolderEntries(file.parent_path()), std::vector<std::string>{file.filename().string()});
}

TEST(WriteUserSettings, VanishedFileIsReported) {
    const auto file = ScratchCopy("v2.1.0.0.zscan", "vanished");
    HDF::Scan scan;
    scan.Open(file.string(), false, false);
    std::filesystem::remove(file);
    EXPECT_FALSE(scan.WriteUserSettings());
}

} // namespace
