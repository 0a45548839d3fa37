// Under Xvfb, in a program of its own: the off-screen probe's success is
// kept for the whole process, so nothing else here may probe first.

#include "tests/base/export/ExportTestSupport.h"

#include "base/vis/gl/VtkOpenGLOffscreenRenderWindow.h"

#include <vtkOpenGLRenderWindow.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

using namespace ExportTest;

namespace {

class OffscreenProbe : public ExportTestBase {};

// Without framebuffer objects an off-screen window is limited to its host's
// size, and a host of no size (not shown yet) allows none.
TEST_F(OffscreenProbe, AFailureIsProbedAgainASuccessIsKept) {
    FramebufferObjectsAllowed = false;
    Open(ImageScan);
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->AddRenderer(model.GetRenderer2D());
    window->SetSize(0, 0);
    ImageFactory factory(&model);
    EXPECT_FALSE(factory.IsOffscreenSupported());
    EXPECT_FALSE(factory.IsOffscreenSupported());
    // Both calls tried a window.
    EXPECT_EQ(std::count_if(writer->records.begin(), writer->records.end(),
                            [](const Log::Msg& r) {
                                return r.text.starts_with("Invalid frame buffer size requested");
                            }),
              2);

    window->SetSize(300, 300);
    window->Render();
    EXPECT_TRUE(factory.IsOffscreenSupported());
    EXPECT_TRUE(factory.IsOffscreenSupported());
    // Every factory of the process, also one without a window to probe.
    Model other;
    EXPECT_TRUE(ImageFactory(&other).IsOffscreenSupported());

    window->RemoveRenderer(model.GetRenderer2D());
    FramebufferObjectsAllowed = true;
}

} // namespace
