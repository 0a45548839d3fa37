#pragma once

#include <vtkObject.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkSmartPointer.h>

class vtkImageData;
class vtkRenderer;

// Process-wide permission to size off-screen windows by the driver's
// render-buffer limit. Start-up may withdraw it before any window exists;
// without it an off-screen window is limited to its host's size.
extern bool FramebufferObjectsAllowed;

// Whether the window, whose context is current, offers framebuffer objects
// through core entry points and they are allowed.
bool IsFramebufferObjectSupported(vtkOpenGLRenderWindow* window);

// Draws a view at any size up to the driver's limit without a window on
// screen, in a context that shares buffers, textures and shaders with a live
// window's (the host), so that props of the live scene draw here too without
// touching what the user sees; hands the picture back. The drawing window is
// VTK's own off-screen X window, kept inside so that no X header reaches the
// users of this one.
class VtkOpenGLOffscreenRenderWindow : public vtkObject {
public:
    vtkTypeMacro(VtkOpenGLOffscreenRenderWindow, vtkObject);

    // A window for the host, sized by SetSize; test IsValid.
    static vtkSmartPointer<VtkOpenGLOffscreenRenderWindow> New(vtkOpenGLRenderWindow* host, int width,
                                                               int height);

    // The set-up: a request outside 1 .. maximum in either dimension is
    // replaced by the maximum, GL_MAX_RENDERBUFFER_SIZE in both dimensions
    // with framebuffer objects, the host's size without.
    void SetSize(int width, int height);
    // (0, 0) after a failed set-up.
    const int* GetSize() const { return size_; }
    // True when the last set-up succeeded.
    bool IsValid() const { return size_[0] != 0 && size_[1] != 0; }

    void AddRenderer(vtkRenderer* renderer);
    void RemoveRenderer(vtkRenderer* renderer);
    // The frame starts cleared to opaque red, which the renderers' own
    // backgrounds cover; a window whose set-up failed draws nothing.
    void Render();
    // The last render as bottom-up RGB bytes; a new image without pixels when
    // it cannot be read.
    vtkSmartPointer<vtkImageData> GetImage();

    // The colour format asked of the driver; a fallback that worked replaces it.
    unsigned int GetColorFormat() const { return colorFormat_; }
    // The VTK window that draws.
    vtkOpenGLRenderWindow* GetRenderWindow() const { return drawing_; }

protected:
    VtkOpenGLOffscreenRenderWindow();
    ~VtkOpenGLOffscreenRenderWindow() override;

private:
    // For VTK's NewInstance only: a window without a host is never valid.
    static VtkOpenGLOffscreenRenderWindow* New();

    // Whether the driver completes a framebuffer of the colour format with a
    // depth buffer at that size; VTK draws into framebuffers of its own, this
    // one only proves they can be made.
    bool ProbeFramebuffer(int width, int height);

    vtkSmartPointer<vtkOpenGLRenderWindow> host_;
    vtkSmartPointer<vtkOpenGLRenderWindow> drawing_;
    int size_[2] = {0, 0};
    unsigned int colorFormat_;
};
