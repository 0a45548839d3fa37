#include "base/scan/Scan.h"

#include "base/scan/FileExceptions.h"
#include "base/scan/ScanVersions.h"
#include "base/scan/em/EMScan7Trk.h"
#include "common/LogWriter.h"
#include "tests/base/scan/ParseJson.h"
#include "tests/support/Capture.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
Sweep SweepWithAScans(std::size_t count, double temperature = std::nan("")) {
    Sweep sweep;
    for (std::size_t a = 0; a < count; ++a)
        sweep.GetBScan(8).AddAScan(4, true);
    sweep.meanDelayTemperature = temperature;
    return sweep;
}

using KdTest::CerrCapture;
using KdTest::RecordingWriter;
using KdTest::TempFolder;
} // namespace

TEST(Scan, DefaultsOfANewDocument) {
    const HDF::Scan scan;
    EXPECT_FLOAT_EQ(scan.permittivity, 6.3f);
    EXPECT_FLOAT_EQ(scan.sampleTime, 50.0f);
    EXPECT_FLOAT_EQ(scan.sampleDistance, 5.0f);
    EXPECT_FLOAT_EQ(scan.trackDistance, 30.0f);
    EXPECT_EQ(scan.scanKind, HDF::ScanKindUnknown);
    EXPECT_EQ(scan.startPoint, HDF::StartPointUnset);
    EXPECT_TRUE(scan.emStartupTestsPassed);
    EXPECT_FALSE(scan.settingsWritable);
    EXPECT_TRUE(scan.MetaData.isNull());
}

TEST(Scan, EveryLiveDocumentIsInTheRegistry) {
    const auto before = HDF::Scan::Instances().size();
    {
        const auto first = std::make_shared<HDF::Scan>();
        const auto second = std::make_shared<HDF::Scan>();
        EXPECT_EQ(HDF::Scan::Instances().size(), before + 2);
        EXPECT_TRUE(HDF::Scan::Instances().contains(first.get()));
    }
    EXPECT_EQ(HDF::Scan::Instances().size(), before);
}

TEST(Scan, SweepAccessRefusesBadAxesAndIndices) {
    HDF::Scan scan;
    scan.xSweeps.Add(SweepWithAScans(3));
    EXPECT_EQ(&scan.GetSweeps(Sweep::Y), &scan.ySweeps);
    EXPECT_EQ(scan.GetSweep(Sweep::X, 0).GetAScanCount(), 3u);
    struct Case {
        const char* behaviour;
        int axis;
        std::size_t index;
        const char* error;
    } cases[] = {
        {"index equal to the sweep count", Sweep::X, 1, "Sweep index out of range"},
        {"empty Y list", Sweep::Y, 0, "Sweep index out of range"},
        {"axis 2", 2, 0, "Invalid value for enum Sweep::Axis"},
        {"negative axis", -1, 0, "Invalid value for enum Sweep::Axis"},
    };
    for (const auto& c : cases) {
        try {
            scan.GetSweep(c.axis, c.index);
            ADD_FAILURE() << c.behaviour;
        } catch (const InvalidParameterException& e) {
            EXPECT_STREQ(e.what(), c.error) << c.behaviour;
        }
    }
    EXPECT_THROW(scan.GetSweeps(2), InvalidParameterException);
}

TEST(Scan, SweepMetaDataEntries) {
    HDF::Scan scan;
    scan.MetaData = ParseJson(R"({"RawData": {"Y": {"12": {"ScanDirection": "Right-Left"}}}})");
    const HDF::Scan& readOnly = scan;
    EXPECT_EQ(readOnly.GetSweepMetaData(Sweep::Y, 11)["ScanDirection"].asString(), "Right-Left");
    EXPECT_TRUE(readOnly.GetSweepMetaData(Sweep::X, 0).isNull());
    EXPECT_FALSE(scan.MetaData["RawData"].isMember("X"));

    scan.GetSweepMetaData(5, 2)["Duration"] = 3;
    EXPECT_EQ(scan.MetaData["RawData"]["#5"]["3"]["Duration"].asInt(), 3);
    scan.GetSweepMetaData(Sweep::X, 0);
    EXPECT_TRUE(scan.MetaData["RawData"]["X"].isMember("1"));
}

