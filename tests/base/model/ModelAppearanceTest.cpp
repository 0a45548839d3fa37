/*
 * Checks how the model's appearance settings reach the lookup table, rulers, renderers and scene
 * decorations, and which of them are written back to the scan's settings. A test opens a generated
 * image or quick scan, calls a setter, and compares the getter, the drawn objects, the stored JSON
 * and the recorded change announcements. Opening a scan comes first, since it builds the objects
 * for that kind of scan and applies its stored settings. Tests that count announcements clear the
 * recorded list after opening, so that only the setter under test is counted.
 */
#include "tests/base/model/SettingsScans.h"

#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/model/SceneColours.h"
#include "base/vis/LookupTable.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkLookupTable.h>
#include <vtkRenderer.h>

#include <algorithm>

namespace {
using ModelTest::SettingsScans;

// Opens protected parts of the model to the tests. Each accessor follows the model's pointer anew,
// so it shows the current object even after a setter has replaced it.
class AppearanceModel : public ModelTest::RecordingModel {
public:
    LookupTable& Table() { return *crossSectionLut_; }
    const ScaleSet& Rulers() const { return *scales_; }
    bool CursorShown() const { return decorations_->IsShown(SceneDecorations::Line::CursorX); }
    bool SlabShown() const { return decorations_->IsShown(SceneDecorations::Line::SlabLowerY); }
    bool SlabMarkerShown() const { return decorations_->IsShown(SceneDecorations::Mark::SlabMarkerUpper); }
};

class Appearance : public ::testing::Test {
protected:
    void SetUp() override { log = ModelTest::RecordingWriter::Install(); }
    void Open(const std::string& path) { model.VisualizeScan(SettingsScans::Read(path)); }
    // Returns the live settings of the open scan, so it needs a scan to be open and shows a
    // setter's effect at once.
    const Json::Value& View() { return model.GetCurrentScan()->userSettings.application["Visualization"]; }
    // The table's range as fractions of the display scale.
    std::pair<double, double> Range() {
        const double* range = model.Table().table->GetTableRange();
        return {range[0] / 65535.0, range[1] / 65535.0};
    }
    // Adding 0.5 before the cast rounds to the nearest step; otherwise a channel stored as 20/255
    // could come back as 19 through a tiny floating-point loss.
    static wxColour Colour(const Scale& ruler) {
        double rgb[3] = {-1.0, -1.0, -1.0};
        ruler.GetColor(rgb);
        return wxColour(static_cast<unsigned char>(rgb[0] * 255.0 + 0.5),
                        static_cast<unsigned char>(rgb[1] * 255.0 + 0.5),
                        static_cast<unsigned char>(rgb[2] * 255.0 + 0.5));
    }
    static bool Shown(const Scale& ruler) { return ruler.GetAssembly()->GetVisibility() != 0; }

    std::shared_ptr<ModelTest::RecordingWriter> log;
    AppearanceModel model;
};
} // namespace

TEST_F(Appearance, ContrastNarrowsTheTableAroundTheMiddle) {
    Open(SettingsScans::Get().image);
    const struct {
        int percent;
        double low, high;
    } cases[] = {{100, 0.495, 0.505}, {0, 0.0, 1.0}, {-5, 0.0, 1.0}, {300, 0.495, 0.505}};
    for (const auto& c : cases) {
        // Full contrast still leaves a window of 1 % around the middle, so the range never
        // collapses to a point. Values outside 0 to 100 act like the nearer limit: -5 like 0 and
        // 300 like 100.
        model.SetCrossSectionContrast(c.percent);
        EXPECT_NEAR(Range().first, c.low, 1e-9) << c.percent;
        EXPECT_NEAR(Range().second, c.high, 1e-9) << c.percent;
    }
}

TEST_F(Appearance, ASchemeKeepsTheWindowInWholePercentAndIsStoredByName) {
    Open(SettingsScans::Get().image);
    model.SetCrossSectionContrast(34); // contrast 67: 16.5 % .. 83.5 %
    model.changes.clear();
    // Changing the scheme puts another table in place, which has to take over the window of the
    // old one. Its limits are cut to whole percent on the way: 16.5 becomes 16 and 83.5 becomes
    // 83.
    model.SetColorScheme(4);
    EXPECT_EQ(model.GetColorScheme(), 4);
    EXPECT_NE(dynamic_cast<InvGreyLUT*>(&model.Table()), nullptr);
    EXPECT_NEAR(Range().first, 0.16, 1e-9);
    EXPECT_NEAR(Range().second, 0.83, 1e-9);
    EXPECT_EQ(model.Count(ModelBase::ColorScheme), 1);
    EXPECT_EQ(View()["CrossSections"]["ColorScheme"].asString(), "Gray inverse");
}

