#pragma once

#include "base/vis/gl/Renderer.h"

#include <vtkSmartPointer.h>

#include <vector>

class vtkCamera;
class vtkImageActor;
class vtkImageData;
class vtkOpenGLRenderer;
class vtkRenderWindow;
class vtkRenderer;
class VtkOpenGLOffscreenRenderWindow;

// Draws a copy of a live view's scene at a size of the caller's choice and
// hands the picture back, without changing what the live window shows. The
// copy has its own camera, backgrounds and image actors; other props are the
// live scene's own objects. GUI thread only.
class OffscreenRenderer : public Renderer {
public:
    // liveWindow must be an OpenGL render window that has rendered; the size
    // rule is VtkOpenGLOffscreenRenderWindow's.
    OffscreenRenderer(vtkRenderWindow* liveWindow, int width, int height);
    ~OffscreenRenderer() override;

    bool IsValid() const;
    // Replaces any earlier copy; false for a null renderer, which leaves the
    // window without renderers.
    bool CopyScene(vtkRenderer* live);
    // camera, when given, becomes the copy's active camera (only after CopyScene).
    bool Render(vtkCamera* camera = nullptr);
    // The copy, for callers that place its camera or convert coordinates.
    vtkOpenGLRenderer* GetRenderer() const;
    // The last render as bottom-up RGB bytes; an image without pixels when
    // the read-back failed.
    vtkSmartPointer<vtkImageData> GetImage() const;

private:
    void CopyImageActor(vtkImageActor* live);

    vtkSmartPointer<vtkOpenGLRenderer> renderer_;
    std::vector<vtkSmartPointer<vtkImageActor>> imageActorCopies_;
    vtkSmartPointer<vtkCamera> camera_;
    vtkSmartPointer<VtkOpenGLOffscreenRenderWindow> window_;
};