TEST(Scan, MeasuringSubTypeFromSweepCounts) {
    struct Case {
        const char* behaviour;
        std::size_t x, y;
        HDF::ScanKind before, after;
        const char* subType;
        const char* measurementType;
    } cases[] = {
        {"one X sweep is a quick scan", 1, 0, HDF::ScanKindUnknown, HDF::QuickScan, "QuickScanRecording",
         "QuickScanRecording"},
        {"4 and 4", 4, 4, HDF::ScanKindUnknown, HDF::ImageScan4x4, "ImageScan4x4", "ImageScan"},
        {"8 and 8", 8, 8, HDF::ScanKindUnknown, HDF::ImageScan8x8, "ImageScan8x8", "ImageScan"},
        {"4 and 3 stays unknown", 4, 3, HDF::ScanKindUnknown, HDF::ScanKindUnknown, "Unknown", "ImageScan"},
        {"a known kind is kept", 1, 0, HDF::ImageScan8x8, HDF::ImageScan8x8, "ImageScan8x8", "ImageScan"},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        scan.xSweeps.Resize(c.x);
        scan.ySweeps.Resize(c.y);
        scan.scanKind = c.before;
        scan.MetaData = Json::objectValue;
        scan.UpdateMeasuringSubType();
        EXPECT_EQ(scan.scanKind, c.after) << c.behaviour;
        EXPECT_EQ(scan.MetaData["Attributes"]["MeasuringSubType"].asString(), c.subType) << c.behaviour;
        EXPECT_EQ(scan.MetaData["MeasurementType"]["Value"].asString(), c.measurementType) << c.behaviour;
    }
}

TEST(Scan, MeasuringSubTypeLeavesNullMetaData) {
    HDF::Scan scan;
    scan.xSweeps.Resize(1);
    scan.UpdateMeasuringSubType();
    EXPECT_EQ(scan.scanKind, HDF::QuickScan);
    EXPECT_TRUE(scan.MetaData.isNull());
}

TEST(Scan, StartPointFromDirectionTexts) {
    struct Case {
        const char* behaviour;
        HDF::ScanKind kind;
        const char* properties;
        HDF::StartPoint expected;
    } cases[] = {
        {"scan direction stands in for a missing start direction", HDF::QuickScan,
         R"({"ScanDirection": "Right-Left"})", HDF::RightLeft},
        {"start direction wins", HDF::QuickScan,
         R"({"ScanDirection": "Right-Left", "StartDirection": "Top-Down"})", HDF::TopDown},
        {"Top-Bottom", HDF::QuickScan, R"({"StartDirection": "Top-Bottom"})", HDF::TopDown},
        {"Bottom-Top", HDF::QuickScan, R"({"StartDirection": "Bottom-Top"})", HDF::BottomUp},
        {"Bottom-Up", HDF::QuickScan, R"({"StartDirection": "Bottom-Up"})", HDF::BottomUp},
        {"texts compare exactly", HDF::QuickScan, R"({"StartDirection": "right-left"})", HDF::LeftRight},
        {"a quick scan without texts runs left to right", HDF::QuickScan, "{}", HDF::LeftRight},
        {"Top-Right", HDF::ImageScan4x4, R"({"StartPoint": "Top-Right"})", HDF::TopRight},
        {"BottomRight", HDF::ImageScan8x8, R"({"StartPoint": "BottomRight"})", HDF::BottomRight},
        {"Bottom-Left", HDF::ImageScan8x8, R"({"StartPoint": "Bottom-Left"})", HDF::BottomLeft},
        {"a number is no text", HDF::ImageScan4x4, R"({"StartPoint": 7})", HDF::TopLeft},
        {"an image scan without a text starts top left", HDF::ImageScan4x4, "{}", HDF::TopLeft},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        scan.scanKind = c.kind;
        scan.MetaData["RawData"]["Properties"] = ParseJson(c.properties);
        scan.UpdateStartPoint();
        EXPECT_EQ(scan.startPoint, c.expected) << c.behaviour;
    }
}

