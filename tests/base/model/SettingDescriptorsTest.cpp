#include "tests/base/model/SettingsScans.h"

#include "base/model/SettingDescriptors.h"
#include "base/model/SettingsKeys.h"
#include "base/scan/ScanUserSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The table's writer on its own: it fills a settings record of the test's, not the
// open scan's, so each case sees exactly what one change type writes.

namespace {
using ModelTest::SettingsScans;

// Every path to a value that is no object, members joined with "/".
void Leaves(const Json::Value& value, const std::string& prefix, std::set<std::string>& out) {
    if (!value.isObject()) {
        out.insert(prefix);
        return;
    }
    for (const std::string& name : value.getMemberNames())
        Leaves(value[name], prefix.empty() ? name : prefix + "/" + name, out);
}

std::set<std::string> Leaves(const Json::Value& value) {
    std::set<std::string> out;
    if (!value.isNull())
        Leaves(value, "", out);
    return out;
}

class SettingDescriptorsTest : public ::testing::Test {
protected:
    void SetUp() override { log = ModelTest::RecordingWriter::Install(); }
    void Open(const std::string& path) { model.VisualizeScan(SettingsScans::Read(path)); }
    ScanUserSettings Written(int changeType) const {
        ScanUserSettings settings;
        SettingDescriptors::Write(model, changeType, settings);
        return settings;
    }

    std::shared_ptr<ModelTest::RecordingWriter> log;
    ModelTest::RecordingModel model;
};
} // namespace

TEST_F(SettingDescriptorsTest, EachChangeTypeWritesItsOwnValuesOnly) {
    Open(SettingsScans::Get().image);
    const struct {
        int type;
        std::set<std::string> paths;
    } cases[] = {
        {ModelBase::SceneData, {}},
        {ModelBase::SectionPositions, {}},
        {ModelBase::Permittivity, {"Processing/Permittivity"}},
        {ModelBase::TimeZero, {"Processing/TimeZero"}},
        {ModelBase::SurfaceThreshold, {"Visualization/3D/SurfaceThreshold"}},
        {ModelBase::Transparency, {"Visualization/CrossSections/Transparency"}},
        {ModelBase::CursorPosition,
         {"Visualization/Cursor/X", "Visualization/Cursor/Y", "Visualization/Cursor/Z"}},
        {ModelBase::Overlays, {"Processing/Overlays"}},
        {ModelBase::Drillholes, {}},
        {ModelBase::All + 1, {}},
    };
    for (const auto& c : cases) {
        const ScanUserSettings settings = Written(c.type);
        EXPECT_EQ(Leaves(settings.application), c.paths) << c.type;
        EXPECT_TRUE(settings.information.isNull()) << c.type;
    }
}

TEST_F(SettingDescriptorsTest, ValuesAreThoseTheModelReportsBack) {
    Open(SettingsScans::Get().image);
    model.SetCrossSectionOpacity(70);
    model.SetComment("Bewehrung \xc3\xbc");
    model.SetBackgroundColor(wxColour(1, 2, 3));
    EXPECT_EQ(Written(ModelBase::Permittivity).application["Processing"]["Permittivity"].asDouble(),
              static_cast<double>(model.GetPermittivity()));
    EXPECT_EQ(Written(ModelBase::Transparency).application["Visualization"]["CrossSections"]["Transparency"],
              30);
    EXPECT_EQ(Written(ModelBase::Comment).information["Comment"].asString(), "Bewehrung \xc3\xbc");
    const ScanUserSettings colours = Written(ModelBase::Colors);
    EXPECT_EQ(colours.application["Visualization"]["3D"]["BackgroundColor"].asString(), "RGB(1,2,3)");
    EXPECT_EQ(colours.markers.drillholes.color, ColourToString(model.GetDrillholeMarkersColor()));
    EXPECT_EQ(colours.markers.distances.color, ColourToString(model.GetQsrMarkersColor()));
}

TEST_F(SettingDescriptorsTest, TheSecondDirectionIsWrittenForImageScansOnly) {
    for (const bool quick : {true, false}) {
        Open(quick ? SettingsScans::Get().quick : SettingsScans::Get().image);
        const std::set<std::string> visible = Leaves(Written(ModelBase::Visibility).application);
        const std::set<std::string> colours = Leaves(Written(ModelBase::Colors).application);
        EXPECT_EQ(visible.count("Visualization/3D/SurfaceY/Visible"), quick ? 0u : 1u);
        EXPECT_EQ(visible.count("Visualization/3D/OutlineY/Visible"), quick ? 0u : 1u);
        EXPECT_EQ(colours.count("Visualization/3D/SurfaceY/Color"), quick ? 0u : 1u);
        EXPECT_EQ(visible.count("Visualization/3D/SurfaceX/Visible"), 1u) << quick;
        EXPECT_EQ(colours.count("Visualization/3D/BackgroundColor"), 1u) << quick;
    }
}

TEST_F(SettingDescriptorsTest, AllWritesTheCameraBesideEveryValueAndKeepsForeignMembers) {
    Open(SettingsScans::Get().image);
    ScanUserSettings settings;
    settings.application["Processing"]["Gain"] = 12;
    SettingDescriptors::Write(model, ModelBase::All, settings);
    const std::set<std::string> all = Leaves(settings.application);
    EXPECT_EQ(settings.application["Processing"]["Gain"], 12);
    EXPECT_TRUE(settings.application["Visualization"]["3D"]["Camera"].isObject());
    for (const int type : {ModelBase::Permittivity, ModelBase::Visibility, ModelBase::Colors,
                           ModelBase::CursorPosition, ModelBase::SumUpType})
        for (const std::string& path : Leaves(Written(type).application))
            EXPECT_EQ(all.count(path), 1u) << path;
    EXPECT_TRUE(settings.information.isMember("Comment"));
}
