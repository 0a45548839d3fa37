/*
 * Checks how a model takes its settings from a JSON configuration text or file. SetConfigString
 * and LoadConfigFile take in the text and report whether they could; the values reach the model in
 * the ReadConfig call that follows. The tests start from an opened scan at permittivity 6.3, and
 * the text is reset after each one because it is set through a static call and so is not tied to
 * one model.
 */
#include "tests/base/model/SettingsScans.h"

#include "src/Imaging/AlgoBase.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using ModelTest::SettingsScans;

class ModelConfig : public ::testing::Test {
protected:
    void SetUp() override {
        model.VisualizeScan(SettingsScans::Read(SettingsScans::Get().image));
        model.SetPermittivity(6.3f);
        model.changes.clear();
    }
    void TearDown() override { TPX::AlgoBase::SetConfigString("{}"); }

    ModelTest::RecordingModel model;
};

TEST_F(ModelConfig, GlobalDepthOffsetIsReadInMetres) {
    // The text holds metres, the model millimetres: 0.05 becomes 50 and a slope of -0.002 becomes
    // -2. Offsets are held within 0 to 100, so 0.15 gives 100, and so does true, which fits a
    // reading as 1 m. A string is not taken as a number, and without a usable offset the slope is
    // ignored too. All cases share one model, so 39.8 and -1.42 are restored defaults, not
    // leftovers of the case before.
    const struct {
        const char* global;
        double offset;
        double slope;
    } cases[] = {
        {R"("DepthOffset": 0.05, "DepthOffsetSlope": -0.002)", 50.0, -2.0},
        {R"("DepthOffset": 0.05)", 50.0, -1.42},
        {R"("DepthOffset": 0.15)", 100.0, -1.42},
        {R"("DepthOffset": -0.01)", 0.0, -1.42},
        {R"("DepthOffset": "0.04", "DepthOffsetSlope": -0.002)", 39.8, -1.42},
        {R"("DepthOffset": true)", 100.0, -1.42},
        {R"("DepthOffsetSlope": -0.002)", 39.8, -1.42},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(model.SetConfigString(std::string(R"({"Global": {)") + c.global + "}}")) << c.global;
        model.ReadConfig();
        EXPECT_NEAR(model.GetDepthOffsetConstant(), c.offset, 1e-9) << c.global;
        EXPECT_NEAR(model.GetDepthOffsetSlope(), c.slope, 1e-9) << c.global;
    }
    EXPECT_EQ(model.changes.back(), ModelBase::All);
}

TEST_F(ModelConfig, PermittivityWithinTheToleranceIsNoChange) {
    // 6.3005 differs from 6.3 by only 0.0005, so the old value stays and no change is reported,
    // yet the offset in the same text is still applied.
    ASSERT_TRUE(model.SetConfigString(R"({"Global": {"Permittivity": 6.3005, "DepthOffset": 0.05}})"));
    model.ReadConfig();
    EXPECT_EQ(model.Count(ModelBase::Permittivity), 0);
    EXPECT_FLOAT_EQ(model.GetPermittivity(), 6.3f);
    EXPECT_NEAR(model.GetDepthOffsetConstant(), 50.0, 1e-9);

    ASSERT_TRUE(model.SetConfigString(R"({"Global": {"Permittivity": 8.5}})"));
    model.ReadConfig();
    EXPECT_EQ(model.Count(ModelBase::Permittivity), 1);
    EXPECT_FLOAT_EQ(model.GetPermittivity(), 8.5f);
}

TEST_F(ModelConfig, ConfigurationTextRoundTrips) {
    const std::string text = R"({"Global": {"DepthOffset": 0.02}})";
    EXPECT_TRUE(model.SetConfigString(text));
    EXPECT_EQ(model.GetConfigString(), text);
    // A text that cannot be parsed is refused as a whole, and the last good one stays in place.
    EXPECT_FALSE(model.SetConfigString("{ not json"));
    EXPECT_EQ(model.GetConfigString(), text);
}

TEST_F(ModelConfig, FilesAreLoadedByTheirUtf8Path) {
    KdTest::TempFolder folder("model-config");
    std::filesystem::create_directories(folder.Path("Prüfung"));
    const std::string path = folder.Path("Prüfung").string() + "/kernel.cfg";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(path) << R"({"Global": {"DepthOffset": 0.07}})";
    ASSERT_TRUE(model.LoadConfigFile(path));
    model.ReadConfig();
    EXPECT_NEAR(model.GetDepthOffsetConstant(), 70.0, 1e-9);
    // No path means no file, not "kernel.cfg" of the working folder.
    EXPECT_FALSE(model.LoadConfigFile(""));
    EXPECT_FALSE(model.LoadConfigFile(folder.Path("missing.cfg").string()));
}
} // namespace
