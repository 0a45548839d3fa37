#include "PointDiffractor.h"

#include "src/Imaging/AlgoFkMigration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

using AlgoFkMigrationConfig = TpxStateTest;
using Internal = TPX::AlgoFkMigration::InternalAlgoParams;

TPX::AlgoFkMigration Fk(int timeZero) {
    TPX::AlgoFkMigration algo;
    algo.Setup(TPX::AlgoParamFkMigration(true, 1, timeZero, 6.0f, ""));
    return algo;
}

// The internal parameters after a run under the given configuration.
Internal InternalAfterRun(const std::string& config) {
    EXPECT_TRUE(config.empty() || TPX::AlgoBase::SetConfigString(config));
    const TPX::AlgoFkMigration algo = Fk(0);
    RunAlgo(algo, Volume(8, 4, 1));
    return *algo.GetInternalAlgoParams();
}

TEST_F(AlgoFkMigrationConfig, DefaultsBeforeAnyKey) {
    EXPECT_EQ(TPX::AlgoFkMigration().GetInternalAlgoParams(), nullptr) << "made by the first run";
    const Internal p = InternalAfterRun("");
    EXPECT_EQ(p.DepthSpectrumSizeExtension, 0);
    EXPECT_TRUE(p.UseFrequencyMask);
    EXPECT_TRUE(p.UseDipMask);
    EXPECT_EQ(p.DipMax, 85.0f);
    EXPECT_EQ(p.DipWidth, 5.0f);
    EXPECT_EQ(p.InterpolationMethod, 1);
    EXPECT_EQ(p.MaxMigFreqRel, 0.6f);
    EXPECT_EQ(p.HarlanThreshold, 0.1f);
}

TEST_F(AlgoFkMigrationConfig, KeysOfTheirTypeApply) {
    const Internal p = InternalAfterRun(
        R"({"FkMigration": {"DepthSpectrumSizeExtension": 1, "UseFrequencyMask": false, "UseDipMask": false,
                            "DipMax": 60.0, "DipWidth": 2.5e0, "InterpolationMethod": 2, "MaxMigFreqRel": 0.8,
                            "HarlanThreshold": 0.25}})");
    EXPECT_EQ(p.DepthSpectrumSizeExtension, 1);
    EXPECT_FALSE(p.UseFrequencyMask);
    EXPECT_FALSE(p.UseDipMask);
    EXPECT_EQ(p.DipMax, 60.0f);
    EXPECT_EQ(p.DipWidth, 2.5f);
    EXPECT_EQ(p.InterpolationMethod, 2);
    EXPECT_EQ(p.MaxMigFreqRel, 0.8f);
    EXPECT_EQ(p.HarlanThreshold, 0.25f);
}

TEST_F(AlgoFkMigrationConfig, KeysOfAnotherTypeAreIgnored) {
    const Internal p = InternalAfterRun(
        R"({"FkMigration": {"DepthSpectrumSizeExtension": 1.0, "UseFrequencyMask": 0, "DipMax": 60,
                            "InterpolationMethod": "2", "MaxMigFreqRel": true}})");
    EXPECT_EQ(p.DepthSpectrumSizeExtension, 0);
    EXPECT_TRUE(p.UseFrequencyMask);
    EXPECT_EQ(p.DipMax, 85.0f) << "an integer literal is no real";
    EXPECT_EQ(p.InterpolationMethod, 1);
    EXPECT_EQ(p.MaxMigFreqRel, 0.6f);
}

TEST_F(AlgoFkMigrationConfig, ASectionOfAnotherNameIsNotRead) {
    ASSERT_TRUE(
        TPX::AlgoBase::SetConfigString(R"({"FkMigration": {"DipMax": 10.0}, "Fk2": {"DipMax": 20.0}})"));
    TPX::AlgoFkMigration algo("Fk2");
    algo.Setup(TPX::AlgoParamFkMigration(true, 1, 0, 6.0f, ""));
    RunAlgo(algo, Volume(8, 4, 1));
    EXPECT_EQ(algo.GetInternalAlgoParams()->DipMax, 20.0f);
}

