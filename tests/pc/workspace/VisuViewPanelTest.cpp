/*
 * Tests the VTK view of a scan with real mouse input: setting the cursor and the thickness,
 * zooming, switching modes, resetting the camera and counting redraws. A test picks a point in
 * world coordinates on one of the model's image actors, ScreenOf turns it into a screen pixel, and
 * xdotool clicks there; the result is then read from the Model. In the 2D view the images lie in
 * the plane of world y and z. Pixel positions hold for the current camera, so they must be
 * computed after the zoom and the layout have settled.
 */
#include "pc/workspace/VisuViewPanel.h"

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "pc/workspace/VisuPanel.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/pc/wx/WxTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/RenderCount.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkNew.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/scrolbar.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

using KdGuiTest::Pump;

TEST(VisuViewPanelSnap, TruncatesTowardsZeroInTheUnitSystemsSteps) {
    struct Case {
        int units;
        double value;
        double fine;
        double coarse;
    };
    // In metric units the fine step is 1 and the coarse step 5: 12.99 becomes 12 and 10. The
    // negative case separates truncation from rounding down, since -3.5 becomes -3 and 0, where
    // rounding down would give -4 and -5. The imperial results, 12.7 and 10.16, are 0.5 and 0.4
    // inch.
    for (const Case& c :
         {Case{UnitsSelector::Metric, 12.99, 12.0, 10.0}, Case{UnitsSelector::Imperial, 12.99, 12.7, 10.16},
          Case{UnitsSelector::Metric, -3.5, -3.0, 0.0}, Case{UnitsSelector::Metric, 7.0, 7.0, 5.0}}) {
        UnitsSelector::GetInstance().SetUnitSystem(c.units);
        // Compared with a small margin because multiples of imperial steps have no exact binary
        // form.
        EXPECT_NEAR(VisuViewPanel::Snap(c.value, VisuViewPanel::FineStep()), c.fine, 1e-9) << c.value;
        EXPECT_NEAR(VisuViewPanel::Snap(c.value, VisuViewPanel::CoarseStep()), c.coarse, 1e-9) << c.value;
    }
    // The unit system is a singleton, and the cursor tests below count on whole millimetres.
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
}

class VisuViewPanelTest : public ::testing::Test {
protected:
    // Opened after the page exists, as the program does: a new render
    // window brings a camera of its own, which opening a scan sets up.
    void SetUp() override {
        WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
        view_ = page_.Page().GetViewPanel();
        page_.Page().ResetCamera();
        Pump(300);
    }

    // Asks the Model anew at each call and keeps no pointer, so the renderer fits the current
    // instance.
    static vtkRenderer* Renderer() { return Model::GetInstance()->GetRenderer2D(); }

    // The screen pixel that shows the world point (y, z) on the plane of
    // the 2D view's images.
    wxPoint ScreenOf(double y, double z) const {
        vtkRenderer* renderer = Renderer();
        // The lower x bound of the top view places the point on the plane of the images.
        const double x = static_cast<Model*>(Model::GetInstance())->GetTopView2DActor()->GetBounds()[0];
        renderer->SetWorldPoint(x, y, z, 1.0);
        renderer->WorldToDisplay();
        const double* display = renderer->GetDisplayPoint();
        // VTK counts display rows from the bottom, the window from the top. With a height of 400,
        // display y 0.0 becomes row 399 and 399.5 becomes row 0.
        const int height = renderer->GetRenderWindow()->GetSize()[1];
        // Pixel i covers the display coordinates [i, i + 1).
        const wxPoint client(static_cast<int>(std::floor(display[0])),
                             height - 1 - static_cast<int>(std::floor(display[1])));
        return view_->GetMixIn()->GetWindow()->ClientToScreen(client);
    }

    // How far a click may land from its aim: one pixel of world space, and
    // one fine snapping step.
    static double Tolerance() {
        vtkRenderer* renderer = Renderer();
        // Takes two points one pixel apart and divides each by its fourth, homogeneous component;
        // the difference in y is the world size of a pixel. At 0.5 mm per pixel the tolerance is
        // 0.5 + 1.0 = 1.5 mm. It depends on the zoom, so it is computed anew at each call.
        double world[2][4];
        for (int i = 0; i < 2; ++i) {
            renderer->SetDisplayPoint(100.0 + i, 100.0, 0.0);
            renderer->DisplayToWorld();
            renderer->GetWorldPoint(world[i]);
        }
        return std::abs(world[1][1] / world[1][3] - world[0][1] / world[0][3]) + 1.0;
    }

