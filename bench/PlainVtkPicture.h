#pragma once

// The baseline of the rendering benchmarks: VTK alone drawing the props of a
// live renderer once more, in a new off-screen window that shares the live
// window's context, and reading the picture back.

#include <vtkAlgorithmOutput.h>
#include <vtkNew.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

namespace Bench {

class PlainVtkPicture {
public:
    PlainVtkPicture(vtkRenderer* live, vtkRenderWindow* shared, int size) {
        window_->SetOffScreenRendering(1);
        window_->SetMultiSamples(0);
        window_->SetSharedRenderWindow(shared);
        window_->SetSize(size, size);
        renderer_->SetActiveCamera(live->GetActiveCamera());
        renderer_->SetBackground(live->GetBackground());
        vtkPropCollection* props = live->GetViewProps();
        for (int i = 0; i < props->GetNumberOfItems(); ++i)
            renderer_->AddViewProp(vtkProp::SafeDownCast(props->GetItemAsObject(i)));
        window_->AddRenderer(renderer_);
        window_->Render();
        grab_->SetInput(window_);
        grab_->ReadFrontBufferOff();
    }
    // The live props stay with the live scene: a window that goes with them
    // would release their graphics resources.
    ~PlainVtkPicture() { renderer_->RemoveAllViewProps(); }
    PlainVtkPicture(const PlainVtkPicture&) = delete;
    PlainVtkPicture& operator=(const PlainVtkPicture&) = delete;

    vtkWindowToImageFilter* Grab() { return grab_; }

private:
    vtkNew<vtkRenderWindow> window_;
    vtkNew<vtkRenderer> renderer_;
    vtkNew<vtkWindowToImageFilter> grab_;
};

} // namespace Bench
