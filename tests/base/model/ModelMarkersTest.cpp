/*
 * Drill-hole and annotation markers are exercised through the model: a case places the cursor,
 * adds, finds or removes an item there, and then compares the item list with the points, labels
 * and notifications built from it. The list lives in the open scan's user settings, and the VTK
 * points and 2D labels are derived from it, so an item changed directly in the list shows after a
 * rebuild or update. A removed item leaves a slot without a position, which is why the number of
 * items and the number of placed items are checked separately. The last cases cover the label disc
 * colours, the colour tables, and markers that come from a stored scan rather than from the
 * cursor.
 */
#include "base/model/ColorSchemes.h"
#include "base/scan/Scan.h"
#include "base/vis/LookupTable.h"
#include "base/vis/Markers.h"
#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/ModelTestSupport.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkImageActor.h>
#include <vtkPoints.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {
// GoogleTest builds a new fixture for each case, so the model starts without a scan until the case
// calls Open. One case leaves it that way on purpose.
class Markers : public ::testing::Test {
protected:
    // The generated scans carry markers of their own; the cases start empty.
    void Open(const char* options) {
        model.OpenScan(ModelTest::GeneratedScans::Get(options), true);
        // The lists belong to the scan, so they are emptied after it is open. Without this the
        // indexes and counts expected below would be shifted by the generated markers.
        model.RemoveAllDrillholes();
        model.RemoveAllAnnotations();
    }
    // Leaves the cursor on the new hole. A drill hole has just x and y, so the depth given here is
    // zero.
    void AddDrillhole(double x, double y) {
        model.PlaceCursor(x, y, 0.0);
        model.AddDrillholeAtCursor();
    }
    // The cursor stays on the new annotation, so a following removal at the cursor hits it without
    // another PlaceCursor.
    void AddAnnotation(double x, double y, double z) {
        model.PlaceCursor(x, y, z);
        model.AddAnnotationAtCursor();
    }
    // The point set keeps single precision; values are rounded to match.
    static std::vector<std::array<float, 3>> Points(vtkPoints* points) {
        std::vector<std::array<float, 3>> all;
        for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
            const double* p = points->GetPoint(i);
            all.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        }
        return all;
    }
    // Expected values are written as doubles and narrowed with the same cast as in Points, so the
    // two vectors can be compared exactly even for values read from actors at run time.
    static std::vector<std::array<float, 3>> Rounded(const std::vector<std::array<double, 3>>& points) {
        std::vector<std::array<float, 3>> all;
        for (const auto& p : points)
            all.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        return all;
    }
    // The disc stands for the whole label here; the text and ring followers are not looked up.
    bool InRenderer2D(const MarkerLabel& label) {
        return model.GetRenderer2D()->HasViewProp(label.GetDiscFollower()) != 0;
    }
    ModelTest::CountingModel model;
};

double X(const DrillHole* hole) {
    double x = 0.0, y = 0.0;
    hole->GetPosition(x, y);
    return x;
}
} // namespace

TEST_F(Markers, TheHitRadiusIsStrictAndAnAnnotationsDepthCounts) {
    Open(ModelTest::ImageScan);
    AddDrillhole(100, 50);
    // The radius is 10 mm and the limit itself is a miss. From the hole at (100, 50), (106, 58) is
    // sqrt(36 + 64) = 10 away and not found, while (106, 57.9) is sqrt(36 + 62.41) = 9.92 away and
    // found.
    const struct {
        double x, y;
        bool found;
    } cases[] = {{106, 58, false}, {106, 57.9, true}, {100, 50, true}, {100, 60, false}, {100, 59.99, true}};
    for (const auto& c : cases) {
        model.PlaceCursor(c.x, c.y, 0.0);
        EXPECT_EQ(model.IsDrillholeAtCursor(), c.found) << c.x << ", " << c.y;
    }
    // The cursor then stays at the annotation's x and y, so depth alone decides: 45 is 15 from 30
    // and misses, 39.99 is 9.99 from it and hits.
    AddAnnotation(100, 50, 30);
    model.PlaceCursor(100, 50, 45);
    EXPECT_FALSE(model.IsAnnotationAtCursor());
    model.PlaceCursor(100, 50, 39.99);
    EXPECT_TRUE(model.IsAnnotationAtCursor());
}

