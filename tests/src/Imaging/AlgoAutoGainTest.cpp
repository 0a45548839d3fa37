#include "ReferenceFiles.h"
#include "TpxTestSupport.h"

#include "src/Imaging/AlgoAutoGain.h"
#include "src/Imaging/CalcError.h"
#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/FilterZeroPhase.h"
#include "src/Imaging/JsonReading.h"
#include "tests/support/Paths.h"

#include "ipp/Transforms.h"
#include "ipp/Wrappers.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::FloatNear;

// Opens the protected steps for direct checks.
class AutoGainSteps : public TPX::AlgoAutoGain {
public:
    using AlgoAutoGain::AmplitudeCorrectionDeepVersion;
    using AlgoAutoGain::TriangleSmoothing;
};

TPX::GainProgression Curve(const char* json) {
    Json::Value value;
    EXPECT_TRUE(TPX::ParseJsonInCLocale(json, value)) << json;
    TPX::GainProgression curve;
    curve.Read(value);
    return curve;
}

TEST(GainProgression, DefaultDeepMonostaticCurve) {
    const std::vector<float> f = Curve(TPX::AlgoAutoGain::defaultGainDeepMono).Factors(256);
    for (int s = 0; s <= 9; ++s)
        EXPECT_FLOAT_EQ(f[s], 0.5011872f) << s;
    EXPECT_FLOAT_EQ(f[49], 0.7079458f);
    for (int s = 89; s < 256; ++s)
        EXPECT_FLOAT_EQ(f[s], 1.0f) << s;
}

TEST(GainProgression, ReadingRules) {
    struct Case {
        const char* behaviour;
        const char* json;
        std::vector<float> factors; // of 4 samples
    } cases[] = {
        {"sample 0 counts as the first sample", "[[0, 3.0]]", std::vector<float>(4, 1.4125376f)},
        {"an element of three values ends the curve", "[[1, -6.0], [10, -6.0, 1], [90, 0.0]]",
         std::vector<float>(4, 0.5011872f)},
        {"a later point at the same sample wins",
         "[[2, 6.0], [2, -6.0]]",
         {1.0f, 0.5011872f, 0.5011872f, 0.5011872f}},
        {"samples before the first point keep factor 1", "[[3, 20.0]]", {1.0f, 1.0f, 10.0f, 10.0f}},
        {"an empty curve changes nothing", "[]", std::vector<float>(4, 1.0f)},
        {"linear in dB between points", "[[1, 0.0], [3, 20.0]]", {1.0f, 3.1622777f, 10.0f, 10.0f}},
    };
    for (const auto& c : cases)
        EXPECT_THAT(Curve(c.json).Factors(4), ::testing::Pointwise(::testing::FloatEq(), c.factors))
            << c.behaviour;
}

TEST(GainProgression, ValueOfTheWrongTypeThrowsAndNonArraysAreIgnored) {
    Json::Value value;
    ASSERT_TRUE(TPX::ParseJsonInCLocale(R"([[1, "loud"]])", value));
    TPX::GainProgression curve = Curve("[[1, 6.0]]");
    EXPECT_THROW(curve.Read(value), Json::Exception);
    curve = Curve("[[1, 6.0]]");
    curve.Read(Json::Value("not a curve"));
    EXPECT_EQ(curve.Points(), (std::map<int, double>{{0, 6.0}}));
}

TEST(AlgoAutoGain, TriangleKernels) {
    struct Case {
        int halfLen;
        std::vector<float> impulseResponse;
    } cases[] = {
        {1, {0, 0, 0, 1, 0, 0, 0}},
        {2, {0, 0, 0.25f, 0.5f, 0.25f, 0, 0}},
        {3, {0, 1 / 9.0f, 2 / 9.0f, 3 / 9.0f, 2 / 9.0f, 1 / 9.0f, 0}},
    };
    for (const auto& c : cases) {
        std::vector<float> data = {0, 0, 0, 1, 0, 0, 0};
        AutoGainSteps::TriangleSmoothing(data.data(), 7, c.halfLen);
        EXPECT_THAT(data, ::testing::Pointwise(::testing::FloatNear(1e-7f), c.impulseResponse)) << c.halfLen;
    }
}

