/*
 * Runs a VtkWindowMixIn with a real canvas on a real display and checks its pictures, its notices
 * to listeners, its handling of renderers and input, and its X3D export. The base fixture builds
 * the mix-in on the host window with a renderer of its own; derived fixtures add a shown canvas
 * with a listener, or a scene with an empty folder. Listeners write into one shared list of calls,
 * whose order the tests compare. Input comes from xdotool and reaches the canvas through the
 * window system, so tests must pump events before they look at results.
 */
#include "pc/wx/VtkWindowMixIn.h"
#include "pc/wx/RenderWindowInteractor.h"
#include "tests/pc/wx/WxTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/RenderCount.h"
#include "tests/support/SmallDisk.h"

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCubeSource.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkImageActor.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <wx/dir.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;

// The actor holds the mapper and the mapper's connection holds the source, so callers may let
// their own references to both go, as MakeBand does with its plane.
vtkSmartPointer<vtkActor> MakeActor(vtkPolyDataAlgorithm* source, double r, double g, double b) {
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(source->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(r, g, b);
    return actor;
}

// An unlit rectangle in the z = 0 plane.
vtkSmartPointer<vtkActor> MakeBand(double y0, double y1, double r, double g, double b) {
    vtkNew<vtkPlaneSource> plane;
    // Origin and Point1 span the width, Origin and Point2 the height: x runs from -100 to 100 and
    // y from y0 to y1, wide enough to fill the small canvases used here.
    plane->SetOrigin(-100.0, y0, 0.0);
    plane->SetPoint1(100.0, y0, 0.0);
    plane->SetPoint2(-100.0, y1, 0.0);
    auto actor = MakeActor(plane, r, g, b);
    // Unlit, the colour reaches the pixels unshaded, so tests can compare with exactly 255 and 0.
    actor->GetProperty()->LightingOff();
    return actor;
}

// Lists the props in the order the renderer holds them. The pointers are not counted and stay good
// only as long as something else owns the props.
std::vector<vtkProp*> Props(vtkRenderer* renderer) {
    std::vector<vtkProp*> props;
    vtkPropCollection* collection = renderer->GetViewProps();
    // The collection keeps its own place in the walk, so it has to be set back to the start before
    // each one.
    collection->InitTraversal();
    while (vtkProp* prop = collection->GetNextProp())
        props.push_back(prop);
    return props;
}

std::vector<vtkRenderer*> Renderers(vtkRenderWindow* window) {
    std::vector<vtkRenderer*> renderers;
    vtkRendererCollection* collection = window->GetRenderers();
    collection->InitTraversal();
    while (vtkRenderer* renderer = collection->GetNextItem())
        renderers.push_back(renderer);
    return renderers;
}

// One entry per call: the listener's name, what was called and the event id.
struct Call {
    std::string listener;
    std::string what;
    unsigned long eventId;
    // Lets the matchers compare whole entries, so a wrong id fails as surely as a wrong listener.
    bool operator==(const Call&) const = default;
};

// Several listeners can write to the same list, which then shows the order of calls across all of
// them and not just within one.
class RecordingListener : public VtkWindowMixIn::Listener {
public:
    RecordingListener(std::string name, std::vector<Call>& calls) : name_(std::move(name)), calls_(calls) {}
    void OnRenderStart(VtkWindowMixIn*, unsigned long id) override { Record("start", id); }
    void OnRenderEnd(VtkWindowMixIn*, unsigned long id) override { Record("end", id); }
    void OnInteractorEvent(VtkWindowMixIn*, unsigned long id) override { Record("input", id); }

    // Called on each notification, after recording it.
    std::function<void()> onCall;

private:
    void Record(const char* what, unsigned long id) {
        // The entry goes in before onCall runs, so a callback that removes this listener does not
        // lose the call that triggered it.
        calls_.push_back({name_, what, id});
        if (onCall)
            onCall();
    }
    std::string name_;
    // Owned by the test or its fixture, and must outlive the listener.
    std::vector<Call>& calls_;
};

// Where a camera stands and looks.
struct CameraPose {
    std::array<double, 3> position;
    std::array<double, 3> focalPoint;
    std::array<double, 3> viewUp;
    // Compares the doubles exactly, which is right for a camera that nothing may have touched:
    // even a tiny move counts as a change.
    bool operator==(const CameraPose&) const = default;
};

CameraPose Pose(vtkCamera* camera) {
    CameraPose pose{};
    camera->GetPosition(pose.position.data());
    camera->GetFocalPoint(pose.focalPoint.data());
    camera->GetViewUp(pose.viewUp.data());
    return pose;
}

// Takes just the interactor's events, without the render notices. Mouse moves are left out because
// how many arrive depends on timing, which would make exact lists unreliable.
std::vector<unsigned long> InputIds(const std::vector<Call>& calls) {
    std::vector<unsigned long> ids;
    for (const auto& c : calls)
        if (c.what == "input" && c.eventId != vtkCommand::MouseMoveEvent)
            ids.push_back(c.eventId);
    return ids;
}

class VtkWindowMixInTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Needs the host, so the base fixture has to be set up first. The canvas and the render
        // window are then borrowed from the mix-in, and the tests do not delete them.
        mixIn = std::make_unique<VtkWindowMixIn>(host, wxID_ANY, renderer);
        canvas = static_cast<RenderWindowInteractor*>(mixIn->GetWindow());
        renderWindow = canvas->GetRenderWindow();
    }
    void TearDown() override {
        // The mix-in goes while the frame still stands. The opposite order has a test of its own,
        // WindowDestroyedWithItsParentFirstLeavesMixInHarmless.
        mixIn.reset();
        FrameTest::TearDown();
    }

    // Shows the canvas at that size and waits for its first picture.
    void ShowCanvas(int width, int height) {
        // The offset of 10 leaves a strip of the host above and to the left, so that (-5, -5) in
        // canvas coordinates is outside the canvas but still on the host.
        canvas->SetSize(10, 10, width, height);
        ShowAndWait(canvas);
        ASSERT_TRUE(PumpUntil([&] { return renderWindow->GetReadyForRendering(); }));
    }

    // Renders through the window, as a request does.
    void Repaint() {
        canvas->RequestRender();
        // Update has the pending paint handled now; the pumping after it takes care of whatever
        // that paint leaves in the queue.
        canvas->Update();
        PumpFor(0.05);
    }

    // Waits for the canvas's next paint, which the change asks for.
    void PaintAfter(const std::function<void()>& change) {
        bool painted = false;
        // Skip passes the event on to the canvas's own paint handler. Both run within the same
        // dispatch, so by the time PumpUntil returns, the canvas has finished painting too.
        const auto watch = [&painted](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        };
        // Bound before the change is made, since the change may paint at once and that paint would
        // otherwise be missed.
        canvas->Bind(wxEVT_PAINT, watch);
        change();
        canvas->Update();
        const bool came = PumpUntil([&] { return painted; });
        // Unbind finds the handler by the functor object it was bound with, hence the named
        // lambda. It comes before the assertion because an early return would leave the canvas
        // with a handler that refers to a dead local.
        canvas->Unbind(wxEVT_PAINT, watch);
        ASSERT_TRUE(came);
    }

    vtkNew<vtkRenderer> renderer;
    std::unique_ptr<VtkWindowMixIn> mixIn;
    RenderWindowInteractor* canvas = nullptr;
    vtkGenericOpenGLRenderWindow* renderWindow = nullptr;
    std::vector<Call> calls;
};

