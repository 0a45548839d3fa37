/*
 * Checks how the model turns section indices, millimetres and cursor positions into one another
 * and keeps them inside the scan. Most tests open a generated scan, move a section or the cursor
 * through the model's setters and read the state back. Counters in the model and in an attached
 * view show how many renders and notifications a move caused. The expected numbers rest on the
 * generated scans' time base and permittivity, which one test checks by itself.
 */
#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/ModelTestSupport.h"

#include <gtest/gtest.h>
#include <vtkImageActor.h>
#include <vtkPoints.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
constexpr double DepthSpacing = 2.986;      // mm, 50 ps at permittivity 6.3
// The volume's top lies at minus this depth, so a depth in mm is converted by adding the offset
// first and then dividing by the sample spacing.
constexpr double TotalDepthOffset = 30.854; // mm, 6.3 x -1.42 + 39.8

// Each test opens the scan it needs itself, as the image and quick scans differ in their bounds.
class Sections : public ::testing::Test {
protected:
    void Open(const char* options) { model.OpenScan(ModelTest::GeneratedScans::Get(options), true); }
    ModelTest::CountingModel model;
};
} // namespace

// Ties the constants above to the scan really opened. If this fails, look here before the other
// tests that use those numbers.
TEST_F(Sections, TheScansHaveTheTimeBaseTheCasesAssume) {
    Open(ModelTest::ImageScan);
    Vec3 spacing;
    model.ComputeSpacing(spacing);
    EXPECT_NEAR(spacing[0], DepthSpacing, 5e-4);
    EXPECT_DOUBLE_EQ(spacing[2], 30.0);
    EXPECT_NEAR(model.GetTotalDepthOffset(), TotalDepthOffset, 1e-6);
}

TEST_F(Sections, SectionIndicesAreClampedIntoTheVolume) {
    Open(ModelTest::ImageScan);
    const int last = model.GetMaxCrossSectionPosX();
    // Index 2 must lie strictly inside the volume, or the unclamped case would prove nothing.
    ASSERT_GT(last, 2);
    const struct {
        int index;
        int shown;
    } cases[] = {{-5, 0}, {last + 10, last}, {2, 2}};
    for (const auto& c : cases) {
        model.SetCrossSectionPosX(c.index, false);
        EXPECT_EQ(model.GetCrossSectionPosX(), c.shown) << c.index;
    }
    // The lowest int must end at 0 as well, so the clamping must not overflow on the way.
    model.SetCrossSectionPosY(std::numeric_limits<int>::min(), false);
    EXPECT_EQ(model.GetCrossSectionPosY(), 0);
}

TEST_F(Sections, MovingTheCursorWithTheSectionPutsItAtTheSectionsCentre) {
    Open(ModelTest::ImageScan);
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    model.SetCrossSectionPosX(2, true);
    // X sections are stacked along world Y, 30 mm apart, and the cursor goes to the middle of the
    // section: (2 + 0.5) x 30 = 75.
    EXPECT_DOUBLE_EQ(model.GetCursorY(), 75.0);
    // Only the last notification is checked; others may come before it.
    EXPECT_EQ(view.changes.back(), ModelBase::SectionPositions);
    // The view is a local that is destroyed before the model, so it is taken off the model's list
    // first.
    model.RemoveView(&view);
}

// A slider dragged through the sections moves one per step: each move is one
// render, with or without the cursor.
TEST_F(Sections, EachSectionMoveRendersOnce) {
    Open(ModelTest::ImageScan);
    const struct {
        const char* move;
        std::function<void()> call;
    } cases[] = {
        {"X", [&] { model.SetCrossSectionPosX(3, false); }},
        {"X with the cursor", [&] { model.SetCrossSectionPosX(4, true); }},
        {"Y", [&] { model.SetCrossSectionPosY(3, false); }},
        {"Y with the cursor", [&] { model.SetCrossSectionPosY(4, true); }},
        {"Z", [&] { model.SetCrossSectionPosZ(10, false, true); }},
        {"Z with the cursor", [&] { model.SetCrossSectionPosZ(11, true, true); }},
        {"X in mm", [&] { model.MoveCrossSectionX(100.0); }},
        {"Y in mm", [&] { model.MoveCrossSectionY(100.0); }},
        {"Z in mm", [&] { model.MoveCrossSectionZ(40.0); }},
    };
    // The order matters: neighbouring cases on one axis use different indices, such as 3 and then
    // 4, so that each call is a real move. The counter is reset so that each move is counted
    // alone.
    for (const auto& c : cases) {
        model.renders = 0;
        c.call();
        EXPECT_EQ(model.renders, 1) << c.move;
    }
}

