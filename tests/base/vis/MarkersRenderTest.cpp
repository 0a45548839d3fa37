/*
 * Renders a grid, a drill hole and a distance together, writes the picture as a PNG and looks for
 * the expected colours in the file read back. Scene positions are turned into pixels through the
 * same renderer that drew them, so the camera must stay as it was for the render. The checks
 * compare exact colours, which is why the window draws without multisampling.
 */
#include "VisTestSupport.h"
#include "base/vis/CameraState.h"
#include "base/vis/LengthScales.h"
#include "base/vis/Markers.h"
#include "tests/support/Paths.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCamera.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkPoints.h>
#include <vtkProp3DCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

using Rgb = std::array<int, 3>;
const Rgb Yellow = {255, 255, 0};
const Rgb Black = {0, 0, 0};
const Rgb Grey180 = {180, 180, 180};

// Projects a scene point to the nearest pixel with the renderer's current camera and window size.
// Both the display and the picture count rows from the bottom, so the result indexes the picture
// without flipping.
std::array<int, 2> OnScreen(vtkRenderer* renderer, double x, double y, double z) {
    renderer->SetWorldPoint(x, y, z, 1.0);
    renderer->WorldToDisplay();
    const double* display = renderer->GetDisplayPoint();
    return {static_cast<int>(std::lround(display[0])), static_cast<int>(std::lround(display[1]))};
}

// Does no range check, so callers must pass a position inside the picture.
Rgb Pixel(vtkImageData* picture, int x, int y) {
    Rgb rgb;
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<int>(picture->GetScalarComponentAsDouble(x, y, 0, c));
    return rgb;
}

// The colours within `radius` pixels of a screen point.
std::set<Rgb> ColoursAround(vtkImageData* picture, const std::array<int, 2>& at, int radius) {
    std::set<Rgb> colours;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            colours.insert(Pixel(picture, at[0] + dx, at[1] + dy));
    return colours;
}

using MarkersRenderTest = VisTest;

// The top-view grid with a drill hole and a distance on white, rendered off
// screen to a PNG kept with the build's test artefacts and read back.
TEST_F(MarkersRenderTest, MarkersAndRulersReachThePng) {
    auto holes = vtkSmartPointer<vtkPoints>::New();
    holes->InsertNextPoint(-1600, 220, 220);
    DrillholeMarkers drillholes(holes);
    auto ends = vtkSmartPointer<vtkPoints>::New();
    ends->InsertNextPoint(-1600, 520, 100);
    ends->InsertNextPoint(-1600, 520, 500);
    DistanceMarkers distance(ends);
    distance.Update();
    ScaleTopView grid;

    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    // Multisampling would blend edge pixels with the background, and thin lines might then show
    // none of the exact colours looked for below.
    window->SetMultiSamples(0);
    window->SetSize(Width, Height);
    vtkNew<vtkRenderer> renderer;
    renderer->SetBackground(1, 1, 1);
    window->AddRenderer(renderer);
    renderer->AddViewProp(grid.GetAssembly());
    renderer->AddViewProp(drillholes.GetActor());
    renderer->AddViewProp(distance.GetAssembly());
    // The order matters: ResetCamera fits the view to the props already added, and Zoom then
    // enlarges from that fit.
    ResetCameraToDefault(renderer);
    renderer->GetActiveCamera()->ParallelProjectionOn();
    renderer->ResetCamera();
    // Close to the 2D view's default zoom: the grid fills the window's height.
    renderer->GetActiveCamera()->Zoom(2.4);
    window->Render();

    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    // Reads the back buffer, where the off-screen render has been drawn.
    grab->ReadFrontBufferOff();
    const std::string path =
        (std::filesystem::path(KdTest::BuildPath()) / "tests" / "markers_rulers.png").string();
    vtkNew<vtkPNGWriter> writer;
    writer->SetFileName(path.c_str());
    writer->SetInputConnection(grab->GetOutputPort());
    writer->Write();
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    vtkImageData* picture = reader->GetOutput();
    // The pixel lookups below rely on this size, so the test stops if it differs.
    ASSERT_EQ(picture->GetDimensions()[0], Width);
    ASSERT_EQ(picture->GetDimensions()[1], Height);

    // The cross arm between the circle (radius 12) and the arm's end (20).
    EXPECT_TRUE(ColoursAround(picture, OnScreen(renderer, -1600, 236, 220), 1).count(Yellow));

    // Along the distance, away from the arrowheads.
    std::set<Rgb> along;
    // The distance runs from z 100 to 500, and staying 40 away from both ends keeps clear of the
    // arrowheads. Both dash colours have to turn up on the way.
    for (double z = 140; z <= 460; z += 1)
        along.insert(
            Pixel(picture, OnScreen(renderer, -1600, 520, z)[0], OnScreen(renderer, -1600, 520, z)[1]));
    EXPECT_TRUE(along.count(Yellow));
    EXPECT_TRUE(along.count(Black));

    // The label "150 " along y: its glyphs lie within 30 pixels of its place.
    vtkActor* label = vtkActor::SafeDownCast(grid.GetAssembly()->GetParts()->GetItemAsObject(3));
    ASSERT_NE(label, nullptr);
    double bounds[6];
    label->GetBounds(bounds);
    // Bounds come as minimum and maximum per axis, so these are opposite corners of the box.
    // Either may land further right or higher on screen, hence the min and max in the loops.
    const auto low = OnScreen(renderer, bounds[0], bounds[2], bounds[4]);
    const auto high = OnScreen(renderer, bounds[1], bounds[3], bounds[5]);
    int grey = 0;
    for (int y = std::min(low[1], high[1]); y <= std::max(low[1], high[1]); ++y)
        for (int x = std::min(low[0], high[0]); x <= std::max(low[0], high[0]); ++x)
            grey += Pixel(picture, x, y) == Grey180;
    EXPECT_GT(grey, 10);
}

} // namespace