// ---- the grab

TEST_F(VtkWindowMixInTest, GrabOfRedAboveBlueComesBackAtWindowSizeWithRedOnTop) {
    renderer->AddActor(MakeBand(0.0, 100.0, 1.0, 0.0, 0.0));
    renderer->AddActor(MakeBand(-100.0, 0.0, 0.0, 0.0, 1.0));
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    // The parallel scale is half the height of the view in world units, so 20 rows show y from 10
    // down to -10, one unit each. The edge at y = 0 falls exactly between rows 9 and 10.
    camera->SetParallelScale(10.0);
    camera->SetPosition(0.0, 0.0, 10.0);
    camera->SetFocalPoint(0.0, 0.0, 0.0);
    camera->SetViewUp(0.0, 1.0, 0.0);
    renderer->ResetCameraClippingRange();
    ShowCanvas(30, 20);

    const wxImage image = mixIn->GrabImage(0).ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.GetWidth(), 30);
    ASSERT_EQ(image.GetHeight(), 20);
    for (const int x : {0, 15, 29}) {
        // Row 0 is the top. y = 0 is checked with its mirror 19 and y = 9 with 10, so the rows on
        // both sides of the edge are covered, and a picture returned upside down would fail.
        for (const int y : {0, 9}) {
            SCOPED_TRACE("x " + std::to_string(x) + ", y " + std::to_string(y));
            EXPECT_EQ(image.GetRed(x, y), 255);
            EXPECT_EQ(image.GetBlue(x, y), 0);
            EXPECT_EQ(image.GetRed(x, 19 - y), 0);
            EXPECT_EQ(image.GetBlue(x, 19 - y), 255);
        }
    }
    // The screen shows the same, and the grab did not disturb it.
    const wxImage screen = ScreenPixels(canvas);
    ASSERT_EQ(screen.GetSize(), wxSize(30, 20));
    EXPECT_EQ((std::array{screen.GetRed(0, 0), screen.GetBlue(0, 0)}),
              (std::array<unsigned char, 2>{255, 0}));
    EXPECT_EQ((std::array{screen.GetRed(29, 19), screen.GetBlue(29, 19)}),
              (std::array<unsigned char, 2>{0, 255}));
}