TEST_F(Sections, DepthSliceFromMillimetres) {
    Open(ModelTest::ImageScan);
    // With fewer slices the position set below would be clamped and the cursor check would fail
    // for the wrong reason.
    ASSERT_GE(model.GetMaxCrossSectionPosZ(), 27);
    // Unrounded, unlike DepthSpacing, and with the permittivity as a float like the one given to
    // the model.
    const double spacing = 7.494811450 / std::sqrt(6.3f); // 50 ps x c / 2, mm
    EXPECT_EQ(model.CrossSectionPosZFromMm(50.0),
              static_cast<int>(std::floor((50.0 + TotalDepthOffset) / spacing)));
    // The same result as a plain number: (50 + 30.854) / 2.986 = 27.08, rounded down to 27.
    EXPECT_EQ(model.CrossSectionPosZFromMm(50.0), 27);
    model.SetCrossSectionPosZ(27, true, true);
    EXPECT_EQ(model.GetCrossSectionPosZ(), 27);
    // The cursor lands on the slice's centre, not on the 50 mm asked for above: 27.5 x 2.986 -
    // 30.854 = 51.261.
    EXPECT_NEAR(model.GetCursorZ(), 51.261, 5e-3);
    // Depths above the surface and beyond the volume clamp before converting.
    EXPECT_EQ(model.CrossSectionPosZFromMm(-1e300), 0);
    // The conversion may give an index past the last slice, so only a lower limit is checked.
    EXPECT_GE(model.CrossSectionPosZFromMm(1e300), model.GetMaxCrossSectionPosZ());
}

TEST_F(Sections, CursorDepthIsClampedAndSmallMovesAreIgnored) {
    Open(ModelTest::ImageScan);
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    model.SetCursorZ(2000.0);
    // 320 mm is the maximum visible depth here, as no test step has changed it.
    EXPECT_DOUBLE_EQ(model.GetCursorZ(), 320.0);
    EXPECT_EQ(view.changes, std::vector<int>{ModelBase::CursorPosition});
    // 320.05 is clamped back to 320, while 319.95 is a valid depth only 0.05 mm away. Neither may
    // move the cursor or notify the view, so the count stays at one.
    model.SetCursorZ(320.05);
    model.SetCursorZ(319.95);
    EXPECT_DOUBLE_EQ(model.GetCursorZ(), 320.0);
    EXPECT_EQ(view.changes.size(), 1u);
    model.SetCursorZ(-1e9);
    // The upper limit is the volume's top, which lies above the surface and so is negative.
    EXPECT_DOUBLE_EQ(model.GetCursorZ(), -model.GetTotalDepthOffset());
    model.RemoveView(&view);
}

