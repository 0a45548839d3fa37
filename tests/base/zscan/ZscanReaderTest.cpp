#include "ZscanFixtures.h"

#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "base/zscan/StringData.h"
#include "common/JsonText.h"
#include "common/Progress.h"
#include "tests/support/DeepJson.h"
#include "tests/support/ScopeGuards.h"

#include <H5Cpp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
using ZscanFixtures::SampleValue;

const int TrackKeys[] = {8, 5, 4, 3, 0};

std::string ExceptionClass(const std::exception& error) {
    if (dynamic_cast<const InvalidHdfFileVersionException*>(&error))
        return "InvalidHdfFileVersionException";
    if (dynamic_cast<const InvalidHdfFileException*>(&error))
        return "InvalidHdfFileException";
    if (dynamic_cast<const Exception*>(&error))
        return "Exception";
    return "std::exception";
}

void ExpectSweep(const Sweep& sweep, const Json::Value& expected, int axis, const std::string& where) {
    SCOPED_TRACE(where);
    if (expected.isNull()) {
        EXPECT_TRUE(sweep.channels.empty());
        return;
    }
    const std::size_t aScans = expected["ascans"].asUInt();
    const std::size_t samples = expected["samples"].asUInt();
    ASSERT_EQ(sweep.channels.size(), 5u);
    for (const int key : TrackKeys) {
        const BScan& bscan = sweep.channels.at(key);
        ASSERT_EQ(bscan.aScans.size(), aScans) << "channel " << key;
        ASSERT_EQ(bscan.aScans.front().size(), samples) << "channel " << key;
        if (expected["zero"].asBool()) {
            EXPECT_EQ(bscan.validAScanCount, 0);
            EXPECT_EQ(bscan.aScans.front(), AScan(samples, 0));
            continue;
        }
        EXPECT_EQ(bscan.validAScanCount, static_cast<int>(aScans));
        const int number = expected["number"].asInt();
        // First, last and a middle sample of first and last A-scan reveal a
        // transposed or misplaced dataset.
        for (const std::size_t a : {std::size_t{0}, aScans / 2, aScans - 1})
            for (const std::size_t s : {std::size_t{0}, samples / 3, samples - 1})
                ASSERT_EQ(bscan.aScans[a][s], SampleValue(axis, number, key, s, a))
                    << "channel " << key << " sample " << s << " A-scan " << a;
    }
    EXPECT_EQ(sweep.reversed, expected["reversed"].asBool());
    EXPECT_EQ(sweep.emRecords.size(), expected["emRecords"].asUInt());
    if (expected["meanDelayTemperature"].isNull())
        EXPECT_TRUE(std::isnan(sweep.meanDelayTemperature));
    else
        EXPECT_NEAR(sweep.meanDelayTemperature, expected["meanDelayTemperature"].asDouble(), 1e-9);
}

void ExpectUserSettings(const HDF::Scan& scan, const Json::Value& expected) {
    const ScanUserSettings& settings = scan.userSettings;
    const Json::Value& name = settings.information["ScanName"];
    EXPECT_EQ(name.isNull() ? std::string() : name.asString(), expected["scanName"].asString());
    if (!expected.isMember("drillholes"))
        return; // the oldest format has no user settings
    EXPECT_EQ(settings.application, expected["application"]);
    EXPECT_EQ(settings.markers.drillholes.items.size(), expected["drillholes"].asUInt());
    EXPECT_EQ(settings.markers.drillholes.color, expected["drillholeColor"].asString());
    EXPECT_EQ(settings.markers.annotations.items.size(), expected["annotations"].asUInt());
    std::vector<double> distances;
    for (const DistanceItem& item : settings.markers.distances.items)
        distances.push_back(item.GetValue());
    std::vector<double> expectedDistances;
    for (const Json::Value& value : expected["distances"])
        expectedDistances.push_back(value.asDouble());
    EXPECT_EQ(distances, expectedDistances);

    const Json::Value& modules = expected["modules"];
    const User::Settings& em = scan.emViewSettings;
    EXPECT_EQ(em.visu.viewMode.ToString(),
              modules["viewMode"].isNull() ? std::string("<invalid>") : modules["viewMode"].asString());
    EXPECT_EQ(em.em.proc.data.ToString(), modules["data"].asString());
    EXPECT_EQ(em.em.proc.mode.ToString(), modules["mode"].asString());
    EXPECT_FLOAT_EQ(em.em.proc.contrast, modules["contrast"].asFloat());
    EXPECT_EQ(em.em.visu.visible, modules["visible"].asBool());
    EXPECT_FLOAT_EQ(em.em.visu.opacity, modules["opacity"].asFloat());
    EXPECT_EQ(em.em.visu.removeBackground, modules["removeBackground"].asBool());

    const Json::Value& states =
        expected.isMember("dataStatesRead") ? expected["dataStatesRead"] : expected["dataStates"];
    for (const auto& [axis, name] : {std::pair{0, "X"}, std::pair{1, "Y"}})
        for (Json::ArrayIndex i = 0; i < states[name].size(); ++i)
            EXPECT_EQ(Enum<HDF::DataState>::ToString(scan.GetSweeps(axis)[i].dataState),
                      states[name][i].asString())
                << name << i + 1;
}