TEST(Scan, StartPointKeepsWhatIsSetAndCopiesTheScanDirection) {
    HDF::Scan quick;
    quick.xSweeps.Resize(1);
    quick.MetaData["RawData"]["Properties"]["ScanDirection"] = "Right-Left";
    quick.UpdateStartPoint();
    EXPECT_EQ(quick.scanKind, HDF::QuickScan);
    EXPECT_EQ(quick.MetaData["RawData"]["Properties"]["StartDirection"].asString(), "Right-Left");

    HDF::Scan set;
    set.scanKind = HDF::QuickScan;
    set.startPoint = HDF::BottomUp;
    set.MetaData["RawData"]["Properties"]["StartDirection"] = "Left-Right";
    set.UpdateStartPoint();
    EXPECT_EQ(set.startPoint, HDF::BottomUp);

    HDF::Scan unknown;
    unknown.xSweeps.Resize(2);
    unknown.UpdateStartPoint();
    EXPECT_EQ(unknown.startPoint, HDF::StartPointUnset);
}

TEST(Scan, SweepMetaDataGetsTemplateAndDirection) {
    HDF::Scan scan;
    scan.xSweeps.Add(SweepWithAScans(2));
    scan.xSweeps.Add(Sweep());
    scan.ySweeps.Add(SweepWithAScans(2));
    scan.ySweeps[0].reversed = true;
    scan.ySweeps.Add(SweepWithAScans(1));
    scan.MetaData =
        ParseJson(R"({"RawData": {"Y": {"2": {"ScanDirection": "Right-Left", "DataState": "ok"}}}})");
    scan.UpdateSweepMetaData();

    const Json::Value expectedTemplate = ParseJson(
        R"({"ScanDirection": "Left-Right", "StartTime": "", "Duration": 0,
            "Attributes": {"DurationUnit": "", "TempUnit": ""}})");
    const Json::Value& rawData = scan.MetaData["RawData"];
    EXPECT_EQ(rawData["X"]["1"], expectedTemplate);
    EXPECT_FALSE(rawData["X"].isMember("2"));
    Json::Value reversedEntry = expectedTemplate;
    reversedEntry["ScanDirection"] = "Right-Left";
    EXPECT_EQ(rawData["Y"]["1"], reversedEntry);
    EXPECT_EQ(rawData["Y"]["2"], ParseJson(R"({"ScanDirection": "Left-Right", "DataState": "ok"})"));
}

TEST(Scan, MeanDelayTemperatureOfBothAxes) {
    struct Case {
        const char* behaviour;
        std::vector<double> x, y;
        double mean;
    } cases[] = {
        {"both axes are averaged", {20.0, 22.0}, {30.0}, 25.5},
        {"only X", {20.0, 22.0}, {}, 21.0},
        {"only Y", {}, {18.0}, 18.0},
        {"no sweeps at all", {}, {}, std::nan("")},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        for (const double t : c.x)
            scan.xSweeps.Add(SweepWithAScans(1, t));
        for (const double t : c.y)
            scan.ySweeps.Add(SweepWithAScans(1, t));
        EXPECT_THAT(scan.GetMeanDelayTemperature(), ::testing::NanSensitiveDoubleEq(c.mean)) << c.behaviour;
    }
}

TEST(Scan, OpenRefusesFilesItCannotRead) {
    TempFolder folder;
    struct Case {
        const char* behaviour;
        std::string path;
        std::string error;
    } cases[] = {
        {"unknown leading text", folder.Write("a.zscan", std::string("Talvo\0x", 7)), "Unknown file type"},
        {"no NUL at all", folder.Write("b.txt", "plain text"), "Unknown file type"},
        {"empty file", folder.Write("c.zscan", ""),
         "Cannot read \"" + folder.Path("c.zscan").string() + "\": the file is empty"},
        {"missing file", folder.Path("missing.zscan").string(),
         "Cannot open \"" + folder.Path("missing.zscan").string() + "\": No such file or directory"},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        try {
            scan.Open(c.path, true, false);
            ADD_FAILURE() << c.behaviour;
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.error) << c.behaviour;
        }
        EXPECT_EQ(scan.GetFileName(), c.path) << c.behaviour;
    }
}

TEST(Scan, OpenChoosesTheReaderByTheLeadingText) {
    TempFolder folder;
    HDF::Scan zscan;
    EXPECT_THROW(
        zscan.Open(folder.Write("a.zscan", std::string("Talvo Measuring and more\0", 25)), true, false),
        InvalidHdfFileException);
    HDF::Scan raw;
    // A raw-file header whose format mark "11" the raw reader refuses.
    const std::string rawHeader("ZEMF\0\0\x31\x31\x40\0\0\0", 12);
    EXPECT_THROW(raw.Open(folder.Write("b.zm", rawHeader), true, false), InvalidScannerFileException);
}

