#include "TpxTestSupport.h"

#include "src/Imaging/AlgoNormalizationCscan.h"
#include "src/Imaging/CalcError.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

namespace {

using AlgoNormalizationCscanConfig = TpxStateTest;

TEST(AlgoNormalizationCscan, MapsTheVolumeRangeOntoMinMax) {
    struct Case {
        const char* behaviour;
        float min, max;
        float expected[3]; // for the inputs -2, 2, 6
    } cases[] = {
        {"display range", 0.0f, 65535.0f, {0.0f, 32767.5f, 65535.0f}},
        {"defaults", 0.0f, 1.0f, {0.0f, 0.5f, 1.0f}},
        {"Min above Max inverts the scale", 1.0f, -1.0f, {1.0f, 0.0f, -1.0f}},
    };
    // The valid ranges are not consulted: the whole volume takes part.
    Volume in(3, 1, 5, 2.0f);
    in.At(0, 0, 0) = -2.0f;
    in.At(2, 0, 4) = 6.0f;
    in.props.bscanInfo = std::vector<TPX::ImageProps::BscanInfo>(5, {0, 0});
    for (const auto& c : cases) {
        TPX::AlgoNormalizationCscan algo;
        algo.GetParams().Min.Set(c.min);
        algo.GetParams().Max.Set(c.max);
        const Volume out = RunAlgo(algo, in);
        EXPECT_FLOAT_EQ(out.At(0, 0, 0), c.expected[0]) << c.behaviour;
        EXPECT_FLOAT_EQ(out.At(1, 0, 2), c.expected[1]) << c.behaviour;
        EXPECT_FLOAT_EQ(out.At(2, 0, 4), c.expected[2]) << c.behaviour;
    }
}

TEST(AlgoNormalizationCscan, ConstantVolumeBecomesZero) {
    TPX::AlgoNormalizationCscan algo;
    algo.GetParams().Min.Set(5.0f);
    const Volume out = RunAlgo(algo, Volume(4, 3, 5, 42.0f));
    EXPECT_EQ(out.data, std::vector<float>(out.data.size(), 0.0f));
}

TEST(AlgoNormalizationCscan, EmptyVolumeFailsInTheRangeSearch) {
    const Volume in(0, 0, 0);
    Volume out(0, 0, 0);
    try {
        TPX::AlgoNormalizationCscan().Execute(in.data.data(), in.props, out.data.data(), out.props);
        FAIL() << "no error";
    } catch (const TPX::Exception::CalcError& e) {
        EXPECT_EQ(e.code, 99);
        EXPECT_EQ(e.message, "IPP::Exception::ippsMinMax_32f");
    }
}

TEST_F(AlgoNormalizationCscanConfig, RealKeysOnly) {
    struct Case {
        const char* behaviour;
        const char* config;
        float min, max;
    } cases[] = {
        {"reals are applied", R"({"NormalizationCscan": {"Min": 0.0, "Max": 65535.0}})", 0.0f, 65535.0f},
        {"integers are ignored", R"({"NormalizationCscan": {"Min": 0, "Max": 65535}})", -3.0f, 3.0f},
        {"another section is not read", R"({"Clipper": {"Min": 0.0}})", -3.0f, 3.0f},
        {"exponents count as reals", R"({"NormalizationCscan": {"Max": 1e2}})", -3.0f, 100.0f},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(TPX::AlgoBase::SetConfigString(c.config)) << c.behaviour;
        TPX::AlgoNormalizationCscan algo;
        algo.GetParams().Min.Set(-3.0f);
        algo.GetParams().Max.Set(3.0f);
        algo.ParseParamsFromJsonConfig();
        EXPECT_EQ(algo.GetParams().Min.Get(), c.min) << c.behaviour;
        EXPECT_EQ(algo.GetParams().Max.Get(), c.max) << c.behaviour;
    }
}

TEST_F(AlgoNormalizationCscanConfig, SectionFollowsTheAlgorithmsName) {
    ASSERT_TRUE(TPX::AlgoBase::SetConfigString(R"({"Display": {"Max": 255.0}})"));
    TPX::AlgoNormalizationCscan algo("Display");
    algo.ParseParamsFromJsonConfig();
    EXPECT_EQ(algo.GetParams().Max.Get(), 255.0f);
}

TEST_F(AlgoNormalizationCscanConfig, SameValuesUnderADecimalCommaLocale) {
    ASSERT_TRUE(TPX::AlgoBase::SetConfigString(R"({"NormalizationCscan": {"Min": -0.25, "Max": 65535.5}})"));
    const auto read = [] {
        TPX::AlgoNormalizationCscan algo;
        algo.ParseParamsFromJsonConfig();
        return std::pair(algo.GetParams().Min.Get(), algo.GetParams().Max.Get());
    };
    {
        const CommaGlobalLocale comma;
        EXPECT_EQ(read(), std::pair(-0.25f, 65535.5f)) << "C++ global locale with a decimal comma";
    }
    const auto german = CommaDecimalLocale();
    ASSERT_TRUE(german) << "the German test locale could not be made";
    const ScopedGlobalLocale scoped(*german);
    EXPECT_EQ(read(), std::pair(-0.25f, 65535.5f)) << "German C and C++ locales";
}

} // namespace