// An observer on the render window notes the sample count at the start of each render, so the test
// sees both the value used for the grab and how many renders it took. Afterwards the window must
// have its own samples and its buffer swapping back.
TEST_F(VtkWindowMixInTest, GrabRendersWithCappedMultisamplesAndPutsBackWindowState) {
    renderer->AddActor(MakeBand(0.0, 100.0, 1.0, 0.0, 0.0));
    ShowCanvas(60, 40);
    const int samplesBefore = renderWindow->GetMultiSamples();
    std::vector<int> samplesDuringRender;
    vtkNew<vtkCallbackCommand> probe;
    probe->SetClientData(&samplesDuringRender);
    // VTK takes a plain function here, so the lambda can capture nothing and gets the list through
    // the client data.
    probe->SetCallback([](vtkObject* caller, unsigned long, void* clientData, void*) {
        static_cast<std::vector<int>*>(clientData)
            ->push_back(static_cast<vtkRenderWindow*>(caller)->GetMultiSamples());
    });
    renderWindow->AddObserver(vtkCommand::StartEvent, probe);

    struct Case {
        unsigned aaFrames;
        int samples;
    };
    // A grab with other samples than the window's own is followed by the
    // window's own picture.
    ASSERT_GT(samplesBefore, 1);
    // Requests above 8 are cut to 8, 3 stays 3, a single frame means no multisampling and 0 means
    // the window's own setting.
    for (const Case c : {Case{20, 8}, Case{8, 8}, Case{3, 3}, Case{1, 0}, Case{0, samplesBefore}}) {
        SCOPED_TRACE("aaFrames " + std::to_string(c.aaFrames));
        samplesDuringRender.clear();
        EXPECT_TRUE(mixIn->GrabImage(c.aaFrames).IsOk());
        // One render is enough when the grab used the window's own samples. If the window itself
        // has 8, the cases for 20 and 8 take this branch too.
        if (c.samples == samplesBefore)
            EXPECT_THAT(samplesDuringRender, ElementsAre(c.samples));
        else
            EXPECT_THAT(samplesDuringRender, ElementsAre(c.samples, samplesBefore));
        EXPECT_EQ(renderWindow->GetMultiSamples(), samplesBefore);
        EXPECT_EQ(renderWindow->GetSwapBuffers(), 1);
    }
    renderWindow->RemoveObserver(probe);
}

// Pixels that are neither pure red nor pure blue: the blends along the edge.
int BlendedPixels(const wxImage& image) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetGreen(x, y) == 0 && image.GetRed(x, y) != 0 && image.GetBlue(x, y) != 0)
                ++count;
    return count;
}

// The tilted camera makes the edge cross pixels instead of running between rows, so that its
// blending depends on the number of samples.
TEST_F(VtkWindowMixInTest, GrabWithMultisamplesBlendsSlantedEdge) {
    renderer->AddActor(MakeBand(0.0, 100.0, 1.0, 0.0, 0.0));
    renderer->AddActor(MakeBand(-100.0, 0.0, 0.0, 0.0, 1.0));
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetParallelScale(10.0);
    camera->SetPosition(0.0, 0.0, 10.0);
    camera->SetFocalPoint(0.0, 0.0, 0.0);
    // The edge slopes by about 0.3, which over 60 columns is some 18 rows. It touches at least one
    // pixel in each column, so more than 30 blended ones is a modest demand.
    camera->SetViewUp(0.3, 1.0, 0.0);
    renderer->ResetCameraClippingRange();
    ShowCanvas(60, 40);

    // With one sample a pixel takes its colour from one band or the other, never from both.
    EXPECT_EQ(BlendedPixels(mixIn->GrabImage(1).ConvertToImage()), 0);
    EXPECT_GT(BlendedPixels(mixIn->GrabImage(8).ConvertToImage()), 30);
    // No frames asked for: the picture the screen shows, edges and all.
    const wxImage grab = mixIn->GrabImage(0).ConvertToImage();
    ASSERT_TRUE(grab.IsOk());
    EXPECT_GT(BlendedPixels(grab), 30);
    const wxImage screen = ScreenPixels(canvas);
    ASSERT_EQ(screen.GetSize(), grab.GetSize());
    // wxImage stores three bytes a pixel without padding, here 60 * 40 * 3 = 7200.
    const auto bytes = static_cast<std::size_t>(grab.GetWidth()) * grab.GetHeight() * 3;
    EXPECT_TRUE(std::equal(grab.GetData(), grab.GetData() + bytes, screen.GetData()));
}

