#pragma once

// A live window under Xvfb, as the views show one, and the scene pieces the
// off-screen tests draw: a white background and an unlit red quad seen
// through a parallel camera.

#include "tests/base/vis/VisTestSupport.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkPlaneSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgb = std::array<unsigned char, 3>;

// A unit square at the origin, red whatever the lights.
inline vtkSmartPointer<vtkActor> MakeRedQuad() {
    vtkNew<vtkPlaneSource> plane;
    plane->SetOrigin(-0.5, -0.5, 0.0);
    plane->SetPoint1(0.5, -0.5, 0.0);
    plane->SetPoint2(-0.5, 0.5, 0.0);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(plane->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(1.0, 0.0, 0.0);
    actor->GetProperty()->LightingOff();
    return actor;
}

// A parallel camera on the z axis showing y from -1 to 1.
inline void LookAtQuad(vtkRenderer* renderer) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetPosition(0.0, 0.0, 5.0);
    camera->SetFocalPoint(0.0, 0.0, 0.0);
    camera->SetViewUp(0.0, 1.0, 0.0);
    camera->SetParallelScale(1.0);
    renderer->ResetCameraClippingRange();
}

inline Rgb PixelAt(vtkImageData* image, int x, int y) {
    const auto* p = static_cast<const unsigned char*>(image->GetScalarPointer(x, y, 0));
    return {p[0], p[1], p[2]};
}

// The pixel counts of an RGB image by colour.
struct ColourCounts {
    std::int64_t red = 0;
    std::int64_t white = 0;
    std::int64_t other = 0;
};
inline ColourCounts CountColours(vtkImageData* image) {
    ColourCounts counts;
    const auto* p = static_cast<const unsigned char*>(image->GetScalarPointer());
    const std::int64_t pixels = image->GetNumberOfPoints();
    for (std::int64_t i = 0; i < pixels; ++i, p += 3) {
        const Rgb rgb{p[0], p[1], p[2]};
        if (rgb == Rgb{255, 0, 0})
            ++counts.red;
        else if (rgb == Rgb{255, 255, 255})
            ++counts.white;
        else
            ++counts.other;
    }
    return counts;
}

// An 800 x 600 live window on the X display with one renderer, rendered once
// so that its context exists.
class LiveWindowTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        window = vtkOpenGLRenderWindow::SafeDownCast(liveWindow);
        ASSERT_NE(window, nullptr);
        window->SetSize(800, 600);
        window->SetMultiSamples(0);
        window->AddRenderer(renderer);
        window->Render();
    }

    // The live window's picture as it is shown now (its front buffer).
    std::vector<unsigned char> LivePicture() {
        vtkNew<vtkUnsignedCharArray> pixels;
        const int* size = window->GetSize();
        window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 1, pixels, 0);
        const auto* begin = pixels->GetPointer(0);
        return {begin, begin + pixels->GetNumberOfValues()};
    }

    std::vector<std::string> Records(const std::string& tag) const {
        std::vector<std::string> texts;
        for (const auto& r : writer->records)
            if (r.tag == tag)
                texts.push_back(r.text);
        return texts;
    }

    vtkSmartPointer<vtkRenderWindow> liveWindow = vtkSmartPointer<vtkRenderWindow>::New();
    vtkOpenGLRenderWindow* window = nullptr;
    vtkNew<vtkRenderer> renderer;
};