// A higher permittivity moves the volume's top down and its bottom up: a
// cursor at either stays inside, also after the permittivity goes back.
TEST_F(Sections, APermittivityChangeKeepsTheCursorInsideTheMovedVolume) {
    Open(ModelTest::ImageScan);
    // An infinite depth is clamped to whichever end the volume has at that moment, so it serves
    // both to put the cursor there and to ask for the new end.
    for (const double end : {HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(end);
        model.SetPermittivity(6.3f);
        model.SetCursorZ(end);
        // By the offset formula above, the top moves from -30.854 mm to 20 x -1.42 + 39.8 = 11.4,
        // that is -11.4 mm, and a cursor left at the old top would be outside.
        ASSERT_TRUE(model.SetPermittivity(20.0f));
        EXPECT_DOUBLE_EQ(model.GetCursorZ(), model.ClampCursorZ(end));
        const double moved = model.GetCursorZ();
        ASSERT_TRUE(model.SetPermittivity(6.3f));
        // Going back widens the range again, and the cursor stays where it was pushed instead of
        // returning to the old end.
        EXPECT_DOUBLE_EQ(model.GetCursorZ(), moved);
    }
}

TEST_F(Sections, NaNPositionsAreIgnored) {
    Open(ModelTest::ImageScan);
    model.SetCursorXY(100.0, 150.0);
    // Taken before the calls below, so that any change they make shows up.
    const double x = model.GetCursorX(), y = model.GetCursorY(), z = model.GetCursorZ();
    const int section = model.GetCrossSectionPosX();
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    model.SetCursorX(nan);
    model.SetCursorY(nan);
    model.SetCursorZ(nan);
    // One valid coordinate beside a NaN must not be applied by itself: the 10.0 would otherwise
    // move the cursor.
    model.SetCursorXY(nan, 10.0);
    model.SetCursorXZ(10.0, nan);
    model.SetCursorYZ(nan, nan);
    model.MoveCrossSectionX(nan);
    model.MoveCrossSectionZ(nan);
    model.SetMaxVisibleDepth(nan);
    EXPECT_TRUE(view.changes.empty());
    EXPECT_EQ(model.GetCursorX(), x);
    EXPECT_EQ(model.GetCursorY(), y);
    EXPECT_EQ(model.GetCursorZ(), z);
    EXPECT_EQ(model.GetCrossSectionPosX(), section);
    EXPECT_EQ(model.GetMaxVisibleDepth(), 320.0);
    // Infinity is a position like any other far one.
    model.SetCursorX(std::numeric_limits<double>::infinity());
    double bounds[6];
    model.GetVisibleBounds(bounds);
    // Infinity is clamped to the last sample centre along X.
    EXPECT_EQ(model.GetCursorX(), bounds[1]);
    model.RemoveView(&view);
}

TEST_F(Sections, CursorOutsideTheScanShowsTheNearestSections) {
    Open(ModelTest::ImageScan);
    double bounds[6];
    model.GetVisibleBounds(bounds);
    const struct {
        const char* behaviour;
        double x, y;
        double cursorX, cursorY;
        int sectionX, sectionY;
    } cases[] = {
        {"beyond both ends", 1e6, 1e6, bounds[1], bounds[3], model.GetMaxCrossSectionPosX(),
         model.GetMaxCrossSectionPosY()},
        {"before both starts", -1e6, -1e6, bounds[0], bounds[2], 0, 0},
    };
    // Setting the cursor also moves both sections, so cursor and section indices are checked after
    // the same call.
    for (const auto& c : cases) {
        model.SetCursorXY(c.x, c.y);
        EXPECT_EQ(model.GetCursorX(), c.cursorX) << c.behaviour;
        EXPECT_EQ(model.GetCursorY(), c.cursorY) << c.behaviour;
        EXPECT_EQ(model.GetCrossSectionPosX(), c.sectionX) << c.behaviour;
        EXPECT_EQ(model.GetCrossSectionPosY(), c.sectionY) << c.behaviour;
    }
}

TEST_F(Sections, VisibleBoundsFollowTheVolumesAndTheDepthRange) {
    Open(ModelTest::ImageScan);
    double bounds[6];
    model.GetVisibleBounds(bounds);
    Vec3 cornerX, cornerY, sizeX, sizeY;
    model.GetOrigins(cornerX, cornerY);
    model.GetScanSizeX(sizeX);
    model.GetScanSizeY(sizeY);
    // Sample centres lie half a sample inside the corners.
    EXPECT_NEAR(bounds[0], cornerX[1] + 2.5, 1e-9);
    // The size spans from the first sample centre to the last, so the 2.5 mm is added once and not
    // taken off at the far end.
    EXPECT_NEAR(bounds[1], cornerX[1] + 2.5 + sizeX[1], 1e-9);
    EXPECT_NEAR(bounds[2], cornerY[2] + 2.5, 1e-9);
    EXPECT_NEAR(bounds[3], cornerY[2] + 2.5 + sizeY[2], 1e-9);
    EXPECT_NEAR(bounds[4], -TotalDepthOffset, 1e-6);
    // The lower end is the maximum visible depth.
    EXPECT_EQ(bounds[5], 320.0);
}

TEST_F(Sections, QuickScanCursorStaysHalfATrackInside) {
    Open(ModelTest::QuickScan);
    Vec3 size;
    model.GetScanSizeX(size);
    // The tracks are 30 mm apart, so the cursor keeps 15 mm from either edge.
    EXPECT_DOUBLE_EQ(model.ClampCursorY(-100.0), 15.0);
    EXPECT_DOUBLE_EQ(model.ClampCursorY(1e9), size[2] - 15.0);
}

// The range is 100 to 1000 mm and holds even before a scan is opened; minus infinity ends at the
// lower limit like any small value.
TEST(SectionsWithoutScan, MaxVisibleDepthIsClamped) {
    ModelTest::CountingModel model;
    const struct {
        double set, stored;
    } cases[] = {{50.0, 100.0}, {5000.0, 1000.0}, {450.0, 450.0}, {-HUGE_VAL, 100.0}};
    for (const auto& c : cases) {
        model.SetMaxVisibleDepth(c.set);
        EXPECT_EQ(model.GetMaxVisibleDepth(), c.stored) << c.set;
    }
}

namespace {
// Opens the model's marker points to the test.
class DistanceModel : public ModelTest::CountingModel {
public:
    vtkPoints* Points() const { return markers_->GetDistancePoints(); }
};
} // namespace

TEST(DistanceMarkers, OnePairPerMeasuredDistanceDownToTheVisibleDepth) {
    DistanceModel model;
    // The generator stores the distances 10.5, -3 and 250 mm.
    model.OpenScan(ModelTest::GeneratedScans::Get(ModelTest::QuickScan), true);
    model.SetMaxVisibleDepth(400.0);
    // The markers end at the visible depth, shifted by the cut plane actor's own position in
    // depth.
    const double bottom = 400.0 + model.GetCutPlane2DActorX()->GetPosition()[2];
    const double values[] = {10.5, -3.0, 250.0};
    // Three distances with a top and an end point each.
    ASSERT_EQ(model.Points()->GetNumberOfPoints(), 6);
    for (int i = 0; i < 3; ++i) {
        const double* top = model.Points()->GetPoint(2 * i);
        // The points keep the stored order, and the negative distance is kept too. The coordinates
        // are copied here because GetPoint returns a pointer to a buffer that the next call may
        // overwrite.
        EXPECT_EQ(std::vector<double>(top, top + 3), (std::vector<double>{-1600.0, values[i], 15.0}));
        const double* end = model.Points()->GetPoint(2 * i + 1);
        EXPECT_NEAR(end[2], bottom, 1e-4);
    }
}
