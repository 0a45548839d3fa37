#include "base/export/HeadlessViews.h"

#include "base/model/Model.h"
#include "base/vis/CameraState.h"

#include <vtkCamera.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

namespace {
vtkSmartPointer<vtkRenderWindow> MakeWindow(vtkRenderer* renderer, int width, int height) {
    auto window = vtkSmartPointer<vtkRenderWindow>::New();
    window->SetOffScreenRendering(1);
    window->SetMultiSamples(0);
    window->SetSize(width, height);
    window->AddRenderer(renderer);
    return window;
}
} // namespace

HeadlessViews::HeadlessViews(Model& model, int width2D, int height2D, int width3D, int height3D)
    : model_(model), window2D_(MakeWindow(model.GetRenderer2D(), width2D, height2D)),
      window3D_(MakeWindow(model.GetRenderer3D(), width3D, height3D)) {
    // The 2D view looks along +x with depth growing down the screen.
    CameraState::Default().ApplyTo(model.GetRenderer2D()->GetActiveCamera());
    model.GetRenderer2D()->ResetCamera();
    model.GetRenderer3D()->ResetCamera();
    model.SetRenderingEnabled(true, true);
    window2D_->Render();
    window3D_->Render();
}

HeadlessViews::~HeadlessViews() {
    model_.SetRenderingEnabled(false, false);
    for (vtkRenderWindow* window : {window2D_.Get(), window3D_.Get()}) {
        vtkRendererCollection* renderers = window->GetRenderers();
        while (vtkRenderer* renderer = renderers->GetFirstRenderer())
            window->RemoveRenderer(renderer);
    }
}