    // Real input through the X server; "alt" holds the Alt key.
    static void Xdo(const std::string& actions) {
        int status = 0;
        // Error output is merged into the result, so that a failing command explains itself in the
        // test's message.
        const std::string output = RunCommand("xdotool " + actions + " 2>&1", &status);
        ASSERT_EQ(status, 0) << actions << ": " << output;
        // The input comes from another process, so its events still have to arrive and be handled
        // before a test looks at the model.
        Pump(200);
    }
    static void ClickAt(const wxPoint& at, bool alt = false) {
        // With --sync the command waits for the pointer to arrive, so the click does not happen at
        // the old position.
        const std::string move = "mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y);
        // Pressing Alt, clicking and releasing Alt go into one command, so no event handling by
        // this program lies between them and the key is not left held for the next click.
        Xdo(alt ? move + " keydown alt click 1 keyup alt" : move + " click 1");
    }

    // A point of an image actor: fractions of its extents along world y and z.
    static void PointOn(vtkImageActor* actor, double fy, double fz, double& y, double& z) {
        // The bounds come as pairs of minimum and maximum for x, y and z. With y from 100 to 300,
        // a fraction of 0.3 gives 160. The fractions refer to the actor's place in the world, so
        // its position is already included.
        const double* b = actor->GetBounds();
        y = b[2] + fy * (b[3] - b[2]);
        z = b[4] + fz * (b[5] - b[4]);
    }

    WorkspaceTest::PageFrame page_;
    VisuViewPanel* view_ = nullptr;
};

TEST_F(VisuViewPanelTest, ClickOnTheTopViewMovesTheCursorToWholeMillimetres) {
    Model* model = static_cast<Model*>(Model::GetInstance());
    double y = 0.0;
    double z = 0.0;
    PointOn(model->GetTopView2DActor(), 0.3, 0.6, y, z);
    ClickAt(ScreenOf(y, z));
    // World y carries the model's cursor X and world z its cursor Y, which is why the names seem
    // to be shifted.
    EXPECT_NEAR(model->GetCursorX(), y, Tolerance());
    EXPECT_NEAR(model->GetCursorY(), z, Tolerance());
    // Tolerance() allows for the pixel size; this exact check is the one that proves the snapping
    // to whole steps.
    EXPECT_EQ(model->GetCursorX(), std::trunc(model->GetCursorX()));
    EXPECT_EQ(model->GetCursorY(), std::trunc(model->GetCursorY()));
}

TEST_F(VisuViewPanelTest, ClickOnEachSectionMovesTheCursorInThatSection) {
    Model* model = static_cast<Model*>(Model::GetInstance());
    model->SetCursorZ(5.0);
    Pump(100);
    double y = 0.0;
    double z = 0.0;
    vtkImageActor* sectionX = model->GetCutPlane2DActorX();
    PointOn(sectionX, 0.7, 0.6, y, z);
    // The X section shows X and depth, so a click in it must leave Y as it was before.
    const double cursorY = model->GetCursorY();
    ClickAt(ScreenOf(y, z));
    EXPECT_NEAR(model->GetCursorX(), y, Tolerance());
    // Depth starts at the section's own position in the view. With the section placed at z 500, a
    // click at 530 means a depth of 30.
    EXPECT_NEAR(model->GetCursorZ(), z - sectionX->GetPosition()[2], Tolerance());
    EXPECT_EQ(model->GetCursorY(), cursorY);

    vtkImageActor* sectionY = model->GetCutPlane2DActorY();
    PointOn(sectionY, 0.4, 0.35, y, z);
    // Read again here, since the click in the first section has changed X.
    const double cursorX = model->GetCursorX();
    ClickAt(ScreenOf(y, z));
    // In the Y section the axes are exchanged: cursor Y runs along world z, and depth along world
    // y, counted from the section's position.
    EXPECT_NEAR(model->GetCursorY(), z, Tolerance());
    EXPECT_NEAR(model->GetCursorZ(), y - sectionY->GetPosition()[1], Tolerance());
    EXPECT_EQ(model->GetCursorX(), cursorX);
}

