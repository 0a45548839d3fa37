/*
 * Checks how a marker display turns lists of drill holes, annotations and distances into points,
 * glyphs and numbered labels in a VTK renderer. Each test builds a display over the fixture's
 * empty renderer, feeds it the lists from Lists() and reads back points, label texts, colours or
 * the renderer's prop count. The display registers its props with the renderer when it is built
 * and takes them out when it is destroyed, so it must not outlive the renderer. Showing,
 * rebuilding and recolouring act on the same display state, which is why several tests check the
 * effect of one call after another.
 */
#include "base/model/MarkerDisplay.h"

#include "base/scan/ScanUserSettings.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>

#include <array>
#include <string>
#include <vector>

// The display on its own, over a bare renderer: no model, no scan document.

namespace {
// Two placed drill holes around a free slot, two annotations, three
// distances of which one is no value.
HDF::ScanUserSettings Lists() {
    HDF::RegisterLabelVisibilityEnums();
    HDF::ScanUserSettings settings;
    // An item read from JSON null stands for the free slot; it keeps its place in the list but
    // must yield neither a point nor a number.
    settings.markers.drillholes.items = {DrillHole(10.0, 20.0), DrillHole::FromJson(Json::Value()),
                                         DrillHole(-3.0, 7.0)};
    settings.markers.annotations.items = {AnnotationItem(1.0, 2.0, 3.0), AnnotationItem(40.0, 50.0, 60.0)};
    settings.markers.distances.items = {DistanceItem(10.5), DistanceItem::FromJson(Json::Value("x")),
                                        DistanceItem(250.0)};
    return settings;
}

std::vector<std::string> Texts(const std::vector<MarkerLabel>& labels) {
    std::vector<std::string> texts;
    for (const MarkerLabel& label : labels)
        texts.push_back(label.GetText());
    return texts;
}

// Copies the coordinates out of the pointer VTK returns, so that they compare by value with an
// expected array.
std::array<double, 3> Point(vtkPoints* points, vtkIdType k) {
    const double* p = points->GetPoint(k);
    return {p[0], p[1], p[2]};
}

class MarkerDisplayTest : public ::testing::Test {
protected:
    // Counts what the renderer holds, including hidden props, which makes it a measure of what was
    // added or left behind and not of what is visible.
    int Props() const { return renderer->GetViewProps()->GetNumberOfItems(); }

    vtkNew<vtkRenderer> renderer;
};
} // namespace

TEST_F(MarkerDisplayTest, GlyphsStartHiddenAndLeaveTheRendererWithTheDisplay) {
    {
        MarkerDisplay display(renderer);
        EXPECT_EQ(Props(), 3); // distance lines and two glyph sets
        EXPECT_FALSE(display.AreDrillholesShown());
        EXPECT_FALSE(display.AreAnnotationsShown());
        // The rebuild adds label parts on top of the three permanent props, and the end of the
        // block must remove both kinds.
        display.RebuildDrillholes(Lists(), true);
        EXPECT_GT(Props(), 3);
    }
    EXPECT_EQ(Props(), 0);
}

TEST_F(MarkerDisplayTest, DrillholesArePlacedAndNumberedBesideTheirGlyphs) {
    MarkerDisplay display(renderer);
    display.RebuildDrillholes(Lists(), true);
    vtkPoints* points = display.GetDrillholePoints();
    // Three list entries give two points because the free slot is skipped. The hole at (-3, 7)
    // therefore becomes point 1 and gets the label "2", although it is the third entry.
    ASSERT_EQ(points->GetNumberOfPoints(), 2);
    EXPECT_EQ(Point(points, 0), (std::array<double, 3>{-100.0, 10.0, 20.0}));
    EXPECT_EQ(Point(points, 1), (std::array<double, 3>{-100.0, -3.0, 7.0}));
    EXPECT_TRUE(display.AreDrillholesShown());
    EXPECT_EQ(Texts(display.GetDrillholeLabels2D()), (std::vector<std::string>{"1", "2"}));
    // "bottom_right" moves each label 32 mm along y and z.
    EXPECT_EQ(display.GetDrillholeLabels2D()[1].GetPosition(), (std::array<double, 3>{-100.0, 29.0, 39.0}));

    HDF::ScanUserSettings off = Lists();
    off.drillholeLabel2D = Label2DVisibility::off;
    display.RebuildDrillholes(off, true);
    EXPECT_TRUE(display.GetDrillholeLabels2D().empty());
    // An empty list must also drop the points of the previous rebuild, not just hide them.
    display.RebuildDrillholes(HDF::ScanUserSettings(), false);
    EXPECT_EQ(display.GetDrillholePoints()->GetNumberOfPoints(), 0);
    EXPECT_FALSE(display.AreDrillholesShown());
}

