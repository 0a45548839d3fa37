/*
 * Checks ProcessingSettings, which holds the sampling and permittivity values, turns them into a
 * spacing and passes settings on to a pair of chains, X first and Y second. The tests work at
 * three levels. Two bare chains note each spacing they get, the chains of an opened scan add the
 * limits that its sample count sets, and the model shows how one setter leads to a fixed series of
 * announcements and one render.
 */
#include "base/model/ProcessingSettings.h"

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/SettingsScans.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// The settings on their own: bare chains or the chains of an opened scan,
// the lines they log kept by the test.

namespace {
using Settings = ProcessingSettings;
using Setting = ProcessingSettings::Setting;

// A chain that notes when it is given a spacing.
class NotingChain : public PreProcessScan {
public:
    // Both chains share the journal, so the order of its entries is the order in which the chains
    // were reached.
    NotingChain(bool yDirection, std::vector<std::string>& journal)
        : PreProcessScan(yDirection), journal_(journal), name_(yDirection ? "Y" : "X") {}
    void SetSpacing(const double spacing[3]) override {
        journal_.push_back(name_ + " " + std::to_string(spacing[0]));
        PreProcessScan::SetSpacing(spacing);
    }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

class BareChains : public ::testing::Test {
protected:
    bool Logged(const std::string& text) const {
        for (const std::string& line : lines)
            if (line == text)
                return true;
        return false;
    }

    // This list comes before the settings whose callback fills it, and the journal before the
    // chains that refer to it, so both outlive their users.
    std::vector<std::string> lines;
    std::vector<std::string> journal;
    NotingChain x{false, journal};
    NotingChain y{true, journal};
    Settings::Chains chains{&x, &y};
    Settings settings{[this](const std::string& line) { lines.push_back(line); }};
};

// The chains of a scan opened by the model, for the settings a scan limits.
Settings::Chains ChainsOf(const ModelBase& model) {
    // The pointers are borrowed from the model's scan objects and hold only while the model keeps
    // those. Index 0 is X and index 1 is Y.
    return {model.GetScanObjectsX()->chain.get(), model.GetScanObjectsY()->chain.get()};
}
} // namespace

TEST_F(BareChains, UnusablePermittivityBecomesTheDefaultOrTheNearestEdge) {
    // Values that are not finite or too close to zero get the default 6.3; 0.005 appears as '0.0'
    // because the line has one decimal. Values that are merely out of range move to the nearer
    // edge: 0.3 to 0.5 and 250 to 100.
    const struct {
        float value;
        float kept;
        const char* line;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 6.3f,
         "ERROR: Invalid permittivity 'nan' is replaced with default permittivity"},
        {-std::numeric_limits<float>::infinity(), 6.3f,
         "ERROR: Invalid permittivity '-inf' is replaced with default permittivity"},
        {0.005f, 6.3f, "ERROR: Invalid permittivity '0.0' is replaced with default permittivity"},
        {0.3f, 0.5f, "ERROR: Permittivity '0.3' lies outside 0.5..100 and is replaced with '0.5'"},
        {250.0f, 100.0f, "ERROR: Permittivity '250.0' lies outside 0.5..100 and is replaced with '100.0'"},
    };
    for (const auto& c : cases) {
        // Starting from 9 makes each case a real change; a replacement by 6.3 on settings already
        // at 6.3 would lie within the tolerance and return false.
        ASSERT_TRUE(settings.SetPermittivity(chains, 9.0f));
        lines.clear();
        EXPECT_TRUE(settings.SetPermittivity(chains, c.value)) << c.line;
        EXPECT_FLOAT_EQ(settings.GetPermittivity(), c.kept) << c.line;
        EXPECT_FLOAT_EQ(y.GetPermittivity(), c.kept) << c.line;
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
}

TEST_F(BareChains, PermittivityWithinTheToleranceChangesNothing) {
    ASSERT_TRUE(settings.SetPermittivity(chains, 9.0f));
    lines.clear();
    journal.clear();
    // A step of 0.0009 is ignored and one of 0.002 is taken, so the tolerance lies between them.
    // An ignored change neither logs nor hands a chain a new spacing.
    EXPECT_FALSE(settings.SetPermittivity(chains, 9.0009f));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(journal.empty());
    EXPECT_FLOAT_EQ(x.GetPermittivity(), 9.0f);
    EXPECT_TRUE(settings.SetPermittivity(chains, 9.002f));
    EXPECT_EQ(lines, std::vector<std::string>{"Set permittivity to '9.0'"});
}

TEST_F(BareChains, PermittivityAndSpacingReachTheXChainFirst) {
    // 50 ps at permittivity 6.3 give 2.986 mm per sample; at 9, 2.498 mm.
    settings.ApplySpacing(chains);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].substr(0, 6), "X 2.98");
    EXPECT_EQ(journal[1].substr(0, 6), "Y 2.98");
    journal.clear();
    // A change of permittivity passes the new spacing on by itself, without a call of
    // ApplySpacing: 2.986 * sqrt(6.3 / 9) = 2.498 mm.
    ASSERT_TRUE(settings.SetPermittivity(chains, 9.0f));
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].substr(0, 6), "X 2.49");
    EXPECT_EQ(journal[1].substr(0, 6), "Y 2.49");
    EXPECT_FLOAT_EQ(x.GetPermittivity(), 9.0f);
    EXPECT_FLOAT_EQ(y.GetPermittivity(), 9.0f);
}

