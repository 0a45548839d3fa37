#pragma once

#include <vtkSmartPointer.h>
#include <vtkXOpenGLRenderWindow.h>

class vtkImageData;
class vtkOpenGLRenderWindow;

// Process-wide permission to size off-screen windows by the driver's
// render-buffer limit. Start-up may withdraw it before any window exists;
// without it an off-screen window is limited to its host's size.
extern bool AllowFramebufferObjects;

// Whether the window, whose context is current, offers framebuffer objects
// through core entry points and they are allowed.
bool IsFramebufferObjectSupported(vtkOpenGLRenderWindow* window);

// A render window without a window of its own on screen: it draws a view at
// any size up to the driver's limit into framebuffers that share objects with
// a live window's context (the host), so that props of the live scene can be
// drawn again without touching what the user sees, and hands the picture back.
class VtkOpenGLOffscreenRenderWindow : public vtkXOpenGLRenderWindow {
public:
    vtkTypeMacro(VtkOpenGLOffscreenRenderWindow, vtkXOpenGLRenderWindow);

    // A window for the host, sized by SetSize; test IsValid.
    static vtkSmartPointer<VtkOpenGLOffscreenRenderWindow> New(vtkOpenGLRenderWindow* host, int width,
                                                               int height);

    // True when the last set-up succeeded.
    bool IsValid() const { return Size[0] != 0 && Size[1] != 0; }
    // The last render as bottom-up RGB bytes; a new image without pixels when
    // it cannot be read.
    vtkSmartPointer<vtkImageData> GetImage();

    // The set-up: a request outside 1 .. maximum in either dimension is
    // replaced by the maximum, GL_MAX_RENDERBUFFER_SIZE in both dimensions
    // with framebuffer objects, the host's size without.
    void SetSize(int width, int height) override;
    void SetSize(int size[2]) override { SetSize(size[0], size[1]); }

    // Clears to opaque red first: the renderers' own background covers it, so
    // red shows only where nothing was drawn.
    void Start() override;
    // A window whose set-up failed draws nothing.
    void Render() override;

    // The colour format asked of the driver; a fallback that worked replaces it.
    unsigned int GetColorFormat() const { return colorFormat_; }

protected:
    VtkOpenGLOffscreenRenderWindow();
    ~VtkOpenGLOffscreenRenderWindow() override = default;

private:
    // For VTK's NewInstance only: a window without a host is never valid.
    static VtkOpenGLOffscreenRenderWindow* New();

    // Whether the driver completes a framebuffer of the colour format with a
    // depth buffer at that size; VTK draws into framebuffers of its own, this
    // one only proves they can be made.
    bool ProbeFramebuffer(int width, int height);

    vtkSmartPointer<vtkOpenGLRenderWindow> host_;
    unsigned int colorFormat_;
};