TEST_F(Appearance, AnUnknownSchemeChangesNothingAndIsLogged) {
    Open(SettingsScans::Get().image);
    model.SetColorScheme(2);
    LookupTable* before = &model.Table();
    model.changes.clear();
    // Opening the scan may have logged something already, so the check counts from here: two
    // rejected numbers, two new records.
    const auto records = log->records.size();
    for (const int scheme : {9, -1})
        model.SetColorScheme(scheme);
    EXPECT_EQ(model.GetColorScheme(), 2);
    // The address is compared to show that the table was not even replaced by an equal one.
    EXPECT_EQ(&model.Table(), before);
    EXPECT_TRUE(model.changes.empty());
    EXPECT_EQ(log->records.size(), records + 2);
    EXPECT_EQ(View()["CrossSections"]["ColorScheme"].asString(), "Copper");
}

TEST_F(Appearance, PlainWhiteOrBlackBackgroundsSwitchTheRulersBesideTheImages) {
    Open(SettingsScans::Get().image);
    const ScaleSet& r = model.Rulers();
    // A colour unlike black and white makes it visible which rulers follow the background and
    // which keep the grid colour.
    model.SetGridColor(wxColour(10, 20, 30));
    const Scale* switched[] = {&r.quickScanLength, &r.depth, &r.imageScanDepthHorizontal,
                               &r.imageScanDepthVertical};
    const struct {
        wxColour background;
        wxColour rulers;
    } cases[] = {{*wxWHITE, *wxBLACK}, {*wxBLACK, *wxWHITE}, {wxColour(128, 128, 128), *wxWHITE}};
    // The cases share one model, so their order matters: grey comes after black, and the rulers
    // are expected to be white still.
    for (const auto& c : cases) {
        model.SetBackgroundColor(c.background);
        EXPECT_EQ(model.GetBackgroundColor(), c.background);
        for (const Scale* ruler : switched)
            EXPECT_EQ(Colour(*ruler), c.rulers) << c.background.GetAsString().ToStdString();
        EXPECT_EQ(Colour(r.quickScanDepth), wxColour(10, 20, 30));
        EXPECT_EQ(Colour(r.topView), wxColour(10, 20, 30));
    }
    // Switching the rulers must not overwrite the grid colour the user chose.
    EXPECT_EQ(model.GetGridColor(), wxColour(10, 20, 30));
}

TEST_F(Appearance, TheGridShowsTheRulersOfTheScansKind) {
    // One model opens both kinds in turn, so the second pass also shows that the quick scan's
    // rulers do not stay visible for an image scan.
    for (const bool quick : {true, false}) {
        Open(quick ? SettingsScans::Get().quick : SettingsScans::Get().image);
        const ScaleSet& r = model.Rulers();
        model.SetGridVisible(true);
        EXPECT_EQ(Shown(r.quickScanDepth), quick);
        EXPECT_EQ(Shown(r.quickScanLength), quick);
        EXPECT_EQ(Shown(r.imageScanDepthHorizontal), !quick);
        EXPECT_EQ(Shown(r.imageScanDepthVertical), !quick);
        EXPECT_TRUE(Shown(r.topView));
        EXPECT_TRUE(Shown(r.depth));
        EXPECT_TRUE(model.IsGridVisible());
        model.SetGridVisible(false);
        // The rulers have different types, and the braced list needs one common pointer type,
        // hence the casts to the base.
        for (const Scale* ruler :
             {static_cast<const Scale*>(&r.quickScanDepth), static_cast<const Scale*>(&r.topView),
              static_cast<const Scale*>(&r.imageScanDepthVertical)})
            EXPECT_FALSE(Shown(*ruler)) << quick;
        EXPECT_FALSE(model.IsGridVisible());
        EXPECT_FALSE(View()["Common"]["Grid"]["Visible"].asBool());
    }
}

TEST_F(Appearance, HidingASurfaceTakesItsDirectionOutOfTheDepthSlice) {
    Open(SettingsScans::Get().image);
    // Surface Y is switched on explicitly so that the test does not depend on the stored
    // visibility of either surface.
    model.SetSurfaceYVisible(true);
    model.SetSurfaceXVisible(false);
    EXPECT_FALSE(model.GetTopView()->GetIncludeX());
    EXPECT_TRUE(model.GetTopView()->GetIncludeY());
    EXPECT_FALSE(model.IsSurfaceXVisible());
}

TEST_F(Appearance, ThresholdIsLimitedAndARepeatChangesNothing) {
    Open(SettingsScans::Get().image);
    model.changes.clear();
    model.SetSurfaceThreshold(120);
    EXPECT_EQ(model.GetSurfaceThreshold(), 100);
    // The first call was limited to 100 before it was stored, so this one brings the same value
    // and must not announce a second change.
    model.SetSurfaceThreshold(100);
    EXPECT_EQ(model.Count(ModelBase::SurfaceThreshold), 1);
    model.SetSurfaceThreshold(-5);
    EXPECT_EQ(model.GetSurfaceThreshold(), 0);
}