TEST_F(BareChains, UnusableSamplingBecomesTheDefaults) {
    // These setters take no chains: they store and log the value, and ApplySpacing hands the
    // resulting spacing on. Each replacement logs two lines, the error with the refused value and
    // then the usual line with the default.
    settings.SetSampleTime(std::numeric_limits<float>::quiet_NaN());
    settings.SetSampleDistance(0.0f);
    settings.SetTrackDistance(-std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(settings.GetSampleTime(), 50.0f);
    EXPECT_FLOAT_EQ(settings.GetSampleDistance(), 5.0f);
    EXPECT_FLOAT_EQ(settings.GetTrackDistance(), 30.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ERROR: Invalid sample time 'nan ps' is replaced with default sample time",
                         "Set sample time to '50 ps'",
                         "ERROR: Invalid sample distance '0 mm' is replaced with default sample distance",
                         "Set sample distance to '5 mm'",
                         "ERROR: Invalid track distance '-inf mm' is replaced with default track distance",
                         "Set track distance to '30 mm'",
                     }));
    settings.SetSampleTime(100.0f);
    const std::array<double, 3> spacing = settings.Spacing();
    // Twice the sample time gives twice the depth: 5.972 mm for 100 ps against 2.986 mm for 50 ps.
    // The other two values are the distances as set.
    EXPECT_NEAR(spacing[0], 100.0 * 500.0 * 1e-12 * 299792458.0 / std::sqrt(6.3f), 1e-9);
    EXPECT_EQ(spacing[1], 5.0);
    EXPECT_EQ(spacing[2], 30.0);
}

TEST_F(BareChains, DepthOffsetFollowsThePermittivity) {
    settings.SetDepthOffset(40.0, -2.0);
    EXPECT_EQ(lines.back(),
              "Set depth offset to '27.40 mm' (Offset/Slope/Permittivity = 40.00 mm/-2.00 mm/6.30)");
    // The offset is constant + slope * permittivity: 40 - 2 * 6.3 = 27.4, and 40 - 2 * 10 = 20
    // after the change below. The literal is a float like the stored permittivity; a double 6.3
    // would be off by about 4e-7, more than the allowed 1e-9.
    EXPECT_NEAR(settings.GetDepthOffset(), 40.0 - 2.0 * 6.3f, 1e-9);
    ASSERT_TRUE(settings.SetPermittivity(chains, 10.0f));
    EXPECT_NEAR(settings.GetDepthOffset(), 20.0, 1e-9);
    EXPECT_EQ(settings.GetDepthOffsetConstant(), 40.0);
    EXPECT_EQ(settings.GetDepthOffsetSlope(), -2.0);
}

TEST_F(BareChains, CalibrationHoldsWithinThePermittivityTolerance) {
    EXPECT_FALSE(settings.HasCalibration());
    settings.MarkCalibrated();
    EXPECT_TRUE(settings.HasCalibration());
    EXPECT_FLOAT_EQ(settings.GetCalibratedPermittivity(), 6.3f);
    // Validity is judged against the current permittivity: the calibration made at 6.3 survives
    // the detour to 9 and holds again within 0.0009, but not at a distance of 0.002.
    const struct {
        float permittivity;
        bool valid;
    } cases[] = {{6.3f, true}, {6.3009f, true}, {6.2991f, true}, {6.302f, false}, {6.298f, false}};
    for (const auto& c : cases) {
        // From afar, so that no change is within the tolerance.
        settings.SetPermittivity(chains, 9.0f);
        ASSERT_TRUE(settings.SetPermittivity(chains, c.permittivity)) << c.permittivity;
        EXPECT_EQ(settings.IsCalibrationValid(), c.valid) << c.permittivity;
    }
    // Zero stands for no calibration, so storing it removes the mark.
    settings.SetCalibratedPermittivity(0.0f);
    EXPECT_FALSE(settings.HasCalibration());
}