// A reflector flat across the traces has only the horizontal wavenumber 0,
// which the mapping leaves where it is: with both masks off the B-scan comes
// back as it went in, less its mean (the zero frequency is never mapped) and
// moved up by the time zero.
TEST_F(AlgoFkMigrationConfig, AFlatReflectorStaysAtItsDepth) {
    struct Case {
        const char* behaviour;
        const char* config;
    } cases[] = {
        {"sinc interpolation", R"({"FkMigration": {"UseFrequencyMask": false, "UseDipMask": false}})"},
        {"linear interpolation",
         R"({"FkMigration": {"UseFrequencyMask": false, "UseDipMask": false, "InterpolationMethod": 2}})"},
        {"a negative extension counts as none",
         R"({"FkMigration": {"UseFrequencyMask": false, "UseDipMask": false,
                             "DepthSpectrumSizeExtension": -3}})"},
        {"a longer time transform",
         R"({"FkMigration": {"UseFrequencyMask": false, "UseDipMask": false,
                             "DepthSpectrumSizeExtension": 2}})"},
    };
    constexpr int kTimeZero = 3;
    // A power-of-two trace count: zero padding would make the reflector end.
    Volume in(100, 32, 5);
    for (int b = 0; b < 5; ++b)
        for (int t = 0; t < 32; ++t)
            for (int j = 0; j < 100; ++j)
                in.At(j, t, b) = 50.0f * std::exp(-0.05f * (j - 40 - b) * (j - 40 - b)) * std::cos(0.9f * j);
    for (const Case& c : cases) {
        ASSERT_TRUE(TPX::AlgoBase::SetConfigString(c.config));
        const Volume out = RunAlgo(Fk(kTimeZero), in);
        ASSERT_EQ(out.props.numSamples, 97);
        for (int b = 0; b < 5; ++b) {
            // The transform's zero-padded length: the mean over it goes.
            const int length = 128 << (std::string(c.behaviour) == "a longer time transform" ? 2 : 0);
            float sum = 0.0f;
            for (int j = kTimeZero; j < 100; ++j)
                sum += in.At(j, 0, b);
            const float mean = sum / static_cast<float>(length);
            for (int t = 0; t < 32; ++t)
                for (int j = 0; j < 97; ++j)
                    ASSERT_NEAR(out.At(j, t, b), in.At(j + kTimeZero, t, b) - mean, 2e-3f)
                        << c.behaviour << ", B-scan " << b << ", trace " << t << ", sample " << j;
        }
    }
}