TEST(AlgoAutoGain, TriangleSmoothingRefusesBadLengths) {
    struct Case {
        const char* behaviour;
        int length;
        int halfLen;
        int code;
    } cases[] = {
        {"half length 0", 8, 0, -9},
        {"negative half length", 8, -3, -9},
        {"no values", 0, 2, -9},
        {"kernel beyond the int range", 8, 1073741820, -12},
    };
    std::vector<float> data(8, 1.0f);
    for (const auto& c : cases) {
        try {
            AutoGainSteps::TriangleSmoothing(data.data(), c.length, c.halfLen);
            ADD_FAILURE() << c.behaviour << ": no error";
        } catch (const TPX::Exception::CalcError& e) {
            EXPECT_EQ(e.code, c.code) << c.behaviour;
        }
    }
}

TEST(AlgoAutoGain, ZeroAscansStayZeroInBothModes) {
    Volume in(64, 4, 5);
    for (int b = 0; b < 5; ++b)
        for (int s = 0; s < 64; ++s)
            in.At(s, 2, b) = std::sin(0.3f * static_cast<float>(s));
    for (bool deep : {false, true}) {
        TPX::AlgoAutoGain algo;
        algo.GetParams().UseProgressiveGain.Set(deep);
        const Volume out = RunAlgo(algo, in);
        for (int b = 0; b < 5; ++b)
            for (int s = 0; s < 64; ++s) {
                ASSERT_EQ(out.At(s, 1, b), 0.0f) << deep;
                ASSERT_TRUE(std::isfinite(out.At(s, 2, b))) << deep;
            }
    }
}

TEST(AlgoAutoGain, ZeroMaxAmpIsRefusedInTheDeepModeBeforeWriting) {
    TPX::AlgoAutoGain algo;
    algo.Setup(TPX::AlgoParamAutoGain(true, 1, 0.0f, 10, true));
    const Volume in(32, 3, 5, 1.0f);
    Volume out(32, 3, 5, -7.0f);
    try {
        algo.Execute(in.data.data(), in.props, out.data.data(), out.props);
        FAIL() << "no error";
    } catch (const TPX::Exception::CalcError& e) {
        EXPECT_EQ(e.code, -9);
    }
    EXPECT_EQ(out.data, std::vector<float>(out.data.size(), -7.0f));

    IPP::Array2D<Ipp32f> src(8, 1);
    IPP::Array2D<Ipp32f> dst(8, 1);
    EXPECT_THROW(AutoGainSteps::AmplitudeCorrectionDeepVersion(src, dst, 0, 0.0f), TPX::Exception::CalcError);

    algo.GetParams().UseProgressiveGain.Set(false);
    EXPECT_NO_THROW(algo.Execute(in.data.data(), in.props, out.data.data(), out.props))
        << "the standard mode does not divide by MaxAmp";
}

TEST(AlgoAutoGain, BscanCountOutsideTheChannelGroupsIsRefused) {
    const Volume in(16, 2, 6, 1.0f);
    Volume out(16, 2, 6, -7.0f);
    try {
        TPX::AlgoAutoGain().Execute(in.data.data(), in.props, out.data.data(), out.props);
        FAIL() << "no error";
    } catch (const TPX::Exception::CalcError& e) {
        EXPECT_EQ(e.code, -11);
    }
    EXPECT_EQ(out.data, std::vector<float>(out.data.size(), -7.0f));
}

using AlgoAutoGainConfig = TpxStateTest;

TEST_F(AlgoAutoGainConfig, ParameterKeys) {
    struct Case {
        const char* behaviour;
        const char* config;
        float maxAmp;
        int halfLen;
        bool deep;
        std::size_t errors;
    } cases[] = {
        {"UseDeepGain wins over UseProgressiveGain",
         R"({"AutoGain": {"UseDeepGain": true, "UseProgressiveGain": false}})", 2.5f, 10, true, 0},
        {"UseProgressiveGain without UseDeepGain", R"({"AutoGain": {"UseProgressiveGain": true}})", 2.5f, 10,
         true, 0},
        {"MaxAmpDeep wins over MaxAmp", R"({"AutoGain": {"MaxAmpDeep": 4.0, "MaxAmp": 3.0}})", 4.0f, 10,
         false, 0},
        {"MaxAmp when MaxAmpDeep is no real", R"({"AutoGain": {"MaxAmpDeep": 4, "MaxAmp": 3.0}})", 3.0f, 10,
         false, 0},
        {"HalfLenTriangle", R"({"AutoGain": {"HalfLenTriangle": 4}})", 2.5f, 4, false, 0},
        {"negative HalfLenTriangle stops the reading",
         R"({"AutoGain": {"MaxAmp": 3.0, "HalfLenTriangle": -1, "UseDeepGain": true}})", 3.0f, 10, false, 1},
    };
    for (const auto& c : cases) {
        TPX::Logger::GetInstance().ClearErrorList();
        ASSERT_TRUE(TPX::AlgoBase::SetConfigString(c.config));
        TPX::AlgoAutoGain algo;
        algo.ParseParamsFromJsonConfig();
        EXPECT_EQ(algo.GetParams().MaxAmp.Get(), c.maxAmp) << c.behaviour;
        EXPECT_EQ(algo.GetParams().HalfLenTriangle.Get(), c.halfLen) << c.behaviour;
        EXPECT_EQ(algo.GetParams().UseProgressiveGain.Get(), c.deep) << c.behaviour;
        EXPECT_EQ(Errors().size(), c.errors) << c.behaviour;
    }
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0],
                ::testing::StartsWith("AlgoAutoGain::ParseParamsFromJsonConfig: JSON Exception - "));
}

