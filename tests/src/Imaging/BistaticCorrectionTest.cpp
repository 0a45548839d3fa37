#include "TpxTestSupport.h"

#include "src/Imaging/AlgoBistaticCorrection.h"
#include "src/Imaging/CalcError.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using TPX::AlgoBistaticCorrection;

class BistaticCorrection : public TpxStateTest {
protected:
    void TearDown() override {
        TPX::AlgoBase::GetGlobalSettings().delta_t = 5e-11f;
        TpxStateTest::TearDown();
    }
};

// Sample s of trace t of B-scan b holds a value unique to all three.
Volume RampVolume(int samples, int traces, int bscans) {
    Volume volume(samples, traces, bscans);
    for (int b = 0; b < bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < samples; ++s)
                volume.At(s, t, b) = 0.5f * s * s + 100.0f * t + 1000.0f * b;
    return volume;
}

TEST_F(BistaticCorrection, WithoutAntennaOffsetOnlyTheFirstSampleChanges) {
    const Volume in = RampVolume(40, 3, 5);
    AlgoBistaticCorrection algo;
    algo.GetParams().AntennaOffset.Set(0.0f);
    const Volume out = RunAlgo(algo, in);
    for (int b = 0; b < 5; ++b)
        for (int t = 0; t < 3; ++t)
            for (int s = 0; s < 40; ++s) {
                const bool bistaticFirst = (b == 1 || b == 3) && s == 0;
                ASSERT_FLOAT_EQ(out.At(s, t, b), bistaticFirst ? 0.0f : in.At(s, t, b))
                    << "B-scan " << b << " trace " << t << " sample " << s;
            }
}

// Seven B-scans of cap size: the monostatic ones and the last come out as
// they went in; each bistatic one is corrected on its own, as it is in a
// volume whose other B-scans are zero.
TEST_F(BistaticCorrection, CapSizeVolumeCorrectsEachBistaticBscanOnItsOwn) {
    const int bscans = 7;
    const Volume in = RadarLikeVolume(512, 280, bscans);
    const std::size_t bscanSize = 512 * 280;
    const Volume out = RunAlgo(AlgoBistaticCorrection(), in);
    for (int b = 0; b < bscans; ++b) {
        const auto first = in.data.begin() + static_cast<std::ptrdiff_t>(bscanSize * b);
        const std::vector<float> bscanIn(first, first + static_cast<std::ptrdiff_t>(bscanSize));
        const auto outFirst = out.data.begin() + static_cast<std::ptrdiff_t>(bscanSize * b);
        const std::vector<float> bscanOut(outFirst, outFirst + static_cast<std::ptrdiff_t>(bscanSize));
        if (b % 2 == 0 || b == bscans - 1) {
            EXPECT_EQ(bscanOut, bscanIn) << "B-scan " << b;
            continue;
        }
        Volume alone(512, 280, bscans);
        std::copy(bscanIn.begin(), bscanIn.end(),
                  alone.data.begin() + static_cast<std::ptrdiff_t>(bscanSize * b));
        const Volume corrected = RunAlgo(AlgoBistaticCorrection(), alone);
        const auto correctedFirst = corrected.data.begin() + static_cast<std::ptrdiff_t>(bscanSize * b);
        EXPECT_EQ(bscanOut,
                  std::vector<float>(correctedFirst, correctedFirst + static_cast<std::ptrdiff_t>(bscanSize)))
            << "B-scan " << b;
        EXPECT_NE(bscanOut, bscanIn) << "B-scan " << b;
    }
}

TEST_F(BistaticCorrection, DefaultGeometryInterpolatesAtTheMonostaticPosition) {
    const Volume in = RampVolume(64, 2, 5);
    const Volume out = RunAlgo(AlgoBistaticCorrection(), in);

    // The pulse needs a/v = 0.0461 m / (3e8 / sqrt(6) m/s) to cross the
    // antennas, 7.53 samples of 50 ps; bistatic sample 8 lies at
    // sqrt(8^2 - 7.53^2) = 2.70 monostatic samples.
    const double crossing = 0.0461 * std::sqrt(6.0) / 3e8 / 5e-11;
    const double t8 = std::sqrt(64.0 - crossing * crossing);
    ASSERT_NEAR(crossing, 7.53, 0.005);
    ASSERT_NEAR(t8, 2.70, 0.01);
    for (int t = 0; t < 2; ++t) {
        const double in7 = in.At(7, t, 1), in8 = in.At(8, t, 1);
        EXPECT_NEAR(out.At(1, t, 1), in7 + (1.0 / t8) * (in8 - in7), 1e-3);
        EXPECT_EQ(out.At(0, t, 1), 0.0f);
        // Beyond the last input sample the output is zero.
        EXPECT_EQ(out.At(63, t, 3), 0.0f);
        EXPECT_NE(out.At(62, t, 3), 0.0f);
        for (int s = 0; s < 64; ++s) {
            ASSERT_EQ(out.At(s, t, 0), in.At(s, t, 0)) << "monostatic B-scans stay";
            ASSERT_EQ(out.At(s, t, 2), in.At(s, t, 2));
            ASSERT_EQ(out.At(s, t, 4), in.At(s, t, 4));
        }
    }
}