TEST_F(MarkerDisplayTest, AnnotationsStandInEachViewOfTheScanKind) {
    const struct {
        bool quick;
        std::vector<std::string> labels;
    } cases[] = {{true, {"1", "1", "2", "2"}}, {false, {"1", "1", "1", "2", "2", "2"}}};
    for (const auto& c : cases) {
        MarkerDisplay display(renderer);
        display.RebuildAnnotations(Lists(), true, c.quick, 100.0, 500.0);
        vtkPoints* points = display.GetAnnotationPoints();
        // Points are grouped by annotation: with two views per item the second annotation starts
        // at index 2, with three at index 3.
        const vtkIdType perItem = c.quick ? 2 : 3;
        ASSERT_EQ(points->GetNumberOfPoints(), 2 * perItem) << c.quick;
        // The second annotation (40, 50, depth 60): top view, X section, Y section.
        EXPECT_EQ(Point(points, perItem), (std::array<double, 3>{-1600.0, 40.0, 50.0}));
        // The last two arguments of the rebuild shift the depth into each section: 60 + 100 = 160
        // along z here, and 60 + 500 = 560 along y for the Y section, which quick scans do not
        // have.
        EXPECT_EQ(Point(points, perItem + 1), (std::array<double, 3>{-1600.0, 40.0, 160.0}));
        if (!c.quick) {
            EXPECT_EQ(Point(points, perItem + 2), (std::array<double, 3>{-1600.0, 560.0, 50.0}));
        }
        EXPECT_EQ(Texts(display.GetAnnotationLabels2D()), c.labels) << c.quick;
    }
}

TEST_F(MarkerDisplayTest, HiddenAnnotationsFollowTheListAndComeBackCurrent) {
    MarkerDisplay display(renderer);
    const HDF::ScanUserSettings settings = Lists();
    display.RebuildAnnotations(settings, true, true, 0.0, 0.0);
    const int shown = Props();
    display.ShowAnnotations(false, &settings);
    const int hidden = Props();
    EXPECT_LT(hidden, shown);

    HDF::ScanUserSettings one = settings;
    one.markers.annotations.items.pop_back();
    // Passing true here does not undo the earlier hide: no prop comes back, yet the points are
    // rebuilt from the shortened list, one annotation in two views.
    display.RebuildAnnotations(one, true, true, 0.0, 0.0);
    EXPECT_FALSE(display.AreAnnotationsShown());
    EXPECT_EQ(Props(), hidden);
    EXPECT_EQ(display.GetAnnotationPoints()->GetNumberOfPoints(), 2);

    // Labels are made from the settings passed in, so the removed second annotation must not
    // reappear.
    display.ShowAnnotations(true, &one);
    EXPECT_TRUE(display.AreAnnotationsShown());
    EXPECT_EQ(Texts(display.GetAnnotationLabels2D()), (std::vector<std::string>{"1", "1"}));
    EXPECT_GT(Props(), hidden);
}

TEST_F(MarkerDisplayTest, DistancesRunFromTheTopOfTheSectionToTheBottomGiven) {
    MarkerDisplay display(renderer);
    display.PlaceDistances(Lists(), 330.0);
    vtkPoints* points = display.GetDistancePoints();
    // The entry without a value is skipped, leaving two lines of two points each. Point 0 is the
    // top end of the first line, point 3 the bottom end of the second, at the given 330.
    ASSERT_EQ(points->GetNumberOfPoints(), 4);
    EXPECT_EQ(Point(points, 0), (std::array<double, 3>{-1600.0, 10.5, 15.0}));
    EXPECT_EQ(Point(points, 3), (std::array<double, 3>{-1600.0, 250.0, 330.0}));
    display.ShowDistances(true);
    EXPECT_TRUE(display.AreDistancesShown());
    display.ShowDistances(false);
    EXPECT_FALSE(display.AreDistancesShown());
}