TEST_F(AlgoAutoGainConfig, ConfiguredCurvesReplaceTheDefaults) {
    ASSERT_TRUE(TPX::AlgoBase::SetConfigString(
        R"({"AutoGain": {"GainDeepBi": [[1, 6.0]], "SmoothNormalization": true}})"));
    TPX::AlgoAutoGain algo;
    algo.RefreshInternalAlgoParams();
    const auto* internal = algo.GetInternalAlgoParams();
    EXPECT_EQ(internal->GainDeepBi.Points(), (std::map<int, double>{{0, 6.0}}));
    EXPECT_EQ(internal->GainDeepMono.Points(), (std::map<int, double>{{0, -6.0}, {9, -6.0}, {89, 0.0}}));
    EXPECT_EQ(internal->GainStdMono.Points().size(), 10u);
    EXPECT_EQ(internal->GainStdBi.Points().size(), 11u);
    EXPECT_TRUE(internal->SmoothNormalization);
    EXPECT_FALSE(internal->SmoothNormEnvelope);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AlgoAutoGainConfig, WrongValueInACurveEndsTheReading) {
    ASSERT_TRUE(TPX::AlgoBase::SetConfigString(
        R"({"AutoGain": {"GainStdBi": [[1, "x"]], "GainDeepMono": [[1, 1.0]], "SmoothNormEnvelope": true}})"));
    TPX::AlgoAutoGain algo;
    algo.RefreshInternalAlgoParams();
    const auto* internal = algo.GetInternalAlgoParams();
    EXPECT_EQ(internal->GainDeepMono.Points().size(), 3u) << "later keys are not read";
    EXPECT_FALSE(internal->SmoothNormEnvelope);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0],
                ::testing::StartsWith("AlgoAutoGain::InternalAlgoParams::Parse: JSON Exception - "));
}

// Both modes on one random volume with ragged valid ranges and traces
// longer than 1024 samples, against NumPy and SciPy.
// The standard mode the plain way, trace by trace: the gain curve of the
// B-scan's channel, then each gained trace divided by the largest value of
// its envelope, taken from its analytic signal with the magnitudes in
// double; with smoothNormalization the factors of a B-scan's traces are
// low-passed across them before they are applied.
Volume TraceByTraceStandardGain(const Volume& in, bool smoothNormalization = false) {
    const int samples = in.props.numSamples;
    TPX::AlgoAutoGain algo;
    algo.RefreshInternalAlgoParams();
    const auto* internal = algo.GetInternalAlgoParams();
    const std::vector<float> mono = internal->GainStdMono.Factors(samples);
    const std::vector<float> bi = internal->GainStdBi.Factors(samples);
    const int group = TPX::ChannelGroup(in.props.numBscans);
    const IPP::HilbertSpec spec(samples, ippAlgHintAccurate);
    std::vector<float> gained(static_cast<std::size_t>(samples));
    std::vector<Ipp32fc> analytic(static_cast<std::size_t>(samples));
    Volume out(samples, in.props.numTraces, in.props.numBscans);
    for (int b = 0; b < in.props.numBscans; ++b) {
        const std::vector<float>& factors = TPX::IsBistaticPosition(b % group) ? bi : mono;
        const auto [first, count] = in.props.bscanInfo[static_cast<std::size_t>(b)];
        const auto gain = [&](int t) {
            for (int s = 0; s < samples; ++s)
                gained[static_cast<std::size_t>(s)] = in.At(s, t, b) * factors[static_cast<std::size_t>(s)];
        };
        IPP::Array<Ipp32f> normalization(count);
        for (int t = first; t < first + count; ++t) {
            gain(t);
            IPP::ippsHilbert_32f32fc(gained.data(), analytic.data(), spec);
            float largest = 0.0f;
            for (const Ipp32fc& value : analytic)
                largest =
                    std::max(largest, static_cast<float>(std::hypot(double{value.re}, double{value.im})));
            normalization[t - first] = largest == 0.0f ? 1.0f : 1.0f / largest;
        }
        if (smoothNormalization)
            TPX::FilterZeroPhase(normalization, TPX::ButterworthTaps(false, 0.05, 2), 2);
        for (int t = first; t < first + count; ++t) {
            gain(t);
            for (int s = 0; s < samples; ++s)
                out.At(s, t, b) = gained[static_cast<std::size_t>(s)] * normalization[t - first];
        }
    }
    return out;
}

