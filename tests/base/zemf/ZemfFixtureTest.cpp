/*
 * Opens raw files with HDF::Scan and compares the result with a manifest that lists, for each
 * file, either the expected values or the expected error. For a readable file the check goes down
 * in levels, from the scan to its sweeps and then to single samples. Counts, states and
 * temperatures come from the manifest, while samples and EM records are recomputed from formulas,
 * so a value read from the wrong sweep, channel or record shows up. Further tests cover checksums,
 * header-only opening and the report written in debug mode, which needs the global debug flag and
 * log writer switched and put back.
 */
#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "common/LogWriter.h"
#include "common/OptionMap.h"
#include "tests/base/FixtureManifest.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

// Every generated raw file opens into the values its generator wrote, or fails
// with the exception the manifest names.
namespace {
const std::filesystem::path Fixtures = KdTest::BuildPath(ZEMF_FIXTURES);
// The key is (3 - TX) * 3 + (3 - RX): TX1RX2 gives 2 * 3 + 1 = 7. The same number goes into the
// sample formula as the channel.
const std::map<std::string, int> ChannelKeys = {{"TX3RX3", 0}, {"TX3RX2", 1}, {"TX3RX1", 2},
                                                {"TX2RX3", 3}, {"TX2RX2", 4}, {"TX2RX1", 5},
                                                {"TX1RX3", 6}, {"TX1RX2", 7}, {"TX1RX1", 8}};
// Follows the last antenna key, 8, so control samples get values of their own in the formula,
// whose factor of 10 leaves room for channels 0 to 9.
constexpr int ControlChannel = 9;

// The manifest is loaded on the first call and then shared by the tests, so references to its
// entries stay valid throughout.
const FixtureManifest& Manifest() {
    static const FixtureManifest manifest(Fixtures);
    return manifest;
}

// The generator's sample: record r of the sweep holds A-scan r - 1.
std::int16_t SampleValue(int axis, int sweep, int channel, std::size_t sample, std::size_t record) {
    // Axis is 0 or 1, while sweep and record count from 1. For axis 1, sweep 8, channel 9, sample
    // 0, record 1 the sum is (15 * 10 + 9) * 331 + 3 = 52632.
    const std::int64_t value = ((axis * 8 + sweep - 1) * 10 + channel) * 331 +
                               static_cast<std::int64_t>(sample) * 17 + static_cast<std::int64_t>(record) * 3;
    // Values above 32767 wrap into the negative range, as in a 16-bit sample: 52632 becomes 52632
    // - 65536 = -12904.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value % 65536));
}

// A cast to a base class succeeds as well, so narrower classes must be asked for before broader
// ones; otherwise a version error would be reported under a more general name. What matches none
// of them falls through to std::exception.
std::string ExceptionClass(const std::exception& error) {
    if (dynamic_cast<const InvalidScannerFileVersionException*>(&error))
        return "InvalidScannerFileVersionException";
    if (dynamic_cast<const InvalidScannerFileException*>(&error))
        return "InvalidScannerFileException";
    if (dynamic_cast<const Exception*>(&error))
        return "Exception";
    if (dynamic_cast<const std::runtime_error*>(&error))
        return "runtime_error";
    return "std::exception";
}

// A-scans are indexed from 0 but records from 1, hence a + 1. The assertion leaves this function
// at the first wrong sample, which keeps a shifted sweep from printing thousands of failures.
void ExpectSamples(const BScan& bscan, int axis, int number, int channel, std::size_t samples) {
    for (std::size_t a = 0; a < bscan.aScans.size(); ++a)
        for (std::size_t s = 0; s < samples; ++s)
            ASSERT_EQ(bscan.aScans[a][s], SampleValue(axis, number, channel, s, a + 1))
                << "channel " << channel << " sample " << s << " A-scan " << a;
}

void ExpectSweep(const HDF::Scan& scan, const Sweep& sweep, const Json::Value& expected,
                 const Json::Value& entry) {
    const int axis = expected["axis"].asInt();
    const int number = expected["number"].asInt();
    SCOPED_TRACE((axis == 0 ? "X" : "Y") + std::to_string(number));
    // A placeholder stands in with one all-zero A-scan of 200 samples per channel and a valid
    // count of 0, and its metadata has no data state. It has nothing else to compare, so the
    // function returns here.
    if (expected["placeholder"].asBool()) {
        ASSERT_EQ(sweep.channels.size(), entry["channels"].size());
        for (const auto& [key, bscan] : sweep.channels) {
            EXPECT_EQ(bscan.validAScanCount, 0);
            EXPECT_EQ(bscan.aScans, std::deque<AScan>(1, AScan(200, 0)));
        }
        EXPECT_TRUE(scan.GetSweepMetaData(axis, number - 1)["HDF::DataState"].isNull());
        return;
    }
    const std::size_t aScans = expected["aScans"].asUInt();
    // A sweep without A-scans has no channel entries at all, rather than empty ones. The checks
    // below still run and then expect zero control A-scans and temperatures.
    if (aScans == 0) {
        EXPECT_TRUE(sweep.channels.empty());
    } else {
        ASSERT_EQ(sweep.channels.size(), entry["channels"].size());
        for (const Json::Value& name : entry["channels"]) {
            const int key = ChannelKeys.at(name.asString());
            const BScan& bscan = sweep.channels.at(key);
            ASSERT_EQ(bscan.aScans.size(), aScans) << name.asString();
            EXPECT_EQ(bscan.validAScanCount, static_cast<int>(aScans));
            ExpectSamples(bscan, axis, number, key, 200);
        }
    }
    // Control data and temperatures have one entry per A-scan; asserting the sizes first keeps the
    // indexing below in range.
    ASSERT_EQ(sweep.control.aScans.size(), aScans);
    ExpectSamples(sweep.control, axis, number, ControlChannel, 20);
    ASSERT_EQ(sweep.temperatures.size(), aScans);
    for (std::size_t a = 0; a < aScans; ++a) {
        const Json::Value& temperature = expected["temperatures"][static_cast<Json::ArrayIndex>(a)];
        // A null in the manifest stands for NaN, which needs isnan because NaN compares unequal
        // even to itself.
        if (temperature.isNull())
            EXPECT_TRUE(std::isnan(sweep.temperatures[a].Temp_Delay)) << a;
        else
            EXPECT_EQ(sweep.temperatures[a].Temp_Delay, temperature.asFloat()) << a;
    }
    if (expected["meanDelayTemperature"].isNull())
        EXPECT_TRUE(std::isnan(sweep.meanDelayTemperature));
    else
        EXPECT_NEAR(sweep.meanDelayTemperature, expected["meanDelayTemperature"].asDouble(), 1e-9);
    // The number of EM records has its own manifest value and is not taken from the A-scan count.
    ASSERT_EQ(sweep.emRecords.size(), expected["emRecords"].asUInt());
    for (std::size_t a = 0; a < sweep.emRecords.size(); ++a) {
        // Steps of 20 keep the fields of neighbouring records apart, since the largest offset used
        // is 19. For axis 1, sweep 2, first record the base is (10 * 1000 + 1) * 20 = 200020, so
        // S1_X_re is -200020 and T_Z3X4 is 200020 + 19 - 150000 = 50039.
        const std::int64_t base = ((axis * 8 + number) * 1000 + static_cast<std::int64_t>(a) + 1) * 20;
        EXPECT_EQ(sweep.emRecords[a].Status, 0x5A000000u + a + 1);
        EXPECT_EQ(sweep.emRecords[a].S1_X_re, -base);
        EXPECT_EQ(sweep.emRecords[a].T_Z3X4, base + 19 - 150000);
    }
    EXPECT_EQ(Enum<HDF::DataState>::ToString(sweep.dataState), expected["dataState"].asString());
    EXPECT_EQ(sweep.reversed, expected["reversed"].asBool());
    EXPECT_EQ(sweep.diagnostics.expectedAScanCount, expected["expectedAScanCount"].asUInt());
    // The counts are gathered into vectors so that one comparison covers number, order and values,
    // and a failure prints both lists.
    std::vector<std::uint32_t> sequenceCounts;
    for (const AScanSequence& sequence : sweep.diagnostics.aScanSequences)
        sequenceCounts.push_back(sequence.aScanCount);
    std::vector<std::uint32_t> expectedCounts;
    for (const Json::Value& count : expected["sequences"])
        expectedCounts.push_back(count.asUInt());
    EXPECT_EQ(sequenceCounts, expectedCounts);
    // Sweep numbers start at 1 and metadata entries at 0, so Y4 is entry 3 of axis 1.
    const Json::Value& metaEntry = scan.GetSweepMetaData(axis, number - 1);
    EXPECT_EQ(metaEntry["HDF::DataState"].asString(), expected["dataState"].asString());
    EXPECT_EQ(metaEntry["DiagnInfo"]["aScanStructSize"].asUInt(), sweep.diagnostics.aScanStructSize);
}

void ExpectScan(const HDF::Scan& scan, const Json::Value& entry) {
    EXPECT_EQ(scan.scanKind, entry["kind"].asInt());
    EXPECT_EQ(scan.sampleTime, entry["sampleTime"].asFloat());
    EXPECT_EQ(scan.sampleDistance, entry["sampleDistance"].asFloat());
    EXPECT_EQ(scan.trackDistance, entry["trackDistance"].asFloat());
    EXPECT_EQ(scan.permittivity, entry["permittivity"].asFloat());
    // What a converted file reads back as its sample time.
    EXPECT_EQ(scan.MetaData["RawData"]["Attributes"]["SampleTimeActual"].asFloat(),
              entry["sampleTime"].asFloat());
    EXPECT_EQ(scan.MetaData["MeasurementSource"]["Attributes"]["VersionNumbers"]["ZM_FileVersion"].asString(),
              entry["version"].asString());
    EXPECT_EQ(scan.Calibration, entry["calibration"]);
    EXPECT_EQ(scan.productionData.size(), entry["productionDataBytes"].asUInt());
    // Only the size of each image is compared, per edge. Comparing whole maps also catches a
    // missing or an extra preview.
    std::map<int, std::size_t> previews;
    for (const auto& [edge, bytes] : scan.previewImages)
        previews[edge] = bytes.size();
    std::map<int, std::size_t> expectedPreviews;
    // JSON member names are text, so the edge is turned back into a number to match the scan's
    // keys.
    for (const std::string& edge : entry["previews"].getMemberNames())
        expectedPreviews[std::stoi(edge)] = entry["previews"][edge].asUInt();
    EXPECT_EQ(previews, expectedPreviews);

    const Json::Value& em = entry["emProc"];
    EXPECT_EQ(scan.emViewSettings.em.proc.data.ToString(scan.emViewSettings.em.proc.data),
              em["data"].asString());
    EXPECT_FLOAT_EQ(scan.emViewSettings.em.proc.contrast, em["contrast"].asFloat());
    EXPECT_EQ(scan.emViewSettings.em.visu.visible, em["visible"].asBool());

    std::vector<double> distances;
    for (const DistanceItem& item : scan.userSettings.markers.distances.items)
        distances.push_back(item.GetValue());
    std::vector<double> expectedDistances;
    for (const Json::Value& value : entry["distances"]) {
        const double v = value.asDouble();
        // In a migrated file the sign of a distance follows the start point, whatever sign the
        // manifest gives: 2.5 is expected as -2.5 for RightLeft or BottomUp and as 2.5 otherwise.
        // Without migration the value stays as it is.
        const bool negative = scan.startPoint == HDF::RightLeft || scan.startPoint == HDF::BottomUp;
        expectedDistances.push_back(!entry["migrated"].asBool() ? v : negative ? -std::abs(v) : std::abs(v));
    }
    EXPECT_EQ(distances, expectedDistances);
    // TimeZero must be present in files that were not migrated and absent from migrated ones.
    EXPECT_EQ(scan.userSettings.application["Processing"].isMember("TimeZero"), !entry["migrated"].asBool());

    for (const auto& [axis, name] : {std::pair{Sweep::X, "X"}, std::pair{Sweep::Y, "Y"}}) {
        const Json::Value& expected = entry["sweeps"][name];
        const SweepList& sweeps = scan.GetSweeps(axis);
        // An equal count is required before sweeps are paired by index; a mismatch ends the
        // comparison of this scan.
        ASSERT_EQ(sweeps.size(), expected.size()) << name;
        for (Json::ArrayIndex i = 0; i < expected.size(); ++i)
            ExpectSweep(scan, sweeps[i], expected[i], entry);
    }
}

TEST(ZemfFixtures, EveryFileReadsAsGeneratedOrFailsAsDesigned) {
    // Guards against an empty or shortened manifest, with which the loop would pass having checked
    // little or nothing.
    ASSERT_GT(Manifest().Fixtures().size(), 40u);
    for (const Json::Value& entry : Manifest().Fixtures()) {
        const std::string file = entry["file"].asString();
        SCOPED_TRACE(file);
        HDF::Scan scan;
        if (entry.isMember("error")) {
            try {
                scan.Open((Fixtures / file).string(), false, false);
                ADD_FAILURE() << "opened";
            } catch (const std::exception& error) {
                EXPECT_EQ(ExceptionClass(error), entry["error"]["class"].asString());
                EXPECT_STRNE(error.what(), "") << "refused without a reason";
                // The exact message is compared only where the manifest gives one; the class and a
                // non-empty text are required of each refused file.
                if (entry["error"]["message"].isString()) {
                    EXPECT_EQ(error.what(), entry["error"]["message"].asString());
                }
            }
            continue;
        }
        // The limit flag comes from the manifest, because it can differ from file to file. If
        // opening throws, the test ends here, since there is no scan to compare.
        ASSERT_NO_THROW(scan.Open((Fixtures / file).string(), entry["limit"].asBool(), false));
        ExpectScan(scan, entry);
    }
}

TEST(ZemfFixtures, ChecksumsAreKeptAsStoredAndCalculated) {
    struct Case {
        const char* file;
        bool descriptionSummed;
        bool dataSummed;
    };
    // Equal sums alone would not show whether anything was summed, as 0 equals 0. The flags
    // therefore state for each file which of the two sums must be non-zero.
    for (const Case& c : {Case{"v0.2.0.3_4x4.zm", true, true}, Case{"zero_checksum_idsc.zm", false, true},
                          Case{"zero_checksum_data.zm", true, false}}) {
        SCOPED_TRACE(c.file);
        HDF::Scan scan;
        scan.Open((Fixtures / c.file).string(), false, false);
        EXPECT_EQ(scan.descriptionChecksumInFile, scan.descriptionChecksumCalculated);
        EXPECT_EQ(scan.descriptionChecksumCalculated != 0, c.descriptionSummed);
        EXPECT_EQ(scan.dataChecksumInFile, scan.dataChecksumCalculated);
        EXPECT_EQ(scan.dataChecksumCalculated != 0, c.dataSummed);
    }
}

TEST(ZemfFixtures, HeaderOnlyReadsNeitherPayloadSumNorSweeps) {
    const Json::Value& entry = Manifest().Entry("v0.2.0.3_8x8.zm");
    HDF::Scan scan;
    scan.Open((Fixtures / "v0.2.0.3_8x8.zm").string(), false, true);
    EXPECT_EQ(scan.scanKind, HDF::ImageScan8x8);
    EXPECT_TRUE(scan.xSweeps.empty());
    EXPECT_TRUE(scan.ySweeps.empty());
    // The stored sum is known from the header part, while a calculated sum of 0 shows that the
    // payload was never added up.
    EXPECT_NE(scan.dataChecksumInFile, 0u);
    EXPECT_EQ(scan.dataChecksumCalculated, 0u);
    EXPECT_EQ(scan.Calibration, entry["calibration"]);
    EXPECT_EQ(scan.previewImages.size(), 2u);
    EXPECT_EQ(scan.sampleTime, entry["sampleTime"].asFloat());
}

TEST(ZemfFixtures, HeaderOnlyIgnoresADamagedPayload) {
    // The payload checksum is not compared when the payload is not read.
    HDF::Scan scan;
    EXPECT_NO_THROW(scan.Open((Fixtures / "bad_checksum_data.zm").string(), false, true));
    // Shows that the header was really read and that the call did not merely return early.
    EXPECT_EQ(scan.scanKind, HDF::ImageScan4x4);
}

} // namespace