// Draws the same scene through a separate Python script and compares the two files with
// ImageMagick. The script gets just the size and the output path, so scene and camera have to be
// kept the same in both places.
TEST_F(VtkWindowMixInTest, GrabMatchesVtkPythonRenderingOfSameScene) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(32);
    sphere->SetPhiResolution(32);
    vtkNew<vtkCubeSource> cube;
    cube->SetCenter(1.5, 0.0, 0.0);
    renderer->AddActor(MakeActor(sphere, 0.2, 0.6, 1.0));
    renderer->AddActor(MakeActor(cube, 1.0, 0.3, 0.1));
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetPosition(0.0, 2.0, 6.0);
    camera->SetFocalPoint(0.5, 0.0, 0.0);
    camera->SetViewUp(0.0, 1.0, 0.0);
    camera->SetViewAngle(30.0);
    renderer->ResetCameraClippingRange();
    constexpr int width = 160;
    constexpr int height = 120;
    ShowCanvas(width, height);

    const std::string dir = KdTest::BuildPath("tests/pc/wx/");
    const std::string grabbed = dir + "grab.png";
    const std::string reference = dir + "grab_reference.png";
    // One sample, as the reference draws.
    ASSERT_TRUE(mixIn->GrabImage(1).SaveFile(grabbed, wxBITMAP_TYPE_PNG));
    int status = -1;
    RunCommand(std::string(KD_PYTHON) + " " + KdTest::SourcePath("tests/pc/wx/grab_reference.py") + " " +
                   std::to_string(width) + " " + std::to_string(height) + " " + reference,
               &status);
    ASSERT_EQ(status, 0);
    // compare prints the count of differing pixels on its error output.
    const std::string differing =
        RunCommand("compare -metric AE -fuzz 2% " + grabbed + " " + reference + " null: 2>&1");
    // The exit status of compare is not looked at, since it is also nonzero for pictures that
    // merely differ. What counts is the number it prints; no output would mean that there is
    // nothing to convert.
    ASSERT_FALSE(differing.empty());
    // One pixel in a hundred may differ by more than the fuzz: 160 * 120 / 100 = 192.
    EXPECT_LT(std::stod(differing), width * height / 100.0) << differing;
}

// ---- paints