// The frequency window removes what lies above the migrated band; with
// MaxMigFreqRel 1 nothing below Nyquist is cut.
TEST_F(AlgoFkMigrationConfig, TheFrequencyWindowCutsAboveTheMigratedBand) {
    struct Case {
        const char* behaviour;
        const char* config;
        float frequencyOfNyquist;
        bool passes;
    } cases[] = {
        {"low frequency, default band", R"({"FkMigration": {"UseDipMask": false}})", 0.25f, true},
        {"0.75 of Nyquist, default band of 0.6", R"({"FkMigration": {"UseDipMask": false}})", 0.75f, false},
        {"0.75 of Nyquist, band 1", R"({"FkMigration": {"UseDipMask": false, "MaxMigFreqRel": 1.0}})", 0.75f,
         true},
        {"0.75 of Nyquist, band 2 behaves as 1",
         R"({"FkMigration": {"UseDipMask": false, "MaxMigFreqRel": 2.0}})", 0.75f, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(TPX::AlgoBase::SetConfigString(c.config));
        Volume in(128, 8, 1);
        for (int t = 0; t < 8; ++t)
            for (int j = 0; j < 128; ++j) // a whole number of periods: one frequency bin
                in.At(j, t, 0) = std::cos(3.14159265f * c.frequencyOfNyquist * j);
        const Volume out = RunAlgo(Fk(0), in);
        float energy = 0.0f;
        for (float v : out.data)
            energy += v * v;
        float inEnergy = 0.0f;
        for (float v : in.data)
            inEnergy += v * v;
        if (c.passes)
            EXPECT_NEAR(energy / inEnergy, 1.0f, 1e-4f) << c.behaviour;
        else
            EXPECT_LT(energy / inEnergy, 1e-8f) << c.behaviour;
    }
}

// At the scan cap the 280 traces are padded to 512 zero traces for the
// transform; padding them in the input instead, so that every transform row
// carries values, gives the same migrated traces.
TEST_F(AlgoFkMigrationConfig, PaddedTracesAtTheCapSizeMigrateAsGivenZeroTraces) {
    PointDiffractor diffractor;
    diffractor.samples = 512;
    diffractor.traces = 280;
    diffractor.timeZero = 1;
    const Volume in = diffractor.Make();
    Volume zeroTraces(512, 512, 5, 0.0f);
    for (int b = 0; b < 5; ++b)
        for (int t = 0; t < 280; ++t)
            for (int j = 0; j < 512; ++j)
                zeroTraces.At(j, t, b) = in.At(j, t, b);
    const TPX::AlgoFkMigration fk = Fk(1);
    const Volume out = RunAlgo(fk, in);
    const Volume expected = RunAlgo(fk, zeroTraces);
    float largest = 0.0f;
    float worst = 0.0f;
    for (int b = 0; b < 5; ++b)
        for (int t = 0; t < 280; ++t)
            for (int j = 0; j < 511; ++j) {
                largest = std::max(largest, std::fabs(expected.At(j, t, b)));
                worst = std::max(worst, std::fabs(out.At(j, t, b) - expected.At(j, t, b)));
            }
    ASSERT_GT(largest, 0.0f);
    EXPECT_LT(worst / largest, 1e-5f);
}

// One migration run again after a change of what its tables are made from
// gives what a new migration gives.
TEST_F(AlgoFkMigrationConfig, ARunAfterAChangeMigratesAsANewMigration) {
    struct Case {
        const char* change;
        std::function<void(TPX::AlgoFkMigration&, Volume&)> apply;
    } cases[] = {
        {"nothing", [](TPX::AlgoFkMigration&, Volume&) {}},
        {"permittivity", [](TPX::AlgoFkMigration& fk, Volume&) { fk.GetParams().Permittivity.Set(9.0f); }},
        {"dip limit",
         [](TPX::AlgoFkMigration&, Volume&) {
             ASSERT_TRUE(TPX::AlgoBase::SetConfigString(R"({"FkMigration": {"DipMax": 40.0}})"));
         }},
        {"interpolation",
         [](TPX::AlgoFkMigration&, Volume&) {
             ASSERT_TRUE(TPX::AlgoBase::SetConfigString(R"({"FkMigration": {"InterpolationMethod": 2}})"));
         }},
        {"trace spacing",
         [](TPX::AlgoFkMigration&, Volume&) { TPX::AlgoBase::GetGlobalSettings().delta_x *= 2; }},
        {"sample count",
         [](TPX::AlgoFkMigration&, Volume& in) {
             PointDiffractor diffractor;
             diffractor.samples = 300;
             in = diffractor.Make();
         }},
    };
    const TPX::AlgoGlobalSettings saved = TPX::AlgoBase::GetGlobalSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TPX::AlgoBase::jsonConfig.clear();
        TPX::AlgoBase::GetGlobalSettings() = saved;
        Volume in = PointDiffractor().Make();
        TPX::AlgoFkMigration fk = Fk(2);
        RunAlgo(fk, in);
        c.apply(fk, in);
        TPX::AlgoFkMigration fresh = Fk(2);
        fresh.Setup(fk.GetParams());
        const Volume expected = RunAlgo(fresh, in);
        EXPECT_EQ(RunAlgo(fk, in).data, expected.data);
    }
    TPX::AlgoBase::GetGlobalSettings() = saved;
}

} // namespace
