#include "TpxTestSupport.h"

#include "src/Imaging/AlgoNormalizationBscan.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

using TPX::AlgoNormalizationBscan;

// Counts the listener's notifications.
struct CountingListener : TPX::AlgoParamBase::Listener {
    void OnParameterChanged() override { ++calls; }
    int calls = 0;
};

class NormalizationBscan : public TpxStateTest {};

// Five B-scans of two traces of four samples: 16384 everywhere but one 0,
// so that a stretch maps 16384 to Max.
Volume CountsVolume() {
    Volume volume(4, 2, 5, 16384.0f);
    for (int b = 0; b < 5; ++b)
        volume.At(3, 1, b) = 0.0f;
    return volume;
}

TEST_F(NormalizationBscan, ScalesByTheChannelFactorOrStretches) {
    struct Case {
        const char* behaviour;
        std::string calibration;
        std::string config;
        bool ignoreCalibration;
        int bscan;
        float expected; // what 16384 becomes
    } cases[] = {
        {"TX2RX2 factor 0.5 at position 2", R"({"RF": {"TX2RX2": {"Factor": 0.5}}})", "", false, 2, 0.25f},
        {"other positions keep factor 1.0", R"({"RF": {"TX2RX2": {"Factor": 0.5}}})", "", false, 0, 0.5f},
        {"position 1 is TX2RX1 by default",
         R"({"RF": {"TX1RX2": {"Factor": 2.0}, "TX2RX1": {"Factor": 0.25}}})", "", false, 1, 0.125f},
        {"position 1 is TX1RX2 with UseTX1RX2",
         R"({"RF": {"TX1RX2": {"Factor": 2.0}, "TX2RX1": {"Factor": 0.25}}})",
         R"({"Global": {"BistaticOptions": {"UseTX1RX2": true}}})", false, 1, 1.0f},
        {"position 3 is TX3RX2 with UseTX3RX2",
         R"({"RF": {"TX3RX2": {"Factor": 1.5}, "TX2RX3": {"Factor": 0.25}}})",
         R"({"Global": {"BistaticOptions": {"UseTX3RX2": true}}})", false, 3, 0.75f},
        {"an integer factor counts as missing", R"({"RF": {"TX3RX3": {"Factor": 2}}})", "", false, 4, 0.5f},
        {"a real factor 2.0 is used", R"({"RF": {"TX3RX3": {"Factor": 2.0}}})", "", false, 4, 1.0f},
        {"14-bit converter divides by 8192", R"({"RF": {}})", R"({"Global": {"ADBitResolution": 14}})", false,
         0, 2.0f},
        {"32-bit converter divides by 2^31", R"({"RF": {}})", R"({"Global": {"ADBitResolution": 32}})", false,
         0, 16384.0f / 2147483648.0f},
        {"a channel that is no object keeps 1.0", R"({"RF": {"TX1RX1": 0.3}})", "", false, 0, 0.5f},
        {"empty calibration stretches", "", "", false, 2, 1.0f},
        {"calibration without RF stretches", R"({"Other": {}})", "", false, 2, 1.0f},
        {"RF that is no object stretches", R"({"RF": 3})", "", false, 2, 1.0f},
        {"a calibration that does not parse stretches", R"({"RF": )", "", false, 2, 1.0f},
        {"IgnoreCalibration stretches", R"({"RF": {"TX2RX2": {"Factor": 0.5}}})", "", true, 2, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        TPX::AlgoBase::jsonCalibration = c.calibration;
        TPX::AlgoBase::jsonConfig = c.config;
        AlgoNormalizationBscan algo;
        algo.ParseParamsFromJsonConfig();
        algo.GetParams().IgnoreCalibration.Set(c.ignoreCalibration);
        const Volume out = RunAlgo(algo, CountsVolume());
        EXPECT_FLOAT_EQ(out.At(0, 0, c.bscan), c.expected);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NormalizationBscan, StretchesTheValidTracesOntoMinMax) {
    Volume in(3, 4, 5, 7.0f);
    for (int b = 0; b < 5; ++b) {
        in.At(0, 1, b) = -2.0f;
        in.At(1, 1, b) = 0.0f;
        in.At(2, 2, b) = 6.0f;
        in.At(0, 3, b) = 500.0f; // outside the valid range below: neither counted nor kept
        in.props.bscanInfo[b] = {1, 2};
    }
    in.At(1, 1, 4) = -2.0f;
    in.At(2, 1, 4) = -2.0f;
    for (int t = 1; t <= 2; ++t)
        for (int s = 0; s < 3; ++s)
            in.At(s, t, 4) = -2.0f; // all equal: no range to stretch
    in.props.bscanInfo[3] = {0, 0};

    AlgoNormalizationBscan algo;
    algo.GetParams().Min.Set(0.0f);
    algo.GetParams().Max.Set(10.0f);
    const Volume out = RunAlgo(algo, in);
    // -2 .. 7 onto 0 .. 10, through x * s + (Max - s * max) in single precision
    EXPECT_NEAR(out.At(0, 1, 0), 0.0f, 1e-5);
    EXPECT_NEAR(out.At(1, 1, 0), 20.0f / 9.0f, 1e-5);
    EXPECT_NEAR(out.At(2, 2, 0), 80.0f / 9.0f, 1e-5);
    EXPECT_NEAR(out.At(2, 1, 0), 10.0f, 1e-5);
    for (int b = 0; b < 5; ++b)
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(out.At(s, 0, b), 0.0f) << "trace before the valid range";
            EXPECT_EQ(out.At(s, 3, b), 0.0f) << "trace after the valid range";
        }
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(out.At(s, t, 3), 0.0f) << "no valid traces";
            EXPECT_EQ(out.At(s, t, 4), 0.0f) << "all valid samples equal";
        }
}

