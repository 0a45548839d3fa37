/*
 * Renders a coloured slice and an iso-surface side by side in one off-screen window, saves the
 * picture as PNG and checks pixels of the file read back. A synthetic volume runs through the scan
 * chain into the slice, and a synthetic ball feeds the surface. The slice's expected colours come
 * from the summed output through the same Jet table, looked up where the camera puts each sample
 * in the window. The cameras must therefore be final before a sample's window position is
 * computed.
 */
#include "VisTestSupport.h"
#include "base/vis/CameraState.h"
#include "base/vis/LookupTable.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"
#include "tests/support/Paths.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkLookupTable.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include <array>
#include <cmath>
#include <filesystem>

namespace {

constexpr int Width = 640;
constexpr int Height = 320;

// A ball of display values, 65535 at its centre falling to 0 at radius 10.
vtkSmartPointer<vtkImageData> Ball() {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(24, 24, 24);
    image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
    for (int z = 0; z < 24; ++z)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // The centre lies between samples, so the nearest ones are sqrt(0.75) = 0.87 away
                // and hold about 59860. Corners are nearly 20 away, where the ramp would turn
                // negative; it is held at 0 first, since a negative double has no defined
                // conversion to unsigned short.
                const double d =
                    std::sqrt((x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5) + (z - 11.5) * (z - 11.5));
                *static_cast<unsigned short*>(image->GetScalarPointer(x, y, z)) =
                    static_cast<unsigned short>(65535.0 * std::max(0.0, 1.0 - d / 10.0));
            }
    return image;
}

// Where a world point lands in the window, in pixels from the bottom left.
std::array<int, 2> OnScreen(vtkRenderer* renderer, const double world[3]) {
    // The result counts from the corner of the whole window, not of the renderer's viewport, so it
    // can index the saved picture directly.
    renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
    renderer->WorldToDisplay();
    const double* display = renderer->GetDisplayPoint();
    return {static_cast<int>(std::lround(display[0])), static_cast<int>(std::lround(display[1]))};
}

std::array<int, 3> Rgb(vtkImageData* picture, const std::array<int, 2>& at) {
    std::array<int, 3> rgb;
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<int>(picture->GetScalarComponentAsDouble(at[0], at[1], 0, c));
    return rgb;
}

using SceneRenderTest = VisTest;

// The top view on the left, the iso-surface on the right, both on white,
// rendered off screen and read back from the PNG file.
TEST_F(SceneRenderTest, TopViewAndIsoSurfaceReachThePng) {
    PreProcessScan x(false), y(true);
    x.SetInput(MakeFloatVolume(64, 20, 10,
                               [](int s, int t, int b) {
                                   // Depth 33 meets the reflector where (t + b) % 7 is 3, for
                                   // example at trace 1, B-scan 2, so the slice drawn below is not
                                   // uniform.
                                   const float reflector = s == 30 + (t + b) % 7 ? 3000.0f : 0.0f;
                                   return 100.0f * std::sin(0.7f * s) + reflector;
                               }),
               nullptr, nullptr);
    x.Update();
    JetLUT jet;
    const int depth = 33;
    vtkSmartPointer<TopView> topView;
    // The new view already carries one reference. Taking it over, rather than assigning the
    // pointer, keeps the count at one and lets the smart pointer free the view.
    topView.TakeReference(TopView::New(depth));
    topView->Build(x, y, &jet);
    // Nearest samples, so that a sample's centre shows its own colour.
    topView->GetImageActor()->InterpolateOff();

    IsoSurface surface;
    surface.SetInputData(Ball());

    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(Width, Height);
    vtkNew<vtkRenderer> left, right;
    left->SetViewport(0, 0, 0.5, 1);
    right->SetViewport(0.5, 0, 1, 1);
    for (vtkRenderer* renderer : {left.Get(), right.Get()}) {
        renderer->SetBackground(1, 1, 1);
        window->AddRenderer(renderer);
    }
    left->AddViewProp(topView);
    right->AddActor(surface.GetActor());
    ResetCameraToDefault(left);
    // Without perspective the flat slice keeps one scale throughout. The reset that follows fits
    // the parallel scale to the slice.
    left->GetActiveCamera()->ParallelProjectionOn();
    left->ResetCamera();
    ResetCameraToDefault(right);
    window->Render();

    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->ReadFrontBufferOff();
    const std::string path =
        (std::filesystem::path(KdTest::BuildPath()) / "tests" / "scene_render.png").string();
    vtkNew<vtkPNGWriter> writer;
    writer->SetFileName(path.c_str());
    writer->SetInputConnection(grab->GetOutputPort());
    writer->Write();
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    vtkImageData* picture = reader->GetOutput();
    // The size is asserted first because the pixel reads below would otherwise reach outside a
    // smaller picture.
    ASSERT_EQ(picture->GetDimensions()[0], Width);
    ASSERT_EQ(picture->GetDimensions()[1], Height);

    EXPECT_EQ(Rgb(picture, {2, 2}), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(Rgb(picture, {Width - 3, Height - 3}), (std::array<int, 3>{255, 255, 255}));

    // The surface's centre faces the headlight: its full colour of 0.6 red.
    const std::array<int, 3> ball = Rgb(picture, {Width * 3 / 4, Height / 2});
    EXPECT_NEAR(ball[0], 153, 4);
    EXPECT_EQ(ball[1], 0);
    EXPECT_EQ(ball[2], 0);

    // Two samples of the top view, the weakest and the strongest, show
    // their Jet colours.
    vtkImageData* summed = x.GetSummedOutput().GetImageOutput();
    // A trace of 0 means that no sample was taken yet. The loops start at 1, so a real candidate
    // cannot be mistaken for it, and they leave out the border samples.
    std::array<int, 2> weakest{0, 0}, strongest{0, 0};
    for (int b = 1; b < 9; ++b)
        for (int t = 1; t < 19; ++t) {
            auto value = [&](const std::array<int, 2>& s) {
                return summed->GetScalarComponentAsDouble(depth, s[0], s[1], 0);
            };
            if (value({t, b}) < value(weakest) || weakest[0] == 0)
                weakest = {t, b};
            if (value({t, b}) > value(strongest) || strongest[0] == 0)
                strongest = {t, b};
        }
    for (const auto& sample : {weakest, strongest}) {
        const auto value =
            static_cast<unsigned short>(summed->GetScalarComponentAsDouble(depth, sample[0], sample[1], 0));
        const unsigned char* colour = jet.table->MapValue(value);
        double world[3];
        topView->GetOutput()->TransformIndexToPhysicalPoint(depth, sample[0], sample[1], world);
        EXPECT_EQ(Rgb(picture, OnScreen(left, world)), (std::array<int, 3>{colour[0], colour[1], colour[2]}))
            << "sample " << sample[0] << "," << sample[1] << " value " << value;
    }
}

} // namespace