TEST_F(VisuViewPanelTest, AltClickOnTheXSectionSetsTheThicknessInCoarseSteps) {
    Model* model = static_cast<Model*>(Model::GetInstance());
    model->SetSumUpThickness(0.0);
    model->SetCursorZ(30.0);
    Pump(100);
    // Alt turns the click into a thickness setting, so all three cursor coordinates are kept for
    // comparison at the end.
    const double cursor[3] = {model->GetCursorX(), model->GetCursorY(), model->GetCursorZ()};
    vtkImageActor* section = model->GetCutPlane2DActorX();
    double y = 0.0;
    double z = 0.0;
    // Just y is used from this point; the height of each click is worked out from the cursor's
    // depth.
    PointOn(section, 0.3, 0.0, y, z);
    const double top = section->GetPosition()[2];
    Vec3 spacing;
    // The result may differ from the snapped value by one spacing[0] of the section's data, which
    // serves as the tolerance below.
    model->GetScanObjectsX()->GetSpacing(spacing);
    struct Case {
        double below; // mm below the cursor
        double thickness;
    };
    // The thickness is the distance from the cursor down to the click, cut to steps of 5: 23 gives
    // 20 and 41 gives 40. A click 12 above the cursor gives 0, not a negative thickness.
    for (const Case& c : {Case{23.0, 20.0}, Case{-12.0, 0.0}, Case{41.0, 40.0}}) {
        ClickAt(ScreenOf(y, top + cursor[2] + c.below), true);
        EXPECT_NEAR(model->GetSumUpThickness(), c.thickness, spacing[0]) << c.below;
    }
    EXPECT_EQ(model->GetCursorX(), cursor[0]);
    EXPECT_EQ(model->GetCursorY(), cursor[1]);
    EXPECT_EQ(model->GetCursorZ(), cursor[2]);
    // The Model outlives the test, so the thickness is put back for the tests that follow.
    model->SetSumUpThickness(0.0);
}