namespace {
// Keeps each message in memory, in the order of writing, so a test can search the log afterwards.
class RecordCollector : public Log::Writer {
public:
    void Clear() override { records.clear(); }
    bool IsReady() const override { return true; }
    std::vector<Log::Msg> records;

protected:
    void Write(const Log::Msg& msg) override { records.push_back(msg); }
};

// Debug mode and a collecting log writer for one test.
class DebugMode : public ::testing::Test {
protected:
    void SetUp() override {
        OptionMap::SetDebug(true);
        // The writer in use before is kept, because the log is global and later tests must get it
        // back.
        previous_ = Log::SetWriter(collector_, false);
    }
    void TearDown() override {
        OptionMap::SetDebug(false);
        // With no earlier writer to put back, the log is reset, so the collector does not stay
        // installed after its test.
        if (previous_)
            Log::SetWriter(previous_, false);
        else
            Log::ResetWriter();
    }
    // Joins the texts of the reader's own messages, one per line, and leaves out those logged
    // under other tags.
    std::string ReaderText() const {
        std::string text;
        for (const Log::Msg& msg : collector_->records)
            if (msg.tag == "ZEMF reader")
                text += msg.text + "\n";
        return text;
    }

    std::shared_ptr<RecordCollector> collector_ = std::make_shared<RecordCollector>();
    std::shared_ptr<Log::Writer> previous_;
};

TEST_F(DebugMode, ReportsTheFileAndChecksImageSweepStructure) {
    HDF::Scan scan;
    scan.Open((Fixtures / "v0.2.0.3_4x4.zm").string(), false, false);
    // The text is taken before the second file is opened, so it holds the report of the first file
    // alone.
    const std::string text = ReaderText();
    // Each entry is searched for as a substring. That is why the last one can stop before the
    // checksum value, and why the order of the lines is not tested.
    for (const char* line :
         {"******************** zm Scan (ZEMF v.0.2.0.3) ********************",
          "Recording timestamp\t:\t2026-12-01 08:15", "AScanStructSize : 2468", "struct check : PASSED",
          "********** Sweep Y4 **********", "DataState     : ok", "    calculated : "})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    HDF::Scan mismatched;
    try {
        mismatched.Open((Fixtures / "record_count_mismatch.zm").string(), false, false);
        FAIL() << "opened";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "mismatching sample type");
    }
}

} // namespace