TEST_F(MarkerDisplayTest, OnlyLabelsBesideTheirGlyphsTakeTheMarkerColour) {
    MarkerDisplay display(renderer);
    HDF::ScanUserSettings settings = Lists();
    display.RebuildDrillholes(settings, true);
    // The return value tells whether labels took the colour. Without settings none do, but the
    // glyph colour is stored all the same.
    EXPECT_FALSE(display.RecolourDrillholes(wxColour(0, 0, 255), nullptr));
    EXPECT_EQ(display.GetDrillholeColour(), wxColour(0, 0, 255));
    EXPECT_TRUE(display.RecolourDrillholes(wxColour(255, 255, 0), &settings));
    EXPECT_EQ(display.GetDrillholeColour(), wxColour(255, 255, 0));
    settings.drillholeLabel2D = Label2DVisibility::off;
    // Labels from the earlier rebuild still exist here; the setting that turns them off is what
    // decides the result.
    EXPECT_FALSE(display.RecolourDrillholes(wxColour(1, 2, 3), &settings));
    EXPECT_FALSE(display.RecolourAnnotations(wxColour(1, 2, 3), &settings)); // no labels yet
    EXPECT_EQ(display.GetAnnotationColour(), wxColour(1, 2, 3));
    display.RecolourDistances(wxColour(9, 8, 7));
    EXPECT_EQ(display.GetDistanceColour(), wxColour(9, 8, 7));
}

TEST_F(MarkerDisplayTest, ASizeScalesGlyphsLabelsAndTheirShift) {
    MarkerDisplay display(renderer);
    std::array<double, 6> glyphs[2];
    double label[2] = {};
    std::array<double, 3> shifted[2];
    for (const double size : {1.0, 2.0}) {
        // The same display is resized and rebuilt, so the second pass also shows that nothing from
        // size 1 is left in the measurements.
        display.SetSize(size);
        display.RebuildDrillholes(Lists(), true);
        const int i = size == 1.0 ? 0 : 1;
        // The drill-hole glyphs come second, after the distance lines.
        auto* actor = vtkActor::SafeDownCast(renderer->GetViewProps()->GetItemAsObject(1));
        // The lookup relies on the order in which props were added; the cast gives null for a prop
        // of another type, and the test stops before using it.
        ASSERT_TRUE(actor);
        actor->GetBounds(glyphs[i].data());
        label[i] = display.GetDrillholeLabels2D()[1].GetTextFollower()->GetScale()[0];
        shifted[i] = display.GetDrillholeLabels2D()[1].GetPosition();
    }
    EXPECT_EQ(display.GetSize(), 2.0);
    // Two holes 37 mm apart along y plus one glyph (40 mm across) each way.
    EXPECT_NEAR(glyphs[0][3] - glyphs[0][2], 13.0 + 40.0, 1e-6);
    // Bounds 2 and 3 are the lowest and highest y. The holes at y = -3 and y = 10 lie 13 mm apart
    // whatever the size, and only the glyph width doubles: 53 mm in total at size 1, 93 mm at size
    // 2.
    EXPECT_NEAR(glyphs[1][3] - glyphs[1][2], 13.0 + 80.0, 1e-6);
    EXPECT_DOUBLE_EQ(label[0], 24.0);
    EXPECT_DOUBLE_EQ(label[1], 48.0);
    EXPECT_EQ(shifted[0], (std::array<double, 3>{-100.0, 29.0, 39.0}));
    // The label shift grows with the size too, from 32 to 64 mm: -3 + 64 = 61 and 7 + 64 = 71.
    EXPECT_EQ(shifted[1], (std::array<double, 3>{-100.0, 61.0, 71.0}));
}