class ZscanFixture : public testing::TestWithParam<std::string> {};

TEST_P(ZscanFixture, OpensWithTheGeneratedValues) {
    const Json::Value& entry = ZscanFixtures::Manifest().Entry(GetParam());
    auto scan = std::make_shared<HDF::Scan>();
    const std::string path = ZscanFixtures::Path(GetParam()).string();
    const Json::Value& expected = entry["expect"];
    if (entry.isMember("error")) {
        const Json::Value& error = entry["error"];
        try {
            scan->Open(path, false, false);
            FAIL() << "no exception";
        } catch (const std::exception& thrown) {
            EXPECT_EQ(ExceptionClass(thrown), error["class"].asString() == "InconsistentDataException"
                                                  ? "Exception"
                                                  : error["class"].asString());
            if (error["message"].isString())
                EXPECT_EQ(std::string(thrown.what()), error["message"].asString());
            else
                EXPECT_STRNE(thrown.what(), "");
        }
        return;
    }

    scan->Open(path, expected["limitAScans"].asBool(), false);
    EXPECT_EQ(scan->versionText, expected["version"].asString());
    EXPECT_EQ(scan->scanKind, expected["kind"].asInt());
    EXPECT_EQ(scan->startPoint, expected["startPoint"].asInt());
    EXPECT_FLOAT_EQ(scan->sampleTime, expected["sampleTime"].asFloat());
    EXPECT_FLOAT_EQ(scan->sampleDistance, expected["sampleDistance"].asFloat());
    EXPECT_FLOAT_EQ(scan->trackDistance, expected["trackDistance"].asFloat());
    EXPECT_FLOAT_EQ(scan->permittivity, expected["permittivity"].asFloat());
    EXPECT_EQ(scan->settingsWritable, expected["settingsWritable"].asBool());
    EXPECT_EQ(scan->emStartupTestsPassed, expected["emStartupTestsPassed"].asBool());

    ExpectUserSettings(*scan, expected);

    const Json::Value& previews = expected["previews"];
    EXPECT_EQ(scan->previewImages.size(), previews.size());
    for (const std::string& edge : previews.getMemberNames()) {
        const auto& bytes = scan->previewImages[std::stoi(edge)];
        std::string hex;
        for (const std::uint8_t byte : bytes) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        EXPECT_EQ(hex, previews[edge].asString()) << "preview " << edge;
    }

    for (const auto& [axis, name] : {std::pair{0, "x"}, std::pair{1, "y"}}) {
        const SweepList& sweeps = scan->GetSweeps(axis);
        ASSERT_EQ(sweeps.size(), expected[name].size()) << name;
        for (Json::ArrayIndex i = 0; i < expected[name].size(); ++i)
            ExpectSweep(sweeps[i], expected[name][i], axis, std::string(name) + std::to_string(i + 1));
    }
}

std::vector<std::string> FixtureFiles() {
    std::vector<std::string> files;
    for (const Json::Value& entry : ZscanFixtures::Manifest().Fixtures())
        files.push_back(entry["file"].asString());
    return files;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Generated, ZscanFixture, testing::ValuesIn(FixtureFiles()), TestName);

TEST(ZscanReader, HeaderOnlyReadsNoSweeps) {
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("latest_8x8.zscan").string(), true, true);
    EXPECT_EQ(scan.scanKind, HDF::ImageScan8x8);
    EXPECT_TRUE(scan.xSweeps.empty());
    EXPECT_TRUE(scan.ySweeps.empty());
    EXPECT_EQ(scan.previewImages.size(), 3u);
}