TEST_F(BareChains, ChoicesReachBothChainsAndRefuseUnknownValues) {
    EXPECT_FALSE(settings.SetMigrationAlgorithm(chains, 0));
    EXPECT_FALSE(settings.SetMigrationAlgorithm(chains, 2));
    EXPECT_TRUE(settings.SetMigrationAlgorithm(chains, 1));
    EXPECT_EQ(settings.GetMigrationAlgorithm(), 1);

    // The modes are 0, 1, 2 and 4. As 3 is a gap inside the range, a check of the bounds alone
    // would let it through.
    for (const int mode : {3, 5, -1})
        EXPECT_FALSE(settings.SetBgRemovalMode(chains, mode)) << mode;
    for (const int mode : {0, 1, 2, 4}) {
        EXPECT_TRUE(settings.SetBgRemovalMode(chains, mode)) << mode;
        // The chains are swapped here, so a getter that reads the first one shows that Y got the
        // mode too.
        EXPECT_EQ(Settings::GetBgRemovalMode({&y, &x}), mode) << mode;
        EXPECT_FALSE(settings.SetBgRemovalMode(chains, mode)) << mode;
    }

    EXPECT_FALSE(settings.SetAutoGainMode(chains, 2));
    EXPECT_TRUE(settings.SetAutoGainMode(chains, 1));
    EXPECT_TRUE(y.GetAutoGainDeep());
    EXPECT_FALSE(settings.SetAutoGainMode(chains, 1));

    EXPECT_FALSE(settings.SetSumUpType(chains, 2));
    // The opposite of the current value is a real change whatever the chains start with; the two
    // switches below are flipped for the same reason.
    const int other = 1 - Settings::GetSumUpType(chains);
    EXPECT_TRUE(settings.SetSumUpType(chains, other));
    EXPECT_EQ(Settings::GetSumUpType({&y, &x}), other);

    const bool bistatic = !x.IsBistaticCorrectionEnabled();
    EXPECT_TRUE(settings.SetBistaticCorrection(chains, bistatic));
    EXPECT_EQ(y.IsBistaticCorrectionEnabled(), bistatic);
    EXPECT_FALSE(settings.SetBistaticCorrection(chains, bistatic));

    EXPECT_TRUE(settings.SetAntennaOffset(chains, 17));
    EXPECT_EQ(y.GetAntennaOffset(), 17);
    EXPECT_FALSE(settings.SetAntennaOffset(chains, 17));

    const bool smoothing = !x.GetObjectSmoothing();
    EXPECT_TRUE(settings.SetObjectSmoothing(chains, smoothing));
    EXPECT_EQ(y.GetObjectSmoothing(), smoothing);
    EXPECT_FALSE(settings.SetObjectSmoothing(chains, smoothing));
}

TEST(ProcessingSettingsOnAScan, TimeZeroStaysBelowTheSmallScansSamples) {
    ModelTest::RecordingModel model;
    model.VisualizeScan(ModelTest::SettingsScans::Read(ModelTest::SettingsScans::Get().image));
    std::vector<std::string> lines;
    Settings settings([&lines](const std::string& line) { lines.push_back(line); });
    const Settings::Chains chains = ChainsOf(model);
    // The time zero is a sample index, so a scan of 64 samples allows 0 to 63, and 64 is the first
    // one refused.
    for (const int sample : {64, 200})
        EXPECT_FALSE(settings.SetTimeZero(chains, sample)) << sample;
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Time zero 64 is not below the scan's 64 samples and is ignored",
                         "Time zero 200 is not below the scan's 64 samples and is ignored",
                     }));
    for (const int sample : {0, 31, 63}) {
        // Worked out before the call, since setting the sample already in force returns false
        // without being refused.
        const bool changed = sample != Settings::GetTimeZero(chains);
        EXPECT_EQ(settings.SetTimeZero(chains, sample), changed) << sample;
        EXPECT_EQ(chains[1]->GetTimeZero(), sample) << sample;
    }
}