// A cap-size volume in the default mode, with traces outside the valid
// ranges, which stay zero.
TEST(AlgoAutoGain, CapSizeVolumeMatchesTraceByTraceEqualization) {
    Volume in = RadarLikeVolume(512, 280, 5);
    for (auto& info : in.props.bscanInfo)
        info = {0, 280};
    in.props.bscanInfo[2] = {10, 250};
    EXPECT_LT(LargestDifference(RunAlgo(TPX::AlgoAutoGain(), in).data, TraceByTraceStandardGain(in).data),
              1e-4f);
}

// The factors smoothed across the traces are known only after every trace of
// the B-scan has its own.
TEST_F(AlgoAutoGainConfig, CapSizeVolumeMatchesTraceByTraceSmoothedNormalization) {
    Volume in = RadarLikeVolume(512, 280, 5);
    for (auto& info : in.props.bscanInfo)
        info = {0, 280};
    in.props.bscanInfo[2] = {10, 250};
    ASSERT_TRUE(TPX::AlgoBase::SetConfigString(R"({"AutoGain": {"SmoothNormalization": true}})"));
    const Volume out = RunAlgo(TPX::AlgoAutoGain(), in);
    EXPECT_LT(LargestDifference(out.data, TraceByTraceStandardGain(in, true).data), 1e-4f);
    EXPECT_GT(LargestDifference(out.data, TraceByTraceStandardGain(in).data), 1e-3f) << "the smoothing shows";
}

TEST(AlgoAutoGain, MatchesSciPy) {
    const ScratchFolder scratch("tpx-autogain-");
    const std::filesystem::path& folder = scratch.Path();

    Volume in(1100, 24, 5);
    in.props.bscanInfo = {{0, 24}, {3, 15}, {20, 10}, {-4, 30}, {5, 0}};
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int b = 0; b < 5; ++b)
        for (int t = 0; t < 24; ++t)
            for (int s = 0; s < 1100; ++s)
                in.At(s, t, b) = (1.0f + static_cast<float>(t % 5)) *
                                     std::sin(0.15f * static_cast<float>(s)) *
                                     std::exp(-0.004f * static_cast<float>(s)) +
                                 0.05f * noise(random);
    std::ofstream(folder / "shape.txt") << "5 24 1100\n";
    std::ofstream(folder / "valid.txt") << "0 24\n3 15\n20 4\n0 24\n0 0\n";
    WriteFloats(folder / "input.f32", in.data);
    const std::string command = std::string(KD_PYTHON) + " '" +
                                KdTest::SourcePath("tests/src/Imaging/autogain_reference.py") + "' '" +
                                folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    TPX::AlgoAutoGain standard;
    TPX::AlgoAutoGain deep;
    deep.GetParams().UseProgressiveGain.Set(true);
    struct Case {
        const char* name;
        const char* config;
        const TPX::AlgoAutoGain& algo;
    } cases[] = {
        {"std", "", standard},
        {"smooth", R"({"AutoGain": {"SmoothNormalization": true, "SmoothNormEnvelope": true}})", standard},
        {"deep", "", deep},
    };
    for (const auto& c : cases) {
        TPX::AlgoBase::jsonConfig = c.config;
        const Volume out = RunAlgo(c.algo, in);
        const std::vector<float> expected =
            ReadFloats(folder / (std::string(c.name) + ".f32"), in.data.size());
        float worst = 0.0f;
        for (std::size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::fabs(out.data[i] - expected[i]));
        EXPECT_LT(worst, 1e-4f) << c.name;
    }
    TPX::AlgoBase::jsonConfig.clear();
}

} // namespace