// A large file's read moves its message: each B-scan read reports the share
// of the file's B-scans read so far, counted here from the file itself.
TEST(ZscanReader, EachBScanReadReportsTheShareReadSoFar) {
    struct Recorder : Progress::Reporter {
        std::vector<std::pair<std::string, double>> steps;
        void Step(const std::string& step, double fraction) override { steps.emplace_back(step, fraction); }
    };
    for (const char* name : {"latest_8x8.zscan", "quick_long.zscan"}) {
        SCOPED_TRACE(name);
        const std::string path = ZscanFixtures::Path(name).string();
        std::size_t bScans = 0;
        {
            const H5::H5File file(path, H5F_ACC_RDONLY);
            const H5::Group raw = file.openGroup("Measuring/RawData");
            for (const char* axis : {"X", "Y"})
                if (raw.nameExists(axis))
                    bScans += raw.openGroup(axis).getNumObjs() * std::size(TrackKeys);
        }
        ASSERT_GT(bScans, 0u);
        Recorder recorder;
        const Progress::Scope scope(recorder);
        Progress::Report("Reading scan…", 0.0);
        HDF::Scan scan;
        scan.Open(path, true, false);
        ASSERT_EQ(recorder.steps.size(), bScans + 1);
        for (std::size_t i = 0; i <= bScans; ++i) {
            EXPECT_EQ(recorder.steps[i].first, "Reading scan…");
            EXPECT_DOUBLE_EQ(recorder.steps[i].second, static_cast<double>(i) / static_cast<double>(bScans));
        }
    }
}

TEST(ZscanReader, AHeaderReadReportsNothing) {
    struct Counter : Progress::Reporter {
        int steps = 0;
        void Step(const std::string&, double) override { ++steps; }
    } counter;
    const Progress::Scope scope(counter);
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("latest_8x8.zscan").string(), true, true);
    EXPECT_EQ(counter.steps, 0);
}

TEST(ZscanReader, LimitKeepsTheFirstAScans) {
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("quick_long.zscan").string(), true, false);
    const BScan& tx1rx1 = scan.xSweeps[0].channels.at(8);
    ASSERT_EQ(tx1rx1.aScans.size(), 2040u);
    EXPECT_EQ(tx1rx1.aScans[2039][3], SampleValue(0, 1, 8, 3, 2039));
}

} // namespace

namespace {
// The defaults file of the configuration folder; one in the working folder is
// never read.
TEST(ZscanReader, StoredApplicationIsMergedOverTheDefaultsFile) {
    const auto folder = ZscanFixtures::TempFolder("defaults");
    std::filesystem::create_directories(folder / "config" / "TPX");
    std::ofstream(folder / "config" / "TPX" / "DefaultApplicationSettings.cfg")
        << "// defaults shipped with the program\n"
        << R"({"Processing": {"Permittivity": 6.3, "TimeZero": 0}, "Extra": {"On": true}})";
    std::ofstream(folder / "DefaultApplicationSettings.cfg") << R"({"Processing": {"Permittivity": 9}})";
    const KdTest::ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").string().c_str());
    const KdTest::ScopedWorkingFolder working(folder);
    {
        const KdTest::ScopedEnvironment none("XDG_CONFIG_HOME", (folder / "none").string().c_str());
        HDF::Scan scan;
        scan.Open(ZscanFixtures::Path("v1.0.0.1_no_permittivity.zscan").string(), false, true);
        EXPECT_FLOAT_EQ(scan.permittivity, 0.0f);
    }
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("v1.0.0.1_no_permittivity.zscan").string(), false, true);
    EXPECT_FLOAT_EQ(scan.permittivity, 6.3f);
    EXPECT_EQ(scan.userSettings.application["Processing"]["TimeZero"], 0);
    EXPECT_EQ(scan.userSettings.application["Processing"]["Gain"], 12);
    EXPECT_EQ(scan.userSettings.application["Extra"]["On"], true);

    HDF::Scan stored;
    stored.Open(ZscanFixtures::Path("v2.1.0.0.zscan").string(), false, true);
    EXPECT_FLOAT_EQ(stored.permittivity, 5.5f);
    EXPECT_EQ(stored.userSettings.application["Processing"]["TimeZero"], 0);
}