TEST(ProcessingSettingsOnAScan, AtTheCapTheOneByteLimitsHold) {
    // The 8x8 cap: 280 A-scans per B-scan of 512 samples.
    Model model;
    model.SetRenderingEnabled(false, false);
    model.OpenScan(
        ModelTest::GeneratedScans::Get("--kind 8x8 --ascans 280 --samples 512 --sample-distance 4.75"), true);
    ASSERT_TRUE(model.HasScanData());
    Settings settings([](const std::string&) {});
    const Settings::Chains chains = ChainsOf(model);

    // 512 samples: one byte, not the scan, limits the time zero.
    EXPECT_TRUE(settings.SetTimeZero(chains, 255));
    EXPECT_EQ(chains[1]->GetTimeZero(), 255);
    // 256 and 511 are samples of this scan but do not fit in one byte; a refused value leaves 255
    // in place.
    for (const int sample : {256, 511, -1})
        EXPECT_FALSE(settings.SetTimeZero(chains, sample)) << sample;
    EXPECT_EQ(chains[0]->GetTimeZero(), 255);

    // The slab in samples of the chains' depth spacing, 1 to 255.
    double spacing[3];
    chains[0]->GetSpacing(spacing);
    // The thickness comes in mm and is kept in whole samples, so the cases are built from the
    // spacing in force. 0.4 of a sample is raised to 1 and 1000 are cut to 255, while infinity
    // gives 1 as NaN does, not the upper limit.
    const struct {
        double mm;
        int samples;
    } cases[] = {
        {10.0 * spacing[0], 10},
        {0.4 * spacing[0], 1},
        {1000.0 * spacing[0], 255},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    for (const auto& c : cases) {
        settings.SetSumUpThickness(chains, c.mm);
        EXPECT_EQ(chains[0]->GetSumUpThickness(), c.samples) << c.mm;
        EXPECT_EQ(chains[1]->GetSumUpThickness(), c.samples) << c.mm;
    }

    ASSERT_TRUE(settings.SetPermittivity(chains, 9.0f));
    EXPECT_FLOAT_EQ(chains[0]->GetPermittivity(), 9.0f);
    EXPECT_FLOAT_EQ(chains[1]->GetPermittivity(), 9.0f);
}

TEST(ProcessingSettingsInTheModel, FollowUpsAnnounceInTheirFixedOrderWithOneRender) {
    ModelTest::RecordingModel model;
    model.VisualizeScan(ModelTest::SettingsScans::Read(ModelTest::SettingsScans::Get().image));
    // The whole list is compared, so order and repeats count: the permittivity announces
    // SectionPositions twice. The cases run one after another on the same model, and the form 1 -
    // current makes sure that migration and auto gain really change.
    const struct {
        const char* change;
        std::function<void()> apply;
        std::vector<int> announced;
    } cases[] = {
        // The depth offset and the slab follow the permittivity as steps of
        // its own change, not as changes of theirs.
        {"permittivity",
         [&model] { model.SetPermittivity(7.5f); },
         {ModelBase::Permittivity, ModelBase::SectionPositions, ModelBase::SceneData,
          ModelBase::SectionPositions}},
        {"time zero",
         [&model] { model.SetTimeZero(5); },
         {ModelBase::SectionPositions, ModelBase::TimeZero, ModelBase::SceneData}},
        {"migration",
         [&model] { model.SetMigrationAlgorithm(1 - model.GetMigrationAlgorithm()); },
         {ModelBase::Contrast, ModelBase::CrossSectionData, ModelBase::SceneData,
          ModelBase::MigrationAlgorithm}},
        {"sum-up thickness", [&model] { model.SetSumUpThickness(12.0); }, {ModelBase::SumUpThickness}},
        {"depth offset", [&model] { model.SetDepthOffset(35.0, -1.0); }, {ModelBase::SceneData}},
        {"auto gain",
         [&model] { model.SetAutoGainMode(1 - model.GetAutoGainMode()); },
         {ModelBase::AutoGainMode, ModelBase::SurfaceThreshold}},
    };
    for (const auto& c : cases) {
        model.changes.clear();
        model.renders = 0;
        c.apply();
        EXPECT_EQ(model.changes, c.announced) << c.change;
        EXPECT_EQ(model.renders, 1) << c.change;
    }
}