TEST_F(Markers, TheLowerIndexWinsAndRemovalShiftsLaterItemsWithTheirData) {
    Open(ModelTest::ImageScan);
    AddDrillhole(100, 50);
    AddDrillhole(104, 50);
    AddDrillhole(300, 80);
    // Marks the third hole with its own data, so that the shift after the removal can be told from
    // a mere move of coordinates.
    model.GetDrillhole(2)->SetDiameter(12.0);
    model.GetDrillhole(2)->SetAnnotation("pipe");
    // Both holes at 100 and 104 are 2 mm from the cursor, so distance cannot decide and index 0 is
    // returned.
    model.PlaceCursor(102, 50, 0);
    EXPECT_EQ(model.FindDrillholeAtCursor(), 0);
    model.RemoveDrillholeAtCursor();
    // The list keeps its length of three: the later holes move down by one, and the slot without a
    // position ends up last.
    ASSERT_EQ(model.GetDrillholeCount(), 3);
    EXPECT_EQ(model.GetPlacedDrillholeCount(), 2);
    EXPECT_DOUBLE_EQ(X(model.GetDrillhole(0)), 104.0);
    EXPECT_DOUBLE_EQ(X(model.GetDrillhole(1)), 300.0);
    EXPECT_EQ(model.GetDrillhole(1)->GetDiameter(), 12.0);
    EXPECT_EQ(model.GetDrillhole(1)->GetAnnotation(), "pipe");
    EXPECT_FALSE(model.GetDrillhole(2)->HasPosition());
}

TEST_F(Markers, AFreedSlotIsReusedAndRemoveAllEmptiesTheList) {
    Open(ModelTest::ImageScan);
    AddAnnotation(100, 50, 30);
    model.GetAnnotation(0)->SetUser("kim");
    // The cursor still stands where AddAnnotation put it, so this removes the annotation just
    // added.
    model.RemoveAnnotationAtCursor();
    // Removing one item frees its slot but does not shorten the list; RemoveAllAnnotations below
    // does shorten it to zero.
    EXPECT_EQ(model.GetAnnotationCount(), 1);
    EXPECT_EQ(model.GetPlacedAnnotationCount(), 0);
    EXPECT_EQ(model.GetAnnotation(0)->GetUser(), "") << "the freed slot is reset";
    AddAnnotation(200, 60, 10);
    EXPECT_EQ(model.GetAnnotationCount(), 1) << "the free slot is reused";
    EXPECT_EQ(model.GetPlacedAnnotationCount(), 1);
    model.RemoveAllAnnotations();
    EXPECT_EQ(model.GetAnnotationCount(), 0);
    model.RemoveAllDrillholes();
    EXPECT_EQ(model.GetDrillholeCount(), 0);
}

TEST_F(Markers, IndexesOutsideTheListGiveNull) {
    Open(ModelTest::ImageScan);
    AddDrillhole(100, 50);
    // With one hole in the list, index 1 equals the count and is the first one past the end.
    EXPECT_EQ(model.GetDrillhole(1), nullptr);
    EXPECT_EQ(model.GetDrillhole(-1), nullptr);
    EXPECT_NE(model.GetDrillhole(0), nullptr);
    EXPECT_EQ(model.GetAnnotation(0), nullptr);
}

// No scan is opened, so there is no list to add to or remove from, and the calls must simply have
// no effect.
TEST_F(Markers, WithoutAScanEverythingIsZeroFalseOrNull) {
    model.PlaceCursor(1, 2, 3);
    model.AddDrillholeAtCursor();
    model.AddAnnotationAtCursor();
    model.RemoveDrillholeAtCursor();
    model.RemoveAllAnnotations();
    EXPECT_EQ(model.GetDrillholeCount(), 0);
    EXPECT_EQ(model.GetPlacedAnnotationCount(), 0);
    // Zero is also a valid index. A caller has to ask IsDrillholeAtCursor first to tell "nothing
    // found" from "the first hole".
    EXPECT_EQ(model.FindDrillholeAtCursor(), 0);
    EXPECT_EQ(model.FindAnnotationAtCursor(), 0);
    EXPECT_FALSE(model.IsDrillholeAtCursor());
    EXPECT_FALSE(model.IsAnnotationAtCursor());
    EXPECT_EQ(model.GetDrillhole(0), nullptr);
    EXPECT_EQ(model.GetAnnotation(0), nullptr);
}