// Sweep states count from version 1.0.3.1 on, except in 1.1.3.0.
TEST(ZscanReader, SweepStatesMarkCorruptSweepsOnlyInVersionsThatKeepThem) {
    struct Case {
        const char* file;
        std::size_t sweep;
        bool corrupt;
    };
    for (const Case& c : {Case{"v1.0.3.1.zscan", 1, true}, Case{"v1.0.3.1.zscan", 0, false},
                          Case{"v1.0.3.0.zscan", 0, false}, Case{"latest_rich.zscan", 1, false}}) {
        HDF::Scan scan;
        scan.Open(ZscanFixtures::Path(c.file).string(), false, false);
        EXPECT_EQ(scan.IsSweepCorrupt(Sweep::X, c.sweep), c.corrupt) << c.file << " X" << c.sweep + 1;
    }
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("v1.1.3.0.zscan").string(), false, false);
    scan.xSweeps[0].dataState = HDF::DataState::sample_overrun;
    EXPECT_FALSE(scan.IsSweepCorrupt(Sweep::X, 0));
    EXPECT_EQ(scan.GetScanName(), "Fixture 1.1.3.0 \xC3\xBC");
}

// One settings text nested far too deep reads as null, like any other text that
// does not parse; the scan and its other settings open as stored.
TEST(ZscanReader, TooDeepSettingsTextReadsAsNull) {
    const auto folder = ZscanFixtures::TempFolder("deep_settings");
    HDF::Scan stored;
    stored.Open(ZscanFixtures::Path("latest_rich.zscan").string(), false, false);
    const std::string camera =
        R"({"Visualization": {"3D": {"Camera": )" + KdTest::NestedArrays(10000) + "}}}";
    const struct {
        const char* dataset;
        std::string text;
        std::function<bool(const HDF::Scan&)> readAsNull;
    } cases[] = {
        {"UserSettings/Application", camera,
         [](const HDF::Scan& scan) {
             return FindJsonMember(scan.userSettings.application, {"Visualization", "3D", "Camera"}).isNull();
         }},
        {"UserSettings/Information", KdTest::NestedArrays(1001),
         [](const HDF::Scan& scan) { return scan.userSettings.information.isNull(); }},
        {"UserSettings/Markers/Drillholes", KdTest::NestedArrays(10000),
         [](const HDF::Scan& scan) { return scan.userSettings.markers.drillholes.items.empty(); }},
        {"UserSettings/Markers/DepthCalibration", KdTest::NestedArrays(10000),
         [](const HDF::Scan& scan) { return scan.userSettings.markers.depthCalibration.isNull(); }},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = folder / "deep.zscan";
        std::filesystem::copy_file(ZscanFixtures::Path("latest_rich.zscan"), path,
                                   std::filesystem::copy_options::overwrite_existing);
        {
            H5::H5File file(path.string(), H5F_ACC_RDWR);
            file.unlink(c.dataset);
            H5::Group root = file.openGroup("/");
            HDF::WriteStringDataSet(root, c.dataset, c.text);
        }
        HDF::Scan scan;
        ASSERT_NO_THROW(scan.Open(path.string(), false, false)) << c.dataset;
        EXPECT_TRUE(c.readAsNull(scan)) << c.dataset;
        EXPECT_TRUE(scan.settingsWritable) << c.dataset;
        EXPECT_EQ(scan.xSweeps.size(), stored.xSweeps.size()) << c.dataset;
        if (std::string(c.dataset) != "UserSettings/Information") {
            EXPECT_EQ(scan.userSettings.information, stored.userSettings.information) << c.dataset;
        }
    }
}

TEST(ZscanReader, DiagnosticsOfASweepAreReadBack) {
    HDF::Scan scan;
    scan.Open(ZscanFixtures::Path("latest_rich.zscan").string(), false, false);
    const DiagnInfo& diagnostics = scan.xSweeps[0].diagnostics;
    EXPECT_EQ(diagnostics.aScanStructSize, 2468u);
    EXPECT_EQ(diagnostics.expectedAScanCount, 13u);
    EXPECT_EQ(diagnostics.postConvRadarSampleCounts, (std::map<std::uint32_t, std::uint32_t>{{0, 13}}));
    ASSERT_EQ(diagnostics.aScanSequences.size(), 1u);
    EXPECT_EQ(diagnostics.aScanSequences[0].fileOffset, 4096u);
    EXPECT_EQ(scan.xSweeps[1].diagnostics, DiagnInfo());
    EXPECT_EQ(scan.xSweeps[1].dataState, HDF::DataState::unknown);
}
} // namespace