std::array<unsigned char, 3> Rgb(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// An expose (a closed message or dialog) gets the last picture back without
// a render; what may change the picture renders at the next paint.
TEST_F(VtkWindowMixInTest, PaintDrawsAnewOnlyAfterARequestANewSizeOrARenderOffTheScreen) {
    renderer->SetBackground(1.0, 0.0, 0.0);
    ShowCanvas(60, 40);
    // A finished render is not yet on the screen, so the test waits until the red has arrived
    // there.
    ASSERT_TRUE(PumpUntil([&] { return Rgb(ScreenPixels(canvas), 30, 20)[0] == 255; }));
    // Made after the first picture, so that the renders of showing the canvas are not counted.
    const KdTest::RenderCount renders(renderWindow);

    PaintAfter([&] { canvas->Refresh(true); });
    EXPECT_EQ(renders.Count(), 0);
    EXPECT_EQ(Rgb(ScreenPixels(canvas), 30, 20), (std::array<unsigned char, 3>{255, 0, 0}));

    // The change of colour alone asks for no paint; the request in the next line brings it to the
    // screen.
    renderer->SetBackground(0.0, 0.0, 1.0);
    PaintAfter([&] { mixIn->Render(); });
    EXPECT_EQ(renders.Count(), 1);
    ASSERT_TRUE(PumpUntil([&] { return Rgb(ScreenPixels(canvas), 30, 20)[2] == 255; }));

    PaintAfter([&] { canvas->SetSize(10, 10, 80, 50); });
    EXPECT_EQ(renders.Count(), 2);

    // A render that leaves the screen alone (as a selection's does) leaves
    // its own picture in the render window.
    renderWindow->SwapBuffersOff();
    renderWindow->Render();
    renderWindow->SwapBuffersOn();
    PaintAfter([&] { canvas->Refresh(true); });
    // The direct render is the third. The paint after it has to draw a fourth, because the render
    // window no longer holds the picture that was shown.
    EXPECT_EQ(renders.Count(), 4);

    // A grab shows what the screen shows.
    ASSERT_TRUE(mixIn->GrabImage(0).IsOk());
    // Read after the grab, which may itself render; what matters is that the refresh adds nothing.
    const int grabbed = renders.Count();
    PaintAfter([&] { canvas->Refresh(true); });
    EXPECT_EQ(renders.Count(), grabbed);
    EXPECT_EQ(Rgb(ScreenPixels(canvas), 30, 20), (std::array<unsigned char, 3>{0, 0, 255}));
}

// The model draws its finished scene under a busy message's hold; a view
// painted before that drawing needs no drawing of its own when the hold
// goes, one painted after it does.
TEST_F(VtkWindowMixInTest, ViewPaintedUnderAHoldIsDrawnWhenItGoesUnlessADrawingCameAfterThePaint) {
    // Each inner block is the life of one hold, and the count is read right after it ends. So a
    // drawing owed to a held paint must be made as the hold goes, without waiting for events.
    ShowCanvas(60, 40);
    ASSERT_TRUE(PumpUntil([&] { return renderWindow->GetReadyForRendering(); }));
    const KdTest::RenderCount renders(renderWindow);
    {
        const RenderWindowInteractor::Hold hold;
        PaintAfter([&] { canvas->Refresh(true); });
        renderWindow->Render();
    }
    // The one render is the direct call. It came after the held paint and so already covers it.
    EXPECT_EQ(renders.Count(), 1);
    {
        const RenderWindowInteractor::Hold hold;
        renderWindow->Render();
        PaintAfter([&] { mixIn->Render(); });
    }
    // The direct render makes two. The paint came after it and was still owed a drawing, which the
    // end of the hold makes the third.
    EXPECT_EQ(renders.Count(), 3);
}

// ---- listeners and renderers

TEST_F(VtkWindowMixInTest, RenderTellsEachListenerOnceBeforeRepaintThenRendererStartAndEnd) {
    ShowCanvas(60, 40);
    RecordingListener a("a", calls);
    RecordingListener b("b", calls);
    mixIn->AddListener(&a);
    mixIn->AddListener(&b);
    // Added a second time on purpose: a listener is kept once, so "a" must not be told twice.
    mixIn->AddListener(&a);
    // Binding the bound renderer again must not make it report twice.
    mixIn->SetRenderer(renderer);

    mixIn->Render();
    using ::testing::UnorderedElementsAre;
    // These two arrive during Render itself, before any event is pumped. The order between
    // listeners is left open, since it follows how the set sorts them and not the order of adding.
    EXPECT_THAT(calls, UnorderedElementsAre(Call{"a", "start", vtkCommand::StartEvent},
                                            Call{"b", "start", vtkCommand::StartEvent}));
    ASSERT_TRUE(PumpUntil([&] { return calls.size() >= 6; }));
    // Six calls are the two at once plus start and end for both listeners. The extra wait gives a
    // surplus call the time to show up and fail the next line.
    PumpFor(0.1);
    ASSERT_EQ(calls.size(), 6u);
    const std::vector<Call> render(calls.begin() + 2, calls.end());
    EXPECT_THAT(std::vector<Call>(render.begin(), render.begin() + 2),
                UnorderedElementsAre(Call{"a", "start", vtkCommand::StartEvent},
                                     Call{"b", "start", vtkCommand::StartEvent}));
    EXPECT_THAT(
        std::vector<Call>(render.begin() + 2, render.end()),
        UnorderedElementsAre(Call{"a", "end", vtkCommand::EndEvent}, Call{"b", "end", vtkCommand::EndEvent}));
}

TEST_F(VtkWindowMixInTest, ListenersRemovedDuringDeliveryAreNotCalledAfterwards) {
    // In one array, so that the set holds them in array order.
    RecordingListener listeners[3] = {{"first", calls}, {"second", calls}, {"third", calls}};
    for (auto& l : listeners)
        mixIn->AddListener(&l);
    // The first takes the second out before its turn and itself out for the
    // next time.
    listeners[0].onCall = [&] {
        mixIn->RemoveListener(&listeners[1]);
        mixIn->RemoveListener(&listeners[0]);
    };

    // The canvas was never shown, so no paint follows and the list holds just the notices that
    // Render gives at once.
    mixIn->Render();
    EXPECT_THAT(calls, ElementsAre(Call{"first", "start", vtkCommand::StartEvent},
                                   Call{"third", "start", vtkCommand::StartEvent}));
    calls.clear();
    mixIn->Render();
    EXPECT_THAT(calls, ElementsAre(Call{"third", "start", vtkCommand::StartEvent}));
}

// Binding the renderer that is already attached must still throw out a renderer added directly to
// the window, but must not sort its props: the translucent one stays in front, unlike in the next
// test.
TEST_F(VtkWindowMixInTest, BindingTheAttachedRendererDropsOthersAndKeepsItsPropOrder) {
    auto translucent = MakeBand(0.0, 1.0, 1.0, 0.0, 0.0);
    translucent->GetProperty()->SetOpacity(0.5);
    vtkNew<vtkImageActor> image;
    renderer->AddActor(translucent);
    renderer->AddActor(image);
    vtkNew<vtkRenderer> other;
    renderWindow->AddRenderer(other);

    mixIn->SetRenderer(renderer);
    EXPECT_THAT(Renderers(renderWindow), ElementsAre(renderer.Get()));
    EXPECT_THAT(Props(renderer), ElementsAre(translucent.Get(), image.Get()));
    EXPECT_EQ(mixIn->GetRenderer(), renderer.Get());
}

TEST_F(VtkWindowMixInTest, NewRendererGetsOpaquePropsFirst) {
    vtkNew<vtkRenderer> fresh;
    auto translucent = MakeBand(0.0, 1.0, 1.0, 0.0, 0.0);
    translucent->GetProperty()->SetOpacity(0.5);
    vtkNew<vtkImageActor> image;
    auto opaque = MakeBand(1.0, 2.0, 0.0, 0.0, 1.0);
    fresh->AddActor(translucent);
    fresh->AddActor(image);
    fresh->AddActor(opaque);

    mixIn->SetRenderer(fresh);
    EXPECT_THAT(Renderers(renderWindow), ElementsAre(fresh.Get()));
    // The translucent prop moves to the end, while the image and the opaque band keep their order
    // among themselves.
    EXPECT_THAT(Props(fresh), ElementsAre(image.Get(), opaque.Get(), translucent.Get()));
    // Still alive: the renderer was their only owner while they were out.
    EXPECT_EQ(translucent->GetReferenceCount(), 2);
}

TEST_F(VtkWindowMixInTest, NullRendererDetachesAll) {
    vtkNew<vtkRenderer> other;
    renderWindow->AddRenderer(other);
    mixIn->SetRenderer(nullptr);
    EXPECT_TRUE(Renderers(renderWindow).empty());
    EXPECT_EQ(mixIn->GetRenderer(), nullptr);
    // Detaching has to take the observers off as well, or later renders of this renderer would
    // still be reported.
    EXPECT_FALSE(renderer->HasObserver(vtkCommand::StartEvent));
}

// The renderer belongs to the fixture and outlives the mix-in. An observer left on it would call
// into a deleted object at the next render, so it is rendered once more in another window to prove
// that nothing is called.
TEST_F(VtkWindowMixInTest, RendererRenderedAfterMixInIsGoneCallsNoListener) {
    ShowCanvas(60, 40);
    RecordingListener listener("l", calls);
    mixIn->AddListener(&listener);
    mixIn.reset();
    EXPECT_FALSE(renderer->HasObserver(vtkCommand::StartEvent));
    EXPECT_FALSE(renderer->HasObserver(vtkCommand::EndEvent));

    vtkNew<vtkRenderWindow> elsewhere;
    elsewhere->SetOffScreenRendering(1);
    elsewhere->SetSize(20, 20);
    elsewhere->AddRenderer(renderer);
    elsewhere->Render();
    EXPECT_TRUE(calls.empty());
}

TEST_F(VtkWindowMixInTest, WindowDestroyedWithItsParentFirstLeavesMixInHarmless) {
    ShowCanvas(60, 40);
    // The canvas is a child of the host and dies with it, while the mix-in lives on. The mix-in
    // has to notice this and give null for its window.
    host->Destroy();
    host = nullptr;
    EXPECT_EQ(mixIn->GetWindow(), nullptr);
    // The renderer left the window as it went.
    vtkNew<vtkRenderWindow> elsewhere;
    elsewhere->SetOffScreenRendering(1);
    elsewhere->SetSize(20, 20);
    elsewhere->AddRenderer(renderer);
    elsewhere->Render();
    // Without a window a grab yields an invalid bitmap, an export fails and a render does nothing,
    // and none of them may touch the canvas that is gone.
    EXPECT_FALSE(mixIn->GrabImage(0).IsOk());
    EXPECT_FALSE(mixIn->ExportX3D("unused.x3d"));
    mixIn->Render();
    mixIn.reset();
    EXPECT_FALSE(renderer->HasObserver(vtkCommand::StartEvent));
}

// The settings go through to the active camera of the bound renderer. With none bound, the getter
// says false and the setters do nothing, which the last line shows: the old camera still has the
// value set at the start.
TEST_F(VtkWindowMixInTest, CameraConveniencesWorkOnBoundRendererAndIgnoreNone) {
    mixIn->SetUseHorizontalViewAngle(true);
    EXPECT_TRUE(mixIn->GetUseHorizontalViewAngle());
    EXPECT_EQ(renderer->GetActiveCamera()->GetUseHorizontalViewAngle(), 1);
    mixIn->SetRenderer(nullptr);
    EXPECT_FALSE(mixIn->GetUseHorizontalViewAngle());
    mixIn->ResetCamera();
    mixIn->ResetCameraClippingRange();
    mixIn->SetUseHorizontalViewAngle(false);
    EXPECT_EQ(renderer->GetActiveCamera()->GetUseHorizontalViewAngle(), 1);
}

// ---- real input

class RawEvents {
public:
    // Hears everything the interactor sends out, including what listeners are not told. VTK keeps
    // the address of ids, so the object has to stay where it is until the destructor takes the
    // observer off.
    explicit RawEvents(vtkObject* interactor) : interactor_(interactor) {
        command_->SetClientData(&ids);
        command_->SetCallback([](vtkObject*, unsigned long id, void* clientData, void*) {
            static_cast<std::vector<unsigned long>*>(clientData)->push_back(id);
        });
        interactor_->AddObserver(vtkCommand::AnyEvent, command_);
    }
    ~RawEvents() { interactor_->RemoveObserver(command_); }
    bool Saw(unsigned long id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    std::vector<unsigned long> ids;

private:
    vtkObject* interactor_;
    vtkNew<vtkCallbackCommand> command_;
};

// Gives the canvas a picture and a listener before the test begins. Tests that clear calls first
// pump for a moment, so that events of moving the pointer or setting the focus do not end up in
// the list they compare.
class VtkWindowMixInInputTest : public VtkWindowMixInTest {
protected:
    void SetUp() override {
        VtkWindowMixInTest::SetUp();
        ShowCanvas(200, 150);
        mixIn->AddListener(&listener);
    }

    void XdoTool(const std::string& arguments) {
        int status = -1;
        RunCommand("xdotool " + arguments, &status);
        // A failed assertion here ends just this helper; the test goes on, marked as failed.
        ASSERT_EQ(status, 0) << arguments;
    }

    // Moves the pointer to (x, y) in the canvas.
    void MoveTo(int x, int y) {
        // xdotool counts from the corner of the screen, so the canvas's present place is added
        // each time.
        const wxPoint at = canvas->GetScreenPosition();
        XdoTool("mousemove " + std::to_string(at.x + x) + " " + std::to_string(at.y + y));
    }

    // Stays alive until after TearDown, which destroys the mix-in that points to it.
    RecordingListener listener{"l", calls};
};

TEST_F(VtkWindowMixInInputTest, WheelForwardReachesListener) {
    MoveTo(100, 75);
    PumpFor(0.1);
    calls.clear();
    // X reports a turn of the wheel away from the user as a click of button 4.
    XdoTool("click 4");
    ASSERT_TRUE(PumpUntil([&] { return !InputIds(calls).empty(); }));
    PumpFor(0.1);
    // The trackball style ends its zoom at once.
    EXPECT_THAT(InputIds(calls),
                ElementsAre(vtkCommand::MouseWheelForwardEvent, vtkCommand::EndInteractionEvent));
}

TEST_F(VtkWindowMixInInputTest, LeftClickGivesPressThenRelease) {
    MoveTo(100, 75);
    PumpFor(0.1);
    calls.clear();
    XdoTool("click 1");
    ASSERT_TRUE(PumpUntil([&] { return InputIds(calls).size() >= 3; }));
    PumpFor(0.1);
    // The release ends the style's rotation.
    EXPECT_THAT(InputIds(calls),
                ElementsAre(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent,
                            vtkCommand::EndInteractionEvent));
    EXPECT_FALSE(canvas->HasCapture());
}

TEST_F(VtkWindowMixInInputTest, MouseIsCapturedWhileButtonHeld) {
    MoveTo(100, 75);
    XdoTool("mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return !InputIds(calls).empty(); }));
    EXPECT_TRUE(canvas->HasCapture());
    // A drag that ends outside the window still reports its release.
    MoveTo(-5, -5);
    XdoTool("mouseup 1");
    // The pointer is now outside the canvas, so the release can reach it only through the capture.
    ASSERT_TRUE(PumpUntil([&] { return InputIds(calls).size() >= 3; }));
    EXPECT_THAT(InputIds(calls),
                ElementsAre(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent,
                            vtkCommand::EndInteractionEvent));
    EXPECT_FALSE(canvas->HasCapture());
}

TEST_F(VtkWindowMixInInputTest, TypedCharacterGivesKeyPressAndReleaseButNoCharEvent) {
    MoveTo(100, 75);
    canvas->SetFocus();
    PumpFor(0.1);
    // Made after the focus has settled, so that it records the events of the key and not those
    // from before.
    RawEvents raw(canvas->GetInteractor());
    calls.clear();
    XdoTool("key a");
    ASSERT_TRUE(PumpUntil([&] { return InputIds(calls).size() >= 2; }));
    PumpFor(0.1);
    EXPECT_THAT(InputIds(calls), ElementsAre(vtkCommand::KeyPressEvent, vtkCommand::KeyReleaseEvent));
    // The interactor hears of the key, never of the character typed.
    EXPECT_FALSE(raw.Saw(vtkCommand::CharEvent));
    EXPECT_EQ(canvas->GetInteractor()->GetKeyCode(), 'a');
}

// VTK's styles would switch stereo on (3), draw wireframes (w), move the
// camera (r, f, j, t), outline a picked prop (p) or end the loop (e, q).
TEST_F(VtkWindowMixInInputTest, VtkCharacterKeysLeaveSceneAndWindowAsTheyWere) {
    vtkNew<vtkCubeSource> cube;
    const auto actor = MakeActor(cube, 0.2, 0.6, 1.0);
    renderer->AddActor(actor);
    renderer->ResetCamera();
    renderer->GetActiveCamera()->Azimuth(30.0);
    Repaint();
    const CameraPose before = Pose(renderer->GetActiveCamera());
    const std::size_t props = Props(renderer).size();
    EXPECT_TRUE(renderWindow->GetStereoCapableWindow());
    MoveTo(100, 75);
    canvas->SetFocus();
    PumpFor(0.1);
    for (const char* typed : {"3", "ctrl+3", "w", "s", "f", "p", "r", "j", "t", "u", "e", "q"}) {
        calls.clear();
        XdoTool(std::string("key ") + typed);
        // The release is the last event a key gives, so once it is here the press has been handled
        // and its effects, if any, are in place.
        ASSERT_TRUE(PumpUntil([&] {
            const auto ids = InputIds(calls);
            return std::count(ids.begin(), ids.end(), vtkCommand::KeyReleaseEvent) > 0;
        })) << typed;
        // A change that takes effect with the next render would otherwise go unseen.
        Repaint();
        EXPECT_FALSE(renderWindow->GetStereoRender()) << typed;
        EXPECT_EQ(actor->GetProperty()->GetRepresentation(), VTK_SURFACE) << typed;
        EXPECT_EQ(Pose(renderer->GetActiveCamera()), before) << typed;
        EXPECT_EQ(Props(renderer).size(), props) << typed;
    }
    EXPECT_TRUE(canvas->IsShown());
}

TEST_F(VtkWindowMixInInputTest, EnteringWindowGivesNoEvent) {
    // The pointer has to start outside, or the move below would not enter the canvas.
    MoveTo(-5, -5);
    PumpFor(0.1);
    RawEvents raw(canvas->GetInteractor());
    calls.clear();
    MoveTo(100, 75);
    // Waiting for the interactor's own event proves that the entry took place; without that, an
    // empty list would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return raw.Saw(vtkCommand::EnterEvent); }));
    PumpFor(0.1);
    EXPECT_TRUE(InputIds(calls).empty());
}

// ---- X3D

class VtkWindowMixInExportTest : public VtkWindowMixInTest {
protected:
    // Each test gets an empty folder of its own and a scene with two visible actors and a hidden
    // one.
    void SetUp() override {
        VtkWindowMixInTest::SetUp();
        dir = std::filesystem::path(KdTest::BuildPath()) / "tests/pc/wx" / Title();
        // Files of an earlier run would show up in Names, which the tests compare in full.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vtkNew<vtkSphereSource> sphere;
        vtkNew<vtkCubeSource> cube;
        renderer->AddActor(MakeActor(sphere, 0.2, 0.6, 1.0));
        renderer->AddActor(MakeActor(cube, 1.0, 0.3, 0.1));
        auto hidden = MakeActor(cube, 0.0, 1.0, 0.0);
        hidden->VisibilityOff();
        renderer->AddActor(hidden);
    }

    // The order of a directory walk is unspecified, so tests that expect more than one name
    // compare without order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path dir;
};

TEST_F(VtkWindowMixInExportTest, FileIsValidXmlWithOneShapePerVisibleActor) {
    const std::string path = (dir / "scene.x3d").string();
    ASSERT_TRUE(mixIn->ExportX3D(wxString::FromUTF8(path)));
    int status = -1;
    RunCommand("xmllint --noout " + path, &status);
    EXPECT_EQ(status, 0);
    const std::string shapes = RunCommand(std::string(KD_PYTHON) + " " +
                                          KdTest::SourcePath("tests/pc/wx/check_x3d.py") + " " + path);
    // Of the three actors the hidden one must be left out, which makes two shapes.
    EXPECT_EQ(shapes, "2\n");
    EXPECT_THAT(Names(), ElementsAre("scene.x3d"));
}

TEST_F(VtkWindowMixInExportTest, NonAsciiPathIsWrittenUnderItsUtf8Name) {
    // The two bytes are the UTF-8 form of ü. The literal is split because a hex escape takes in
    // every hex digit that follows, and the f of the next part is one.
    const std::string name = "Pr\xC3\xBC"
                             "fung.x3d";
    ASSERT_TRUE(mixIn->ExportX3D(wxString::FromUTF8((dir / name).string())));
    EXPECT_THAT(Names(), ElementsAre(name));
    EXPECT_GT(std::filesystem::file_size(dir / name), 0u);
}

TEST_F(VtkWindowMixInExportTest, AFullDiskKeepsTheOldFileAndLogsWhy) {
    std::optional<KdTest::SmallDisk> disk;
    if (!KdTest::MountSmallDiskIfWanted(disk, true, dir, "64k"))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::filesystem::path target = dir / "scene.x3d";
    // Written before the disk is filled, so the old file has its space and any loss of its content
    // is due to the export.
    std::ofstream(target) << "old scene";
    {
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Writes blocks of 4096 bytes until the stream fails, at most 16 of them on a disk of 64k.
        // The enclosing scope closes the file before the export starts.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    EXPECT_FALSE(mixIn->ExportX3D(wxString::FromUTF8(target.string())));
    // No partly written file may be left beside the old one.
    EXPECT_THAT(Names(), ::testing::UnorderedElementsAre("filler", "scene.x3d"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old scene");
    ASSERT_EQ(writer->records.size(), 1u);
    EXPECT_THAT(writer->records[0].text,
                ::testing::HasSubstr("Cannot write \"" + target.string() + "\": No space left on device"));
}

TEST_F(VtkWindowMixInExportTest, UnwritableTargetGivesFalseAndLeavesNothing) {
    std::ofstream(dir / "plain-file") << "x";
    // A folder that bears the target's name cannot be replaced by a file, even though the folder
    // around it is writable.
    std::filesystem::create_directory(dir / "folder.x3d");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing folder", (dir / "missing" / "scene.x3d").string()},
        {"a file as folder", (dir / "plain-file" / "scene.x3d").string()},
        {"a folder in the target's place", (dir / "folder.x3d").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mixIn->ExportX3D(wxString::FromUTF8(c.path)));
    }
    using ::testing::UnorderedElementsAre;
    // The missing folder was not created on the way, and nothing half written was left behind.
    EXPECT_THAT(Names(), UnorderedElementsAre("plain-file", "folder.x3d"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.x3d"));
    // Three failures, three log records: each is reported once.
    EXPECT_EQ(writer->records.size(), std::size(cases));
}

} // namespace