TEST_F(Appearance, OpacityIsStoredAsTransparencyAndLimited) {
    Open(SettingsScans::Get().image);
    model.SetCrossSectionOpacity(50);
    EXPECT_EQ(model.GetCrossSectionOpacity(), 50);
    EXPECT_EQ(View()["CrossSections"]["Transparency"].asInt(), 50);
    // At 50 opacity and transparency are the same number; this case tells them apart. 300 is
    // limited to 100, which is stored as a transparency of 0.
    model.SetCrossSectionOpacity(300);
    EXPECT_EQ(model.GetCrossSectionOpacity(), 100);
    EXPECT_EQ(View()["CrossSections"]["Transparency"].asInt(), 0);
}

TEST_F(Appearance, BscanContrastReachesBothChainsWithoutAnnouncement) {
    Open(SettingsScans::Get().image);
    model.changes.clear();
    model.SetBscanContrast(30);
    // The percentage is handed on as a fraction, 30 as 0.3, to the processing chains of both
    // directions.
    EXPECT_FLOAT_EQ(model.GetScanObjectsX()->chain->GetContrast(), 0.3f);
    EXPECT_FLOAT_EQ(model.GetScanObjectsY()->chain->GetContrast(), 0.3f);
    EXPECT_TRUE(model.changes.empty());
}

TEST_F(Appearance, TheCursorsSlabMarkersBelongToQuickScans) {
    for (const bool quick : {true, false}) {
        Open(quick ? SettingsScans::Get().quick : SettingsScans::Get().image);
        // Hiding first gives a known start, so what is visible afterwards comes from the second
        // call.
        model.SetCursorVisible(false);
        EXPECT_FALSE(model.CursorShown());
        EXPECT_FALSE(model.SlabShown());
        EXPECT_FALSE(model.SlabMarkerShown());
        model.SetCursorVisible(true);
        EXPECT_TRUE(model.CursorShown());
        // The cursor line appears for both kinds, while the slab markers must stay hidden for an
        // image scan.
        EXPECT_EQ(model.SlabMarkerShown(), quick);
    }
}

namespace {
// Weighs the channels by how bright they look to the eye; the weights add up to 1, so the result
// runs from 0 for black to 255 for white.
double Luminance(const wxColour& c) { return 0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue(); }
} // namespace

TEST_F(Appearance, AScanWithoutStoredColoursOpensOnBlackWithReadableRulers) {
    for (const bool quick : {true, false}) {
        // As the render windows leave a fresh model: white, rulers light grey.
        AppearanceModel fresh;
        for (vtkRenderer* renderer : {fresh.GetRenderer3D(), fresh.GetRenderer2D()})
            renderer->SetBackground(1.0, 1.0, 1.0);
        auto scan = SettingsScans::Read(quick ? SettingsScans::Get().quick : SettingsScans::Get().image);
        // The test means something only if the scan brings no background of its own; the assertion
        // stops it if the generator should ever store one.
        ASSERT_FALSE(scan->userSettings.application["Visualization"]["3D"].isMember("BackgroundColor"));
        fresh.VisualizeScan(scan);

        EXPECT_EQ(fresh.GetBackgroundColor(), *wxBLACK) << quick;
        double rgb[3] = {-1.0, -1.0, -1.0};
        // The 2D renderer is read directly because it started out white and has to follow the new
        // background as well.
        fresh.GetRenderer2D()->GetBackground(rgb);
        EXPECT_EQ(ColourOf(rgb), *wxBLACK) << quick;
        const ScaleSet& r = fresh.Rulers();
        const Scale* quickRulers[] = {&r.quickScanLength, &r.depth};
        const Scale* imageRulers[] = {&r.imageScanDepthHorizontal, &r.imageScanDepthVertical};
        // Only the rulers that belong to the scan's kind are checked. On black, a difference above
        // 200 demands a ruler close to white.
        for (const Scale* ruler : quick ? quickRulers : imageRulers)
            EXPECT_GT(Luminance(Colour(*ruler)) - Luminance(fresh.GetBackgroundColor()), 200.0) << quick;
        // The default is also written into the settings of the scan, where no such entry existed
        // before.
        EXPECT_EQ(fresh.GetCurrentScan()->userSettings.application["Visualization"]["3D"]["BackgroundColor"],
                  "RGB(0,0,0)");
    }
}

TEST_F(Appearance, AStoredBackgroundIsKept) {
    auto scan = SettingsScans::Read(SettingsScans::Get().image);
    // The colour has to be in the settings before the scan is shown, because that is when the
    // background is chosen.
    scan->userSettings.application["Visualization"]["3D"]["BackgroundColor"] = "RGB(90,90,90)";
    model.VisualizeScan(scan);
    EXPECT_EQ(model.GetBackgroundColor(), wxColour(90, 90, 90));
}