// Callers keep the pointer from GetDrillhole while more holes are added. If the container moved
// its items as it grew, the pointer would dangle, so the items must keep their addresses.
TEST_F(Markers, AnItemHeldAcrossAnAddIsStillTheSameItem) {
    Open(ModelTest::ImageScan);
    AddDrillhole(100, 50);
    DrillHole* held = model.GetDrillhole(0);
    // Grows the list to 40 holes, 20 mm apart and so outside each other's hit radius.
    for (int i = 1; i < 40; ++i)
        AddDrillhole(100 + 20 * i, 50);
    held->SetDiameter(7.5);
    EXPECT_EQ(model.GetDrillhole(0), held);
    // Reads the item from the settings themselves: the write through the old pointer must have
    // reached the stored record, not a stale copy.
    EXPECT_EQ(model.GetCurrentScan()->userSettings.markers.drillholes.items[0].GetDiameter(), 7.5);
}

TEST_F(Markers, DrillholePointsAndLabelsNumberPlacedItemsOnly) {
    Open(ModelTest::ImageScan);
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    auto& holes = model.GetCurrentScan()->userSettings.markers.drillholes.items;
    // The middle hole has NaN coordinates, which means it is not placed. Writing to the list
    // directly builds no markers, hence the explicit rebuild.
    holes = {DrillHole(100, 50), DrillHole(NAN, NAN), DrillHole(200, 80)};
    view.changes.clear();
    model.RebuildDrillholeMarkers(model.GetCurrentScan()->userSettings);
    EXPECT_EQ(view.changes, std::vector<int>{ModelBase::Drillholes});
    // The unplaced hole yields no point, so three items give two points, each with x at -100 and
    // the hole's x and y in the other two axes.
    const std::vector<std::array<double, 3>> points{{-100, 100, 50}, {-100, 200, 80}};
    EXPECT_EQ(Points(model.GetDrillholePoints()), Rounded(points));
    const auto& labels = model.GetDrillholeLabels2D();
    ASSERT_EQ(labels.size(), 2u);
    // A label sits 32 mm from its point along both axes: (100, 50) becomes (132, 82) and (200, 80)
    // becomes (232, 112).
    const double followers[2][3] = {{-100, 132, 82}, {-100, 232, 112}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Numbers count placed holes, not list indexes: the hole at index 2 is labelled "2".
        EXPECT_EQ(labels[i].GetText(), std::to_string(i + 1));
        for (vtkFollower* f :
             {labels[i].GetTextFollower(), labels[i].GetRingFollower(), labels[i].GetDiscFollower()})
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_DOUBLE_EQ(f->GetPosition()[axis], followers[i][axis]);
        EXPECT_TRUE(InRenderer2D(labels[i]));
    }
    EXPECT_TRUE(model.AreDrillholeMarkersVisible());
    // The view is a local and the fixture's model outlives it, so it is taken off the model before
    // it goes out of scope.
    model.RemoveView(&view);
}