// A cap-size volume of A/D counts, each B-scan's valid traces stretched by
// the plain formula, the others zero.
TEST_F(NormalizationBscan, CapSizeVolumeIsStretchedBscanByBscan) {
    Volume in = RadarLikeVolume(512, 280, 5);
    for (float& value : in.data)
        value *= 9000.0f;
    const std::pair<int, int> ranges[] = {{0, 280}, {3, 270}, {0, 0}, {200, 80}, {279, 1}};
    for (int b = 0; b < 5; ++b)
        in.props.bscanInfo[static_cast<std::size_t>(b)] = {ranges[b].first, ranges[b].second};
    AlgoNormalizationBscan algo;
    const float lower = algo.GetParams().Min.Get();
    const float upper = algo.GetParams().Max.Get();
    Volume expected(512, 280, 5);
    for (int b = 0; b < 5; ++b) {
        const auto [first, count] = ranges[b];
        float low = 1e30f;
        float high = -1e30f;
        for (int t = first; t < first + count; ++t)
            for (int s = 0; s < 512; ++s) {
                low = std::min(low, in.At(s, t, b));
                high = std::max(high, in.At(s, t, b));
            }
        const float slope = (upper - lower) / (high - low);
        const float offset = upper - slope * high;
        for (int t = first; t < first + count; ++t)
            for (int s = 0; s < 512; ++s)
                expected.At(s, t, b) = in.At(s, t, b) * slope + offset;
    }
    EXPECT_EQ(RunAlgo(algo, in).data, expected.data);
}

// Traces without samples have no range to look for.
TEST_F(NormalizationBscan, TracesWithoutSamplesGiveAnEmptyVolume) {
    const Volume in(0, 3, 5);
    EXPECT_TRUE(RunAlgo(AlgoNormalizationBscan(), in).data.empty());
}

TEST_F(NormalizationBscan, ValidRangeBeyondTheBscanIsLimitedToIt) {
    Volume in(2, 3, 5, 1.0f);
    for (int b = 0; b < 5; ++b)
        in.At(1, 2, b) = 3.0f;
    in.props.bscanInfo[0] = {-4, 2}; // traces 0, 1
    in.props.bscanInfo[1] = {2, 50}; // trace 2
    in.props.bscanInfo[2] = {7, 1};  // trace 2
    const Volume out = RunAlgo(AlgoNormalizationBscan(), in);
    EXPECT_EQ(out.At(0, 0, 0), 0.0f) << "traces 0 and 1 hold a single value";
    EXPECT_EQ(out.At(0, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(out.At(1, 2, 1), 1.0f);
    EXPECT_FLOAT_EQ(out.At(0, 2, 1), -1.0f);
    EXPECT_EQ(out.At(0, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(out.At(1, 2, 2), 1.0f);
}

TEST_F(NormalizationBscan, RecordDefaultsAndNotification) {
    TPX::AlgoParamNormalizationBscan record;
    EXPECT_EQ(record.Min.Get(), -1.0f);
    EXPECT_EQ(record.Max.Get(), 1.0f);
    EXPECT_FALSE(record.IgnoreCalibration.Get());

    CountingListener listener;
    record.listeners.insert(&listener);
    record.IgnoreCalibration.Set(true);
    EXPECT_EQ(listener.calls, 1) << "IgnoreCalibration notifies like every other value";
    record.IgnoreCalibration.Set(true);
    record.Min.Set(-1.0f);
    EXPECT_EQ(listener.calls, 1) << "an unchanged value notifies nobody";
    record.Max.Set(2.0f);
    EXPECT_EQ(listener.calls, 2);

    TPX::AlgoParamNormalizationBscan other(true, 1, 0.0f, 5.0f, false);
    record = other;
    EXPECT_EQ(listener.calls, 2) << "the listeners of the source replace this record's";
    other.listeners.insert(&listener);
    record = other;
    EXPECT_EQ(listener.calls, 5) << "assignment notifies once per value";
    EXPECT_EQ(record.Max.Get(), 5.0f);
}

TEST_F(NormalizationBscan, ConfigurationKeysOfGlobal) {
    TPX::AlgoBase::jsonConfig = R"({"Global": {"ADBitResolution": 40, "BistaticOptions": {"UseTX1RX2": true,
        "UseTX3RX2": 1}}, "NormalizationBscan": {"ADBitResolution": 20}})";
    AlgoNormalizationBscan algo;
    algo.ParseParamsFromJsonConfig();
    EXPECT_EQ(algo.GetADBitResolution(), 32);
    EXPECT_TRUE(algo.GetBistaticOptions().UseTX1RX2);
    EXPECT_FALSE(algo.GetBistaticOptions().UseTX3RX2) << "1 is no bool";

    TPX::AlgoBase::jsonConfig = R"({"Global": {"ADBitResolution": 12.0}})";
    algo.ParseParamsFromJsonConfig();
    EXPECT_EQ(algo.GetADBitResolution(), 32) << "a real is no int: the value stays";

    const AlgoNormalizationBscan copy(algo);
    EXPECT_EQ(copy.GetADBitResolution(), 32);
    EXPECT_TRUE(copy.GetBistaticOptions().UseTX1RX2);
}

} // namespace