TEST(Scan, OpenRefusesWhatIsNotARegularFile) {
    // A pipe without a writer would hold a blocking open for good, one whose
    // writer keeps it open a read up to its end; a device reads without end
    // and a folder has no bytes. Each is refused before it is read.
    TempFolder folder;
    const auto waiting = folder.Path("waiting.zscan").string();
    const auto endless = folder.Path("endless.zm").string();
    ASSERT_EQ(mkfifo(waiting.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(endless.c_str(), 0600), 0);
    std::promise<void> refused;
    std::thread writer([&] {
        const int fd = ::open(endless.c_str(), O_WRONLY);
        const std::string block(600, 'A');
        EXPECT_EQ(::write(fd, block.data(), block.size()), 600);
        refused.get_future().wait();
        ::close(fd);
    });
    // The writer's open waits for a reader: the pipe is opened once here, so
    // that the case below meets a pipe that holds bytes.
    const int reader = ::open(endless.c_str(), O_RDONLY);
    std::filesystem::create_directory(folder.Path("folder.zscan"));
    for (const std::string& path :
         {waiting, endless, folder.Path("folder.zscan").string(), std::string("/dev/zero")}) {
        HDF::Scan scan;
        try {
            scan.Open(path, true, false);
            ADD_FAILURE() << path << " was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), "\"" + path + "\" is not a regular file");
        }
    }
    refused.set_value();
    writer.join();
    ::close(reader);
}

TEST(Scan, OpenLogsEachFailureOnce) {
    TempFolder folder;
    const auto writer = std::make_shared<RecordingWriter>();
    const auto previous = Log::SetWriter(writer, false);
    HDF::Scan scan;
    EXPECT_THROW(scan.Open(folder.Write("a.bin", "data"), false, true), Exception);
    Log::ResetWriter();
    if (previous)
        Log::SetWriter(previous, false);
    ASSERT_EQ(writer->records.size(), 1u);
    EXPECT_EQ(writer->records[0].level, Log::Level(Log::error));
    EXPECT_EQ(writer->records[0].tag, "Exception");
    EXPECT_EQ(writer->records[0].text, "Unknown file type");
}

TEST(Scan, PreparingImageScansGivesEveryChannelTheFixedSweepLength) {
    // The document model pads to 840 / d and truncates to (2 * 120 + 600) / d
    // A-scans for a 4x4 scan, d being the sample distance in mm.
    struct Case {
        const char* behaviour;
        std::size_t sampleDistance;
        std::size_t aScans;
    } cases[] = {{"5 mm", 5, 168}, {"6 mm", 6, 140}};
    for (const auto& c : cases) {
        HDF::Scan scan;
        for (const std::size_t count : {120, 200}) {
            Sweep sweep;
            for (const int key : {8, 5, 4, 3, 0})
                for (std::size_t a = 0; a < count; ++a)
                    sweep.GetBScan(key).AddAScan(4, true);
            sweep.control.AddAScan(4, true);
            scan.xSweeps.Add(sweep);
            scan.ySweeps.Add(sweep);
        }
        scan.AlignChannels();
        scan.PadAScans(scan.GetMaxAScanCount());
        scan.PadAScans(840 / c.sampleDistance);
        scan.TruncateAScans((2 * 120 + 600) / c.sampleDistance);
        for (const SweepList* list : {&scan.xSweeps, &scan.ySweeps})
            for (const Sweep& sweep : *list) {
                for (const auto& [key, bScan] : sweep.channels)
                    EXPECT_EQ(bScan.GetAScanCount(), c.aScans) << c.behaviour << " key " << key;
                EXPECT_EQ(sweep.control.GetAScanCount(), 1u) << c.behaviour;
            }
    }
}

TEST(Scan, MaxAScanCountOverBothLists) {
    HDF::Scan scan;
    for (const std::size_t count : {120, 130}) {
        Sweep sweep;
        for (std::size_t a = 0; a < count; ++a)
            sweep.GetBScan(0).AddAScan(1, true);
        scan.xSweeps.Add(sweep);
    }
    EXPECT_EQ(scan.GetMaxAScanCount(), 130u);
    Sweep longer;
    for (std::size_t a = 0; a < 140; ++a)
        longer.GetBScan(0).AddAScan(1, true);
    scan.ySweeps.Add(longer);
    EXPECT_EQ(scan.GetMaxAScanCount(), 140u);
}