TEST_F(VisuViewPanelTest, DraggingTheEdgeLineSetsTheThickness) {
    Model* model = static_cast<Model*>(Model::GetInstance());
    model->SetSumUpThickness(10.0);
    model->SetCursorZ(30.0);
    Pump(200);
    const double cursorZ = model->GetCursorZ();
    vtkImageActor* section = model->GetCutPlane2DActorX();
    double y = 0.0;
    double z = 0.0;
    PointOn(section, 0.5, 0.0, y, z);
    const double top = section->GetPosition()[2];
    // The edge line lies one thickness below the cursor: with 30 and 10 it is at depth 40. Both
    // values are read back from the model, so the press hits the line even if the model adjusted
    // them.
    const double start = top + cursorZ + model->GetSumUpThickness();
    const wxPoint from = ScreenOf(y, start);
    const wxPoint to = ScreenOf(y, start + 27.0);
    // Press, move and release are separate commands, so that the line's width can be checked while
    // the button is down.
    Xdo("mousemove --sync " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1");
    // The line is drawn twice as wide while it is held and returns to 1 after the release.
    EXPECT_EQ(model->GetSumUpEdgeLineX()->GetProperty()->GetLineWidth(), 2.0);
    Xdo("mousemove --sync " + std::to_string(to.x) + " " + std::to_string(to.y));
    Xdo("mouseup 1");
    EXPECT_EQ(model->GetSumUpEdgeLineX()->GetProperty()->GetLineWidth(), 1.0);
    // 10 mm + 27 mm snaps down to 35 mm; the cursor stays.
    Vec3 spacing;
    model->GetScanObjectsX()->GetSpacing(spacing);
    EXPECT_NEAR(model->GetSumUpThickness(), 35.0, spacing[0]);
    EXPECT_EQ(model->GetCursorZ(), cursorZ);
    model->SetSumUpThickness(0.0);
}

TEST_F(VisuViewPanelTest, WheelZoomStopsAtOneHundredMillimetresAndAtTheWholeExtent) {
    wxScrollBar* h = view_->GetHorizontalScrollBar();
    wxScrollBar* v = view_->GetVerticalScrollBar();
    const wxRect window = view_->GetMixIn()->GetWindow()->GetScreenRect();
    const std::string centre = "mousemove --sync " + std::to_string(window.x + window.width / 2) + " " +
                               std::to_string(window.y + window.height / 2);
    // Mouse button 4 is the wheel turned up. The 80 steps are meant to run into the limit,
    // wherever the zoom began.
    Xdo(centre + " click --repeat 80 --delay 10 4");
    // The thumb sizes stand for the visible extents, so the shorter side is the one that has to
    // come down to 100 mm.
    EXPECT_LE(std::min(h->GetThumbSize(), v->GetThumbSize()), 100);
    const double zoomedIn = Renderer()->GetActiveCamera()->GetParallelScale();
    // At the limit further steps must leave the scale exactly equal, without any slow drift.
    Xdo("click --repeat 3 --delay 10 4");
    EXPECT_EQ(Renderer()->GetActiveCamera()->GetParallelScale(), zoomedIn);
    EXPECT_TRUE(h->IsShown() || v->IsShown());

    Xdo("click --repeat 80 --delay 10 5");
    // A thumb as large as its range means there is nothing left to scroll, which is why both bars
    // are hidden below.
    EXPECT_TRUE(h->GetThumbSize() >= h->GetRange() && v->GetThumbSize() >= v->GetRange());
    const double zoomedOut = Renderer()->GetActiveCamera()->GetParallelScale();
    Xdo("click --repeat 3 --delay 10 5");
    EXPECT_EQ(Renderer()->GetActiveCamera()->GetParallelScale(), zoomedOut);
    EXPECT_FALSE(h->IsShown());
    EXPECT_FALSE(v->IsShown());
}

TEST_F(VisuViewPanelTest, ScrollbarsOnlyIn2D) {
    view_->SetViewMode(ViewMode::view3D);
    EXPECT_FALSE(view_->GetHorizontalScrollBar()->IsShown());
    EXPECT_FALSE(view_->GetVerticalScrollBar()->IsShown());
    view_->SetViewMode(ViewMode::disabled);
    EXPECT_FALSE(view_->GetHorizontalScrollBar()->IsShown());
    EXPECT_FALSE(view_->GetVerticalScrollBar()->IsShown());
    // With no view chosen the window has no renderer at all, whereas 3D without a scan still gets
    // an empty one.
    EXPECT_EQ(view_->GetMixIn()->GetRenderer(), nullptr);
}

TEST_F(VisuViewPanelTest, InvalidModeActsAsNone) {
    // An invalid value is turned into the disabled mode, and both kinds of rendering have to be
    // off with it.
    view_->SetViewMode(static_cast<ViewMode>(7));
    EXPECT_EQ(view_->GetViewMode(), ViewMode::disabled);
    const ModelBase* model = Model::GetInstance();
    EXPECT_FALSE(model->Is2DRenderingEnabled());
    EXPECT_FALSE(model->Is3DRenderingEnabled());
}

TEST_F(VisuViewPanelTest, AQuickScanKeepsTheCamerasYWhenTheCameraIsReset) {
    // The camera's y after a reset that started from a camera moved along y.
    const auto yAfterReset = [this] {
        vtkCamera* camera = Renderer()->GetActiveCamera();
        double focal[3];
        double position[3];
        camera->GetFocalPoint(focal);
        camera->GetPosition(position);
        // Focal point and position move by the same 40 along y, so the viewing direction stays as
        // it was and just the place changes.
        camera->SetFocalPoint(focal[0], focal[1] + 40.0, focal[2]);
        camera->SetPosition(position[0], position[1] + 40.0, position[2]);
        const double moved = camera->GetFocalPoint()[1];
        view_->ResetCamera();
        Pump(100);
        // After the reset the camera still looks straight at the plane, with no sideways slant
        // along y.
        EXPECT_EQ(camera->GetPosition()[1], camera->GetFocalPoint()[1]);
        return std::pair(moved, camera->GetFocalPoint()[1]);
    };
    const auto [imageMoved, imageReset] = yAfterReset();
    // An ordinary scan is centred again, which undoes the shift of 40; the limit of 39 leaves room
    // for a small difference in the starting place.
    EXPECT_GT(std::abs(imageReset - imageMoved), 39.0);

    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().quickScan);
    ASSERT_TRUE(Model::GetInstance()->IsQuickScan());
    // Settles the camera on the quick scan first, so that the shift inside yAfterReset is the one
    // thing being tested.
    view_->ResetCamera();
    Pump(100);
    const auto [quickMoved, quickReset] = yAfterReset();
    // For a quick scan the reset keeps y, so the values must be exactly equal.
    EXPECT_EQ(quickReset, quickMoved);
}