TEST_F(Markers, AnUpdateShowsRecordsChangedInPlaceAndRendersOnlyWhenAsked) {
    Open(ModelTest::ImageScan);
    AddDrillhole(100, 50);
    AddAnnotation(100, 50, 20);
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    // Both records are changed through their pointers, so the points still hold the old positions
    // until the two update calls.
    model.GetDrillhole(0)->SetPosition(150, 60);
    model.GetAnnotation(0)->SetPosition(150, 60, 30);
    for (const bool render : {false, true}) {
        view.changes.clear();
        // The count before the updates is kept, because the model has already rendered an unknown
        // number of times while opening the scan.
        const int renders = model.renders;
        model.UpdateDrillholeMarkers(render);
        model.UpdateAnnotationMarkers(render);
        EXPECT_EQ(view.changes, (std::vector<int>{ModelBase::Drillholes, ModelBase::Annotations}));
        // Notifications come with either flag, but the render count may grow only in the round
        // that asks for it.
        EXPECT_EQ(model.renders > renders, render);
    }
    EXPECT_EQ(Points(model.GetDrillholePoints()), Rounded({{-100, 150, 60}}));
    EXPECT_FLOAT_EQ(static_cast<float>(model.GetAnnotationPoints()->GetPoint(0)[1]), 150.0f);
    model.RemoveView(&view);

    // Without a scan an update has nothing to show, so even a requested render is left out.
    ModelTest::CountingModel empty;
    empty.UpdateDrillholeMarkers(true);
    empty.UpdateAnnotationMarkers(true);
    EXPECT_EQ(empty.renders, 0);
}

TEST_F(Markers, ANewMarkerColourRecoloursThe2DLabelsWithTheMatchingDisc) {
    Open(ModelTest::ImageScan);
    AddDrillhole(100, 50);
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    const struct {
        wxColour marker;
        wxColour disc;
    } cases[] = {{wxColour(255, 255, 0), wxColour(0, 0, 0)},
                 {wxColour(0, 0, 255), wxColour(255, 255, 255)},
                 {wxColour(128, 128, 128), wxColour(255, 255, 255)}};
    for (const auto& c : cases) {
        // Earlier notifications are dropped so that each colour is judged by its own pair, Colors
        // first and then Drillholes.
        view.changes.clear();
        model.SetDrillholeMarkersColor(c.marker);
        const MarkerLabel& label = model.GetDrillholeLabels2D().at(0);
        const double* disc = label.GetDiscFollower()->GetProperty()->GetColor();
        const double* ring = label.GetRingFollower()->GetProperty()->GetColor();
        // VTK keeps colour components as 0 to 1. Scaling by 255 and adding 0.5 rounds to the
        // nearest byte when the value is truncated; without it a 128 that comes back as 127.999
        // would read as 127.
        EXPECT_EQ(wxColour(disc[0] * 255 + 0.5, disc[1] * 255 + 0.5, disc[2] * 255 + 0.5), c.disc);
        EXPECT_EQ(wxColour(ring[0] * 255 + 0.5, ring[1] * 255 + 0.5, ring[2] * 255 + 0.5), c.marker);
        EXPECT_EQ(model.GetDrillholeMarkersColor(), c.marker);
        EXPECT_EQ(view.changes, (std::vector<int>{ModelBase::Colors, ModelBase::Drillholes}));
    }
    // With the last label gone the colour is still stored and announced, but there is no marker
    // left to redraw.
    model.RemoveAllDrillholes();
    view.changes.clear();
    model.SetDrillholeMarkersColor(*wxRED);
    EXPECT_EQ(view.changes, std::vector<int>{ModelBase::Colors}) << "no label, no drill-hole change";
    model.RemoveView(&view);
}

// An annotation gets one point in the top view and one per depth section. In a quick scan the
// point on the Y cut plane is absent, which leaves two.
TEST_F(Markers, AnAnnotationHasThreePointsInAnImageScanAndTwoInAQuickScan) {
    for (const char* options : {ModelTest::ImageScan, ModelTest::QuickScan}) {
        // A model of its own per scan kind keeps the first scan's layout and markers out of the
        // second round.
        ModelTest::CountingModel fresh;
        fresh.OpenScan(ModelTest::GeneratedScans::Get(options), true);
        fresh.RemoveAllAnnotations();
        fresh.PlaceCursor(100, 50, 30);
        fresh.AddAnnotationAtCursor();
        const bool quick = fresh.IsQuickScan();
        // The section positions depend on the layout, so they are read from the cut plane actors.
        // The cursor depth of 30 is added to them: along the third axis for the X section and
        // along the second for the Y section.
        const double zx = fresh.GetCutPlane2DActorX()->GetPosition()[2];
        const double yy = fresh.GetCutPlane2DActorY()->GetPosition()[1];
        std::vector<std::array<double, 3>> expected{{-1600, 100, 50}, {-1600, 100, zx + 30}};
        if (!quick)
            expected.push_back({-1600, yy + 30, 50});
        EXPECT_EQ(Points(fresh.GetAnnotationPoints()), Rounded(expected)) << options;
        // The points of one annotation each get a label, and these share the number "1".
        ASSERT_EQ(fresh.GetAnnotationLabels2D().size(), expected.size());
        for (const MarkerLabel& label : fresh.GetAnnotationLabels2D())
            EXPECT_EQ(label.GetText(), "1");
    }
}

