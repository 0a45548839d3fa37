#include "base/vis/gl/OffscreenRenderer.h"

#include "base/vis/gl/VtkOpenGLOffscreenRenderWindow.h"
#include "base/vis/gl/glpp.h"
#include "common/Log.h"
#include "common/OptionMap.h"

#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageProperty.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOpenGLRenderer.h>
#include <vtkPropCollection.h>

#include <utility>

OffscreenRenderer::OffscreenRenderer(vtkRenderWindow* liveWindow, int width, int height) {
    auto* host = vtkOpenGLRenderWindow::SafeDownCast(liveWindow);
    if (OptionMap::IsDebug() && host) {
        host->MakeCurrent();
        const int* hostSize = host->GetSize();
        const auto [maxWidth, maxHeight] = IsFramebufferObjectSupported(host)
                                               ? glpp::GetMaxRenderbufferSize()
                                               : std::pair<int, int>{hostSize[0], hostSize[1]};
        Log::Stream(Log::debug, "OffscreenRenderer")
            << "max offscreen size : " << maxWidth << " x " << maxHeight;
    }
    window_ = VtkOpenGLOffscreenRenderWindow::New(host, width, height);
}

OffscreenRenderer::~OffscreenRenderer() {
    // The shared props lose this extra reference at once; the live renderer
    // keeps them.
    if (renderer_) {
        window_->RemoveRenderer(renderer_);
        renderer_->RemoveAllViewProps();
    }
}

bool OffscreenRenderer::IsValid() const { return window_ && window_->IsValid(); }

bool OffscreenRenderer::CopyScene(vtkRenderer* live) {
    imageActorCopies_.clear();
    if (renderer_)
        window_->RemoveRenderer(renderer_);
    renderer_ = vtkSmartPointer<vtkOpenGLRenderer>::New();
    if (!live)
        return false;

    camera_ = vtkSmartPointer<vtkCamera>::New();
    camera_->DeepCopy(live->GetActiveCamera());
    renderer_->SetActiveCamera(camera_);
    renderer_->SetDelegate(live->GetDelegate());
    renderer_->SetBackground(live->GetBackground());
    renderer_->SetBackground2(live->GetBackground2());

    vtkPropCollection* props = live->GetViewProps();
    for (int i = 0; i < props->GetNumberOfItems(); ++i) {
        auto* prop = vtkProp::SafeDownCast(props->GetItemAsObject(i));
        if (auto* imageActor = vtkImageActor::SafeDownCast(prop))
            CopyImageActor(imageActor);
        else if (prop)
            renderer_->AddViewProp(prop);
    }
    window_->AddRenderer(renderer_);
    return true;
}

// The copy gets a mapper and a property of its own: a shallow copy of an
// image actor would share the live actor's mapper, and setting the copy's
// input would then rewire the live scene.
void OffscreenRenderer::CopyImageActor(vtkImageActor* live) {
    auto copy = vtkSmartPointer<vtkImageActor>::New();
    imageActorCopies_.push_back(copy);
    copy->vtkProp3D::ShallowCopy(live);
    copy->GetProperty()->DeepCopy(live->GetProperty());
    copy->SetInputData(live->GetInput());
    copy->SetInterpolate(live->GetInterpolate());
    copy->SetOpacity(live->GetOpacity());
    copy->SetDisplayExtent(live->GetDisplayExtent());
    renderer_->AddViewProp(copy);
}

vtkOpenGLRenderer* OffscreenRenderer::GetRenderer() const { return renderer_; }

bool OffscreenRenderer::Render(vtkCamera* camera) {
    if (camera && renderer_)
        renderer_->SetActiveCamera(camera);
    window_->Render();
    return true;
}

vtkSmartPointer<vtkImageData> OffscreenRenderer::GetImage() const { return window_->GetImage(); }
