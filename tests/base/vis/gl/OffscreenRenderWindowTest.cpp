// Under Xvfb: the off-screen window drawing a copy of a live scene.

#include "base/vis/gl/VtkOpenGLOffscreenRenderWindow.h"
#include "base/vis/gl/glpp.h"
#include "tests/base/vis/gl/GLTestSupport.h"

#include <vtkRenderer.h>

#include <cmath>

namespace {

constexpr const char* tag = "VtkOpenGLOffscreenRenderWindow";

// Clears FramebufferObjectsAllowed for its lifetime.
class WithoutFramebufferObjects {
public:
    WithoutFramebufferObjects() { FramebufferObjectsAllowed = false; }
    WithoutFramebufferObjects(const WithoutFramebufferObjects&) = delete;
    WithoutFramebufferObjects& operator=(const WithoutFramebufferObjects&) = delete;
    ~WithoutFramebufferObjects() { FramebufferObjectsAllowed = true; }
};

class OffscreenWindow : public LiveWindowTest {
protected:
    // A white background with the red quad, seen through the parallel camera.
    vtkSmartPointer<vtkRenderer> QuadScene() {
        auto scene = vtkSmartPointer<vtkRenderer>::New();
        scene->SetBackground(1.0, 1.0, 1.0);
        scene->AddActor(quad);
        LookAtQuad(scene);
        return scene;
    }

    std::pair<int, int> MaxSize() {
        window->MakeCurrent();
        return glpp::GetMaxRenderbufferSize();
    }

    vtkSmartPointer<vtkActor> quad = MakeRedQuad();
};

TEST_F(OffscreenWindow, DrawsTheQuadAtAnySize) {
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{4000, 3000}}) {
        auto offscreen = VtkOpenGLOffscreenRenderWindow::New(window, width, height);
        ASSERT_TRUE(offscreen->IsValid());
        EXPECT_EQ(offscreen->GetSize()[0], width);
        EXPECT_EQ(offscreen->GetSize()[1], height);
        offscreen->AddRenderer(QuadScene());
        offscreen->Render();
        vtkSmartPointer<vtkImageData> image = offscreen->GetImage();
        ASSERT_EQ(image->GetNumberOfScalarComponents(), 3);
        ASSERT_EQ(image->GetScalarType(), VTK_UNSIGNED_CHAR);
        int dimensions[3];
        image->GetDimensions(dimensions);
        ASSERT_EQ(dimensions[0], width);
        ASSERT_EQ(dimensions[1], height);
        // The quad is 1 of 2 world units high and 1 of 2 * 4/3 wide.
        const ColourCounts counts = CountColours(image);
        const double expectedRed = width * height * (1.0 / 2.0) * (3.0 / 8.0);
        EXPECT_NEAR(static_cast<double>(counts.red), expectedRed, 0.01 * expectedRed) << width;
        EXPECT_EQ(counts.other, 0) << width;
        EXPECT_EQ(PixelAt(image, width / 2, height / 2), (Rgb{255, 0, 0})) << width;
        EXPECT_EQ(PixelAt(image, width / 10, height / 10), (Rgb{255, 255, 255})) << width;
        EXPECT_EQ(PixelAt(image, width / 2, height / 10), (Rgb{255, 255, 255})) << width;
        EXPECT_EQ(PixelAt(image, width / 10, height / 2), (Rgb{255, 255, 255})) << width;
    }
}

TEST_F(OffscreenWindow, EmptySizeBecomesTheMaximum) {
    const auto [maxWidth, maxHeight] = MaxSize();
    auto offscreen = VtkOpenGLOffscreenRenderWindow::New(window, 0, 100);
    EXPECT_TRUE(offscreen->IsValid());
    EXPECT_EQ(offscreen->GetSize()[0], maxWidth);
    EXPECT_EQ(offscreen->GetSize()[1], maxHeight);
    EXPECT_EQ(offscreen->GetColorFormat(), static_cast<unsigned int>(GL_RGB8));
    EXPECT_THAT(Records(tag), ::testing::Contains("framebuffer is complete"));
}

TEST_F(OffscreenWindow, WithoutFramebufferObjectsTheHostSizeIsTheLimit) {
    const WithoutFramebufferObjects without;
    const struct {
        int width;
        int height;
        int expectedWidth;
        int expectedHeight;
    } cases[] = {{4000, 3000, 800, 600}, {640, 480, 640, 480}, {801, 10, 800, 600}, {0, 100, 800, 600}};
    for (const auto& c : cases) {
        auto offscreen = VtkOpenGLOffscreenRenderWindow::New(window, c.width, c.height);
        ASSERT_TRUE(offscreen->IsValid()) << c.width;
        EXPECT_EQ(offscreen->GetSize()[0], c.expectedWidth);
        EXPECT_EQ(offscreen->GetSize()[1], c.expectedHeight);
        offscreen->AddRenderer(QuadScene());
        offscreen->Render();
        EXPECT_EQ(CountColours(offscreen->GetImage()).other, 0) << c.width;
    }
    EXPECT_TRUE(Records(tag).empty());
}

TEST_F(OffscreenWindow, WithoutAHostNothingIsDrawn) {
    auto offscreen = VtkOpenGLOffscreenRenderWindow::New(nullptr, 640, 480);
    EXPECT_FALSE(offscreen->IsValid());
    EXPECT_EQ(Records(tag), std::vector<std::string>{"Invalid frame buffer size requested: 640 x 480"});
    offscreen->AddRenderer(QuadScene());
    offscreen->Render();
    int extent[6];
    offscreen->GetImage()->GetExtent(extent);
    EXPECT_EQ(extent[1], -1);
    EXPECT_EQ(extent[3], -1);
}

TEST_F(OffscreenWindow, WithoutRenderersThePictureIsRed) {
    auto offscreen = VtkOpenGLOffscreenRenderWindow::New(window, 320, 240);
    offscreen->Render();
    const ColourCounts counts = CountColours(offscreen->GetImage());
    EXPECT_EQ(counts.red, 320 * 240);
}

TEST_F(OffscreenWindow, SharedPropsLeaveTheLivePictureAlone) {
    renderer->SetBackground(0.0, 0.0, 1.0);
    renderer->AddActor(quad);
    LookAtQuad(renderer);
    window->Render();
    const auto before = LivePicture();
    {
        auto offscreen = VtkOpenGLOffscreenRenderWindow::New(window, 1000, 700);
        offscreen->AddRenderer(QuadScene());
        offscreen->Render();
        EXPECT_EQ(CountColours(offscreen->GetImage()).other, 0);
        EXPECT_EQ(LivePicture(), before);
        window->Render();
        EXPECT_EQ(LivePicture(), before);
    }
    // Also once the off-screen window is gone.
    window->Render();
    EXPECT_EQ(LivePicture(), before);
}

TEST_F(OffscreenWindow, HostMayGoFirst) {
    auto offscreen = VtkOpenGLOffscreenRenderWindow::New(window, 200, 100);
    offscreen->AddRenderer(QuadScene());
    offscreen->Render();
    window = nullptr;
    liveWindow = nullptr;
    offscreen->Render();
    EXPECT_EQ(CountColours(offscreen->GetImage()).other, 0);
}

} // namespace
