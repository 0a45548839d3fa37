/*
 * Checks that a model and the "Application" JSON document of its current scan keep in step in both
 * directions. Values placed in the document before the scan is visualized must come out of the
 * model's getters, and setters must write their texts and numbers back under the right keys. Most
 * tests open a scan first, since the document belongs to the scan, and then compare JSON, getters,
 * announced changes and log lines. The conversions between indexes or colours and their stored
 * texts are checked without a scan.
 */
#include "tests/base/model/SettingsScans.h"

#include "base/model/SettingsKeys.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
using ModelTest::SettingsScans;

class ModelSettings : public ::testing::Test {
protected:
    // Installed before the test body runs, so that lines logged while a scan opens are kept too.
    // The writer is new for each test, which keeps Logged from finding lines of an earlier one.
    void SetUp() override { log = ModelTest::RecordingWriter::Install(); }

    // Applies the image (or quick) scan with its "Application" document
    // changed by edit.
    template <typename Edit> void Open(const std::string& path, Edit&& edit) {
        // The edit comes between reading and visualizing, so the model meets the changed values as
        // if the file had held them.
        auto scan = SettingsScans::Read(path);
        edit(*scan);
        model.VisualizeScan(scan);
    }
    void Open(const std::string& path) {
        Open(path, [](HDF::Scan&) {});
    }
    // The reference points into the current scan: it needs an open scan and may go stale when
    // another one replaces it, so it is fetched anew after each Open. A test that wants the state
    // of one moment takes a copy.
    Json::Value& Application() { return model.GetCurrentScan()->userSettings.application; }
    bool Logged(const std::string& start) const {
        // rfind with position 0 can match only at the start, so a caller gives the beginning of a
        // line and may leave out the rest.
        for (const auto& record : log->records)
            if (record.text.rfind(start, 0) == 0)
                return true;
        return false;
    }

    std::shared_ptr<ModelTest::RecordingWriter> log;
    ModelTest::RecordingModel model;
};

TEST_F(ModelSettings, ColourTexts) {
    EXPECT_EQ(ColourToString(wxColour(12, 0, 255)), "RGB(12,0,255)");
    const auto parsed = ColourFromString("RGB(12,0,255)");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, wxColour(12, 0, 255));
    // The hex form is read as well, while ColourToString writes the RGB form, so a stored
    // "#ff0000" turns into "RGB(255,0,0)" once it is written back.
    EXPECT_EQ(*ColourFromString("#ff0000"), wxColour(255, 0, 0));
    EXPECT_FALSE(ColourFromString("RGB(12,0"));
    EXPECT_FALSE(ColourFromString(""));
}