TEST_F(Markers, AnAnnotationAddedWhileHiddenIsReportedAndShownCurrentLater) {
    Open(ModelTest::ImageScan);
    AddAnnotation(100, 50, 30);
    model.SetAnnotationMarkersVisible(false);
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    // Adding must not switch hidden annotations on again, unlike drill holes, which an add does
    // make visible.
    AddAnnotation(300, 90, 20);
    EXPECT_EQ(view.changes, std::vector<int>{ModelBase::Annotations});
    EXPECT_FALSE(model.AreAnnotationMarkersVisible());
    // The points follow the list even while hidden: two annotations with three points each make
    // six.
    EXPECT_EQ(model.GetAnnotationPoints()->GetNumberOfPoints(), 6);
    for (const MarkerLabel& label : model.GetAnnotationLabels2D())
        EXPECT_FALSE(InRenderer2D(label));
    model.SetAnnotationMarkersVisible(true);
    EXPECT_TRUE(model.AreAnnotationMarkersVisible());
    ASSERT_EQ(model.GetAnnotationLabels2D().size(), 6u);
    // Labels are grouped by annotation, so indexes 0 to 2 belong to the first and the last index,
    // 5, to the second.
    EXPECT_EQ(model.GetAnnotationLabels2D()[5].GetText(), "2");
    for (const MarkerLabel& label : model.GetAnnotationLabels2D())
        EXPECT_TRUE(InRenderer2D(label));
    model.RemoveView(&view);
}

TEST_F(Markers, HidingDrillholesKeepsTheLabelsAndAnAddShowsThemAgain) {
    Open(ModelTest::ImageScan);
    AddDrillhole(100, 50);
    model.SetDrillholeMarkersVisible(false);
    ASSERT_EQ(model.GetDrillholeLabels2D().size(), 1u);
    EXPECT_FALSE(InRenderer2D(model.GetDrillholeLabels2D()[0]));
    // The add turns visibility back on for the whole list, so the earlier hole's label has to
    // return to the renderer along with the new one.
    AddDrillhole(300, 50);
    EXPECT_TRUE(model.AreDrillholeMarkersVisible());
    for (const MarkerLabel& label : model.GetDrillholeLabels2D())
        EXPECT_TRUE(InRenderer2D(label));
}

TEST(MarkerLabelDisc, LightColoursGetABlackDiscDarkOnesWhite) {
    // Pins where the disc switches: (200, 200, 0) still counts as light and gets black, while the
    // mid grey (128, 128, 128) already counts as dark and gets white.
    const struct {
        wxColour marker;
        wxColour disc;
    } cases[] = {{wxColour(255, 255, 0), wxColour(0, 0, 0)},
                 {wxColour(200, 200, 0), wxColour(0, 0, 0)},
                 {wxColour(0, 0, 255), wxColour(255, 255, 255)},
                 {wxColour(0, 0, 128), wxColour(255, 255, 255)},
                 {wxColour(128, 128, 128), wxColour(255, 255, 255)}};
    for (const auto& c : cases)
        EXPECT_EQ(LabelDiscColour(c.marker), c.disc) << c.marker.GetAsString().ToStdString();
}

TEST(ColorSchemes, NineTablesWithTheirStoredNames) {
    // Valid schemes are 0 to 8. The values just outside, -1 and 9, give an empty name and no table
    // instead of falling back to another scheme.
    const struct {
        int scheme;
        const char* name;
        bool table;
    } cases[] = {{0, "Blue", true},      {3, "Dark blue", true}, {4, "Gray inverse", true},
                 {8, "Dark gray", true}, {9, "", false},         {-1, "", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorSchemeName(c.scheme), c.name) << "no catalogue shows the key itself";
        EXPECT_EQ(CreateColorSchemeTable(c.scheme) != nullptr, c.table) << c.scheme;
    }
    // The returned temporary holds the table until the end of the statement, so the raw pointer
    // stays valid for the cast.
    EXPECT_NE(dynamic_cast<InvGreyLUT*>(CreateColorSchemeTable(4).get()), nullptr);
}