TEST(Scan, CorruptSweepsNeedAVersionThatRecordsStates) {
    struct Case {
        const char* behaviour;
        const char* version;
        std::int32_t state;
        bool corrupt;
    } cases[] = {
        {"sample overrun from 1.0.3.1 on", "1.0.3.1", 2, true},
        {"sequence overrun", "2.1.0.0", 3, true},
        {"an unregistered state", "2.0.0.0", -1, true},
        {"unknown is not corrupt", "2.1.0.0", 0, false},
        {"empty is not corrupt", "2.1.0.0", 1, false},
        {"ok is not corrupt", "2.1.0.0", 4, false},
        {"1.1.3.0 never reports a corrupt sweep", "1.1.3.0", 2, false},
        {"older versions do not record states", "1.0.3.0", 2, false},
        {"no .zscan version at all", "", 3, false},
        {"a raw-file version is no .zscan version", "0.2.0.3", 3, false},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        scan.versionText = c.version;
        scan.xSweeps.Resize(1);
        scan.xSweeps[0].dataState = static_cast<HDF::DataState>(c.state);
        EXPECT_EQ(scan.IsSweepCorrupt(Sweep::X, 0), c.corrupt) << c.behaviour;
    }
    HDF::Scan scan;
    EXPECT_THROW(scan.IsSweepCorrupt(Sweep::Y, 0), InvalidParameterException);
}

TEST(Scan, ScanNameFromTheInformationSettings) {
    HDF::Scan scan;
    EXPECT_EQ(scan.GetScanName(), "");
    scan.userSettings.information = ParseJson(R"({"ScanName": "Wall 3 \u00e4"})");
    EXPECT_EQ(scan.GetScanName(), "Wall 3 \xc3\xa4");
    scan.userSettings.information = ParseJson(R"({"ScanName": null})");
    EXPECT_EQ(scan.GetScanName(), "");
    scan.userSettings.information = ParseJson(R"({"ScanName": 12})");
    EXPECT_THROW(scan.GetScanName(), Json::LogicError);
}

TEST(Scan, EnumTablesAreRegisteredOnceByTheFirstDocument) {
    const HDF::Scan first;
    EXPECT_EQ(Enum<HDF::DataState>::FromString("sample_overrun").ToInt(), 2);
    EXPECT_EQ(Enum<ScanFileVersion>::FromString("1.1.3.0").ToInt(), 16843520);
    EXPECT_EQ(Log::Level::FromString("error").ToInt(), 4);
    CerrCapture capture;
    HDF::RegisterEnums();
    const HDF::Scan second;
    EXPECT_EQ(capture.Text(), "");
}

TEST(Scan, EMDataNeedsPassesAPassedSensorAndRecentSoftware) {
    const auto withPass = [] {
        auto em = std::make_shared<Sensing::EMScan7Trk>();
        Sensing::EMPassMap passes;
        passes[{1, 0}].samples.resize(3);
        em->SetPasses(std::move(passes));
        return em;
    };
    struct Case {
        const char* behaviour;
        const char* applicationSW; // JSON
        bool emScan;
        bool passes;
        bool startupPassed;
        bool hasEMData;
    } cases[] = {
        {"any two characters then 2.9.10", R"("V 2.9.10")", true, true, true, true},
        {"a later version", R"("xy3.0.0")", true, true, true, true},
        {"2.9.9 is too old", R"("V 2.9.9")", true, true, true, false},
        {"fewer than three numbers", R"("V 2.9")", true, true, true, false},
        {"a number is no version text", "291", true, true, true, false},
        {"no version at all", "null", true, true, true, false},
        {"no EM scan, as when opened header-only", R"("V 2.9.10")", false, false, true, false},
        {"an EM scan without passes", R"("V 2.9.10")", true, false, true, false},
        {"a failed start-up test", R"("V 2.9.10")", true, true, false, false},
    };
    for (const auto& c : cases) {
        HDF::Scan scan;
        scan.MetaData["MeasurementSource"]["Attributes"]["VersionNumbers"]["ApplicationSW"] =
            ParseJson(c.applicationSW);
        if (c.emScan)
            scan.emScan = c.passes ? withPass() : std::make_shared<Sensing::EMScan7Trk>();
        scan.emStartupTestsPassed = c.startupPassed;
        EXPECT_EQ(scan.HasEMData(), c.hasEMData) << c.behaviour;
    }
}