TEST(SettingsKeys, NamesAndStoredTexts) {
    // Shown and stored texts are listed apart because they may differ: algorithm 1 is shown as
    // "Advanced" but stored as "Kirchhoff". Index 3 is a gap within the removal modes, as 4 is in
    // use again.
    const struct {
        wxString name;
        std::string key;
        const char* shown;
        const char* stored;
    } cases[] = {
        {MigrationAlgorithmName(1), MigrationAlgorithmKey(1), "Advanced", "Kirchhoff"},
        {BgRemovalModeName(0), BgRemovalModeKey(0), "Selective", "Selective"},
        {BgRemovalModeName(3), BgRemovalModeKey(3), "", ""},
        {BgRemovalModeName(4), BgRemovalModeKey(4), ".Surface", "Surface"},
        {AutoGainModeName(1), AutoGainModeKey(1), "Deep", "Deep"},
        {SumUpTypeName(1), SumUpTypeKey(1), "Mean", "Mean"},
        {CrossSectionDataName(4), CrossSectionDataKey(4), "5 Raw", "Raw"},
        {CrossSectionDataName(5), CrossSectionDataKey(5), "", ""},
        {MigrationAlgorithmName(-1), MigrationAlgorithmKey(-1), "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name.utf8_string(), c.shown);
        EXPECT_EQ(c.key, c.stored);
    }
    EXPECT_EQ(ColorSchemeKey(4), "Gray inverse");
    EXPECT_EQ(ColorSchemeFromKey("Dark gray"), 8);
    EXPECT_FALSE(BgRemovalModeFromKey(""));
}

TEST_F(ModelSettings, ColoursOfTheSecondDirectionAreStoredForImageScansOnly) {
    for (const bool quick : {true, false}) {
        Open(quick ? SettingsScans::Get().quick : SettingsScans::Get().image);
        // Emptied first, so that a key found below was written by the colour change and not left
        // from the file.
        Application()["Visualization"]["3D"] = Json::objectValue;
        model.SetSurfaceXColor(wxColour(12, 0, 255));
        const Json::Value& view3D = Application()["Visualization"]["3D"];
        EXPECT_EQ(view3D["SurfaceX"]["Color"].asString(), "RGB(12,0,255)");
        EXPECT_EQ(view3D.isMember("SurfaceY"), !quick);
        EXPECT_EQ(view3D.isMember("OutlineY"), !quick);
    }
}

TEST_F(ModelSettings, EachChangeTypeWritesOnlyItsOwnKeys) {
    Open(SettingsScans::Get().image);
    const Json::Value before = Application();
    for (const int type : {0, 1, 19, 20, 21, -1, 24})
        model.StoreSettingToJson(type);
    EXPECT_EQ(Application(), before);

    // Starting from an empty object makes the list of member names exactly what the one setter
    // wrote.
    Application()["Processing"] = Json::objectValue;
    model.SetMigrationAlgorithm(1);
    EXPECT_EQ(Application()["Processing"].getMemberNames(), std::vector<std::string>{"MigrationAlgorithm"});
    EXPECT_EQ(Application()["Processing"]["MigrationAlgorithm"].asString(), "Kirchhoff");

    ModelTest::RecordingModel empty;
    empty.StoreSettingToJson(ModelBase::All); // no scan: nothing to write into
}

TEST_F(ModelSettings, AllWritesEveryKeyWithItsType) {
    Open(SettingsScans::Get().image);
    model.NotifyChange(ModelBase::All);
    const Json::Value& app = Application();
    EXPECT_TRUE(app["Processing"]["Permittivity"].isDouble());
    // The exact type is compared because isInt() would also accept a real number with a whole
    // value.
    EXPECT_EQ(app["Processing"]["TimeZero"].type(), Json::intValue);
    EXPECT_EQ(app["Processing"]["BgRemovalMode"].asString(), "Median");
    EXPECT_EQ(app["Processing"]["AutoGainMode"].asString(), "Standard");
    EXPECT_TRUE(app["Processing"]["ObjectSmoothing"].isBool());
    EXPECT_TRUE(app["Processing"]["Overlays"].isArray());
    const Json::Value& view = app["Visualization"];
    EXPECT_TRUE(view["3D"]["Camera"].isObject());
    EXPECT_EQ(view["3D"]["SurfaceThreshold"].type(), Json::intValue);
    EXPECT_TRUE(view["CrossSections"]["Z"]["SumUpThickness"].isDouble());
    EXPECT_EQ(view["CrossSections"]["Z"]["SumUpType"].asString(), "Max");
    EXPECT_TRUE(view["Cursor"]["Z"].isDouble());
    const auto& markers = model.GetCurrentScan()->userSettings.markers;
    EXPECT_EQ(markers.drillholes.color, "RGB(255,0,0)"); // read as "#ff0000"
    EXPECT_EQ(markers.depthCalibration["Color"].asString().rfind("RGB(", 0), 0u);
}

TEST_F(ModelSettings, StoredValuesAreApplied) {
    Open(SettingsScans::Get().image, [](HDF::Scan& scan) {
        Json::Value& app = scan.userSettings.application;
        app["Processing"]["BgRemovalMode"] = "Surface";
        app["Processing"]["TimeZero"] = 9;
        app["Visualization"]["CrossSections"]["Transparency"] = 30;
        app["Visualization"]["CrossSections"]["ColorScheme"] = "Copper";
        app["Visualization"]["3D"]["SurfaceX"]["Color"] = "RGB(12,0,255)";
        app["Visualization"]["3D"]["OutlineX"]["Visible"] = false;
    });
    EXPECT_EQ(model.GetBgRemovalMode(), 0);
    EXPECT_EQ(model.GetTimeZero(), 9);
    // The document holds the transparency and the model the opacity, which add up to 100: 100 - 30
    // = 70. Storing below turns 70 back into 30, so a round trip keeps the file's value.
    EXPECT_EQ(model.GetCrossSectionOpacity(), 70);
    EXPECT_EQ(model.GetColorScheme(), 2);
    EXPECT_EQ(model.GetSurfaceXColor(), wxColour(12, 0, 255));
    EXPECT_FALSE(model.IsOutlineXVisible());
    model.StoreSettingToJson(ModelBase::Transparency);
    EXPECT_EQ(Application()["Visualization"]["CrossSections"]["Transparency"].asInt(), 30);
}

TEST_F(ModelSettings, MissingViewSettingsGiveTheDefaults) {
    Open(SettingsScans::Get().image,
         [](HDF::Scan& scan) { scan.userSettings.application.removeMember("Visualization"); });
    EXPECT_EQ(model.GetSurfaceThreshold(), 55);
    EXPECT_TRUE(model.IsGridVisible());
    EXPECT_EQ(model.GetColorScheme(), 0);
    EXPECT_EQ(model.GetCrossSectionData(), 0);
    EXPECT_EQ(model.GetCrossSectionContrast(), 40);
    EXPECT_EQ(model.GetCursorX(), 0.0);
    EXPECT_EQ(model.GetSumUpThickness(), 0.0);
    EXPECT_FALSE(model.IsCameraRestored());
}

TEST_F(ModelSettings, StoredValuesOutsideTheirTypeAreRepaired) {
    Open(SettingsScans::Get().image, [](HDF::Scan& scan) {
        Json::Value& app = scan.userSettings.application;
        app["Processing"]["TimeZero"] = 300;
        app["Visualization"]["CrossSections"]["Transparency"] = 250;
        app["Visualization"]["CrossSections"]["Contrast"] = -20;
        app["Visualization"]["3D"]["SurfaceX"]["Color"] = "RGB(12,0";
        // The permittivity is a field of the scan, not a key of the document, but it is repaired
        // during the same open.
        scan.permittivity = std::numeric_limits<float>::quiet_NaN();
    });
    EXPECT_EQ(model.GetTimeZero(), 1); // the chain's own, not 300 - 256
    EXPECT_TRUE(Logged("Stored TimeZero 300 is outside 0..255"));
    // 100 - 250 would be -150; the opacity stops at 0.
    EXPECT_EQ(model.GetCrossSectionOpacity(), 0);
    EXPECT_EQ(model.GetCrossSectionContrast(), 1); // the table's narrowest contrast
    EXPECT_TRUE(Logged("Stored colour 'RGB(12,0' is not a colour"));
    EXPECT_FLOAT_EQ(model.GetPermittivity(), 6.3f);
    EXPECT_TRUE(Logged("ERROR: Invalid permittivity 'nan'"));
}

TEST_F(ModelSettings, RevertRestoresTheOpenedSettings) {
    Open(SettingsScans::Get().image);
    const Json::Value opened = Application();
    model.SetTimeZero(20);
    model.SetPermittivity(9.0f);
    model.SetSurfaceThreshold(80);
    // Without a real difference here, the checks after the revert could pass with nothing
    // restored.
    ASSERT_NE(Application(), opened);
    model.changes.clear();
    model.RevertSettings();
    EXPECT_EQ(model.GetTimeZero(), 20); // not stored in the opened file
    EXPECT_FLOAT_EQ(model.GetPermittivity(), 5.5f);
    EXPECT_EQ(model.GetSurfaceThreshold(), 55);
    EXPECT_EQ(model.changes.back(), ModelBase::All);
}
} // namespace