namespace {
// The labels' followers that the 2D renderer draws: three per label.
int FollowersIn(vtkRenderer* renderer) {
    // Followers that belong to the scene rather than to labels are counted too, so the caller
    // subtracts a count taken while the markers are hidden.
    int followers = 0;
    vtkPropCollection* props = renderer->GetViewProps();
    // The collection keeps its own read position, which has to be reset before GetNextProp starts
    // from the first prop.
    props->InitTraversal();
    while (vtkProp* prop = props->GetNextProp())
        followers += vtkFollower::SafeDownCast(prop) != nullptr ? 1 : 0;
    return followers;
}

std::vector<std::string> Texts(const std::vector<MarkerLabel>& labels) {
    std::vector<std::string> texts;
    for (const MarkerLabel& label : labels)
        texts.push_back(label.GetText());
    return texts;
}
} // namespace

// The generator stores two drill holes and two annotations in a 4x4 scan
// (grid 600 mm); nothing is added through the model.
TEST(StoredMarkers, AreDrawnOnceWheneverStoredSettingsAreApplied) {
    ModelTest::CountingModel model;
    const std::string path = ModelTest::GeneratedScans::Get(std::string(ModelTest::ImageScan) + " --markers");
    model.OpenScan(path, true);
    // Hidden markers take their labels out of the renderer: what stays are
    // the scene's other followers.
    model.SetDrillholeMarkersVisible(false);
    model.SetAnnotationMarkersVisible(false);
    EXPECT_FALSE(model.AreDrillholeMarkersVisible());
    EXPECT_FALSE(model.AreAnnotationMarkersVisible());
    // Taken while both marker kinds are hidden, so that the later difference counts label
    // followers alone.
    const int otherFollowers = FollowersIn(model.GetRenderer2D());
    model.SetDrillholeMarkersVisible(true);
    model.SetAnnotationMarkersVisible(true);

    // Runs after each way of applying the settings. An ASSERT inside the lambda leaves the lambda
    // only, and the case goes on with the next step.
    const auto expectDrawn = [&](const char* when) {
        ASSERT_EQ(model.GetDrillholePoints()->GetNumberOfPoints(), 2) << when;
        const double* second = model.GetDrillholePoints()->GetPoint(1);
        // An exact comparison works although the points are single precision, because -100, 450
        // and 375 are all represented exactly as floats.
        EXPECT_EQ((std::array<double, 3>{second[0], second[1], second[2]}),
                  (std::array<double, 3>{-100.0, 450.0, 375.0}))
            << when;
        EXPECT_TRUE(model.AreDrillholeMarkersVisible()) << when;
        EXPECT_TRUE(model.AreAnnotationMarkersVisible()) << when;
        EXPECT_EQ(Texts(model.GetDrillholeLabels2D()), (std::vector<std::string>{"1", "2"})) << when;
        EXPECT_EQ(model.GetAnnotationPoints()->GetNumberOfPoints(), 6) << when;
        EXPECT_EQ(Texts(model.GetAnnotationLabels2D()),
                  (std::vector<std::string>{"1", "1", "1", "2", "2", "2"}))
            << when;
        // Two hole labels and six annotation labels with three followers each make 24. Labels left
        // behind by an earlier build would raise this number even if the label lists looked right.
        EXPECT_EQ(FollowersIn(model.GetRenderer2D()) - otherFollowers, 3 * (2 + 6)) << when;
    };
    expectDrawn("shown again after hiding");
    // Applies the stored settings a second time to the same scene; the earlier labels must be
    // replaced, not added to.
    model.RevertSettings();
    expectDrawn("after a revert");
    model.OpenScan(path, true);
    expectDrawn("after the same file was opened again");
}