TEST_F(VisuViewPanelTest, Without3DScanTheViewShowsAnEmptyScene) {
    // Kept as the mark of the real 3D scene: another renderer must be shown while no scan is open,
    // and this one again afterwards.
    const vtkRenderer* scene3D = Model::GetInstance()->GetRenderer3D();
    WorkspaceTest::OpenScan({});
    view_->SetViewMode(ViewMode::view3D);
    Pump(100);
    vtkRenderer* shown = view_->GetMixIn()->GetRenderer();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, scene3D);
    EXPECT_EQ(shown->GetViewProps()->GetNumberOfItems(), 0);
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    Pump(100);
    EXPECT_EQ(view_->GetMixIn()->GetRenderer(), scene3D);
}

// A quick scan of 2040 A-scans is about 10 m long; its cursor stands near
// one end. The view shows that end, not the middle of the line.
TEST_F(VisuViewPanelTest, ALongQuickScanOpensWithTheCursorInView) {
    KdTest::TempFolder folder("long-quick");
    const auto scan = folder.Path("long.zscan");
    const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") +
                                " scan " + scan.string() +
                                " --kind quick --ascans 2040 --samples 64 > /dev/null";
    // Fatal, since without the generated file there is nothing to open.
    ASSERT_EQ(std::system(command.c_str()), 0);
    WorkspaceTest::OpenScan(scan);
    page_.Page().ResetCamera();
    Pump(300);
    ModelBase* model = Model::GetInstance();
    vtkCamera* camera = Renderer()->GetActiveCamera();
    const int* size = Renderer()->GetRenderWindow()->GetSize();
    // The parallel scale is half the visible height in world units, and the window's aspect ratio
    // turns it into half the width. A scale of 300 in a window of 800 by 600 gives 400.
    const double halfWidth = camera->GetParallelScale() * size[0] / size[1];
    EXPECT_LE(std::abs(camera->GetFocalPoint()[1] - model->GetCursorX()), halfWidth);
    double bounds[6];
    model->Compute2DBounds(bounds, false);
    // The cursor stands near one end of the line: the view ends there (the
    // scrollbar that comes with the reset narrows the view a little).
    const double first = camera->GetFocalPoint()[1] - halfWidth;
    const double last = camera->GetFocalPoint()[1] + halfWidth;
    // The test does not fix which end the cursor is near, so the closer one counts. In a view 1000
    // wide, the end of the line may lie up to 100 from the view's edge.
    EXPECT_LT(std::min(std::abs(first - bounds[2]), std::abs(last - bounds[3])), 0.1 * (last - first))
        << first << " " << last;
}

TEST_F(VisuViewPanelTest, ClicksIn3DLeaveTheCursor) {
    Model* model = static_cast<Model*>(Model::GetInstance());
    double y = 0.0;
    double z = 0.0;
    PointOn(model->GetTopView2DActor(), 0.8, 0.2, y, z);
    // Computed while the 2D view is still shown, so that the click in 3D goes to a pixel that
    // would have moved the cursor in 2D.
    const wxPoint at = ScreenOf(y, z);
    const double cursor[2] = {model->GetCursorX(), model->GetCursorY()};
    view_->SetViewMode(ViewMode::view3D);
    Pump(200);
    ClickAt(at);
    EXPECT_EQ(model->GetCursorX(), cursor[0]);
    EXPECT_EQ(model->GetCursorY(), cursor[1]);
    // Also makes sure that the click did not switch the view back to 2D.
    EXPECT_TRUE(model->Is3DRenderingEnabled());
    EXPECT_FALSE(model->Is2DRenderingEnabled());
}

} // namespace

namespace {

TEST_F(VisuViewPanelTest, ASectionOrDepthSliceMoveDrawsTheViewOnce) {
    ModelBase* model = Model::GetInstance();
    vtkRenderWindow* window = Renderer()->GetRenderWindow();
    // Each case names the model function to call and how far to move, so the three kinds of move
    // share one check.
    const struct {
        const char* name;
        void (ModelBase::*move)(double);
        double mm;
    } cases[] = {{"X section", &ModelBase::MoveCrossSectionX, 300.0},
                 {"Y section", &ModelBase::MoveCrossSectionY, 300.0},
                 {"depth slice", &ModelBase::MoveCrossSectionZ, 80.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew in each round before the move, so the count starts at that move and leaves
        // out earlier drawing.
        const KdTest::RenderCount renders(window);
        (model->*c.move)(c.mm);
        // Whatever paint the move asked for is drawn now.
        Pump(200);
        // A count of 0 would mean that the view did not follow the move, and 2 that one move was
        // drawn twice.
        EXPECT_EQ(renders.Count(), 1);
    }
}

} // namespace
