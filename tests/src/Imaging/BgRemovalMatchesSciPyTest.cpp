#include "ReferenceFiles.h"
#include "TpxTestSupport.h"

#include "src/Imaging/AlgoBgRemoval.h"
#include "src/Imaging/FilterZeroPhase.h"
#include "tests/support/Paths.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr int kBscans = 5;
constexpr int kTraces = 620; // three panes
constexpr int kSamples = 64;
constexpr int kTimeZero = 4;

// Largest difference relative to the largest magnitude of the expected values.
float RelativeError(const std::vector<float>& actual, const std::vector<float>& expected) {
    float scale = 0.0f;
    for (float value : expected)
        scale = std::max(scale, std::abs(value));
    float worst = 0.0f;
    for (std::size_t i = 0; i < expected.size(); ++i)
        worst = std::max(worst, std::abs(actual[i] - expected[i]) / scale);
    return worst;
}

// Ringing alike in every trace, two reflectors seen as hyperbolas and noise;
// each B-scan has its own valid range.
Volume Scene() {
    Volume v(kSamples, kTraces, kBscans);
    std::mt19937 random(12);
    std::normal_distribution<float> noise(0.0f, 2.0f);
    for (int b = 0; b < kBscans; ++b) {
        v.props.bscanInfo[static_cast<std::size_t>(b)] = {3 * b, kTraces - 5 * b};
        for (int t = 0; t < kTraces; ++t) {
            for (int s = 0; s < kSamples; ++s) {
                float value = 200.0f * std::sin(0.5f * static_cast<float>(s)) *
                              std::exp(-static_cast<float>(s) / 10.0f);
                for (const int apex : {150, 420}) {
                    const float dt = static_cast<float>(t - apex) / 3.0f;
                    const float arrival = std::sqrt(30.0f * 30.0f + dt * dt);
                    const float x = (static_cast<float>(s) - arrival) / 2.0f;
                    if (std::abs(t - apex) < 60)
                        value += 80.0f * (1.0f - 2.0f * x * x) * std::exp(-x * x);
                }
                v.At(s, t, b) = value + noise(random);
            }
        }
    }
    return v;
}

using BgRemovalSciPy = TpxStateTest;

TEST_F(BgRemovalSciPy, MethodsAndZeroPhaseFilterMatchTheReference) {
    const ScratchFolder scratch("tpx-bgr-");
    const std::filesystem::path& folder = scratch.Path();

    const Volume in = Scene();
    std::ofstream(folder / "shape.txt")
        << kBscans << ' ' << kTraces << ' ' << kSamples << ' ' << kTimeZero << '\n';
    {
        std::ofstream valid(folder / "valid.txt");
        for (const auto& info : in.props.bscanInfo)
            valid << info.firstValidTrace << ' ' << info.numValidTraces << '\n';
    }
    WriteFloats(folder / "input.f32", in.data);
    std::vector<float> raw(300);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(1.0f, 5.0f);
    for (float& value : raw)
        value = noise(random);
    WriteFloats(folder / "signal.f32", raw);

    const std::string command = std::string(KD_PYTHON) + " '" +
                                KdTest::SourcePath("tests/src/Imaging/bg_removal_reference.py") + "' '" +
                                folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // A cut-off of 0.1 of the sampling rate is 0.2 of the Nyquist frequency.
    IPP::Array<Ipp32f> filtered(static_cast<int>(raw.size()));
    std::copy(raw.begin(), raw.end(), filtered.GetData());
    TPX::FilterZeroPhase(filtered, TPX::ButterworthTaps(false, 0.1, 2), 2);
    EXPECT_LT(RelativeError(std::vector<float>(filtered.GetData(), filtered.GetData() + raw.size()),
                            ReadFloats(folder / "filtered.f32", raw.size())),
              1e-4f);

    // No mesh may be found here, whatever the noise looks like.
    TPX::AlgoBase::jsonConfig = R"({"BgRemoval": {"MeshFftPeakThresholdFactor": 1.0e9}})";
    const struct {
        const char* name;
        TPX::AlgoParamBgRemoval::AlgoType method;
    } cases[] = {
        {"median", TPX::AlgoParamBgRemoval::median},     {"mean", TPX::AlgoParamBgRemoval::mean},
        {"highpass", TPX::AlgoParamBgRemoval::highpass}, {"surface", TPX::AlgoParamBgRemoval::surface},
        {"classify", TPX::AlgoParamBgRemoval::classify},
    };
    for (const auto& c : cases) {
        TPX::AlgoBgRemoval algo;
        algo.GetParams().Algorithm.Set(c.method);
        algo.GetParams().TimeZero.Set(kTimeZero);
        const Volume out = RunAlgo(algo, in);
        EXPECT_LT(
            RelativeError(out.data, ReadFloats(folder / (std::string(c.name) + ".f32"), out.data.size())),
            1e-4f)
            << c.name;
    }
    // The scene has wide stretches of background, so the classification
    // takes its median from them.
    EXPECT_THAT(output->lines, Contains(HasSubstr("BG-Removal: classification applied (B-scan 1/5)")));
}

} // namespace