TEST_F(BistaticCorrection, FailsBeforeWriting) {
    struct Case {
        const char* behaviour;
        float permittivity;
        int bscans;
        int code;
        const char* message;
    } cases[] = {
        {"permittivity 0", 0.0f, 5, -10, "TPX::Exception::permittivitySmallerEqualZero"},
        {"negative permittivity", -2.0f, 5, -10, "TPX::Exception::permittivitySmallerEqualZero"},
        {"12 B-scans fit no channel group", 6.0f, 12, -11, "TPX::Exception::unexpectedBscanCount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const Volume in = RampVolume(8, 2, c.bscans);
        Volume out(8, 2, c.bscans, -999.0f);
        AlgoBistaticCorrection algo;
        algo.GetParams().Permittivity.Set(c.permittivity);
        try {
            algo.Execute(in.data.data(), in.props, out.data.data(), out.props);
            ADD_FAILURE() << "no error";
        } catch (const TPX::Exception::CalcError& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.message, c.message);
        }
        EXPECT_EQ(std::count(out.data.begin(), out.data.end(), -999.0f), static_cast<long>(out.data.size()));
    }
}

TEST_F(BistaticCorrection, ConfigurationKeys) {
    struct Case {
        const char* behaviour;
        std::string config;
        int timeZero;
        float permittivity;
        float antennaOffset;
        std::vector<std::string> errors;
    } cases[] = {
        {"all three read",
         R"({"Global": {"TimeZero": 12, "Permittivity": 9.0},
             "BistaticCorrection": {"AntennaOffset": 0.05}})",
         12,
         9.0f,
         0.05f,
         {}},
        {"an integer permittivity is ignored", R"({"Global": {"Permittivity": 6}})", 1, 6.0f, 0.0461f, {}},
        {"TimeZero true counts as 1, AntennaOffset only in the section",
         R"({"Global": {"TimeZero": true, "AntennaOffset": 0.2}})",
         1,
         6.0f,
         0.0461f,
         {}},
        {"a negative TimeZero stops the reading",
         R"({"Global": {"TimeZero": -1, "Permittivity": 9.0}, "BistaticCorrection": {"AntennaOffset": 0.05}})",
         1,
         6.0f,
         0.0461f,
         {"AlgoBistaticCorrection::ParseParamsFromJsonConfig: JSON Exception - "
          "Negative integer can not be converted to unsigned integer"}},
        {"a TimeZero beyond the int range is limited",
         R"({"Global": {"TimeZero": 4000000000}})",
         2147483647,
         6.0f,
         0.0461f,
         {}},
        {"a text that does not parse changes nothing", R"({"Global": )", 1, 6.0f, 0.0461f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        TPX::Logger::GetInstance().ClearErrorList();
        TPX::AlgoBase::jsonConfig = c.config;
        AlgoBistaticCorrection algo;
        algo.ParseParamsFromJsonConfig();
        EXPECT_EQ(algo.GetParams().TimeZero.Get(), c.timeZero);
        EXPECT_EQ(algo.GetParams().Permittivity.Get(), c.permittivity);
        EXPECT_EQ(algo.GetParams().AntennaOffset.Get(), c.antennaOffset);
        EXPECT_EQ(Errors(), c.errors);
    }
}

TEST_F(BistaticCorrection, SectionFollowsTheAlgorithmName) {
    TPX::AlgoBase::jsonConfig = R"({"BistaticCorrection": {"AntennaOffset": 0.05},
        "BiCorrY": {"AntennaOffset": 0.07}})";
    AlgoBistaticCorrection algo("BiCorrY");
    algo.ParseParamsFromJsonConfig();
    EXPECT_EQ(algo.GetParams().AntennaOffset.Get(), 0.07f);
    EXPECT_EQ(algo.GetLogPrefix(), "BiCorrY");
}

} // namespace
