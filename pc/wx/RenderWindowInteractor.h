#pragma once

#include <vtkSmartPointer.h>

#include <wx/glcanvas.h>

#include <memory>

class vtkGenericOpenGLRenderWindow;
class vtkGenericRenderWindowInteractor;
class vtkObject;

// The window a VTK scene is shown in: an OpenGL canvas whose context VTK's
// generic render window draws into, and an interactor that receives the
// canvas's mouse, wheel, key press and release, size and paint events; typed
// characters are not passed on. The mouse is captured while a button is
// held, so that a drag that leaves the window still ends.
class RenderWindowInteractor : public wxGLCanvas {
public:
    RenderWindowInteractor(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                           long style, const wxString& name);
    ~RenderWindowInteractor() override;

    vtkGenericOpenGLRenderWindow* GetRenderWindow() const;
    vtkGenericRenderWindowInteractor* GetInteractor() const;

    // Creates the OpenGL context and hands it to the render window on first
    // need; false while the canvas is not on screen or the driver refuses the
    // context.
    bool InitializeContext();

    // Asks for the scene to be drawn anew at the next paint. A paint that
    // follows no request, such as the expose of a closed message or dialog,
    // shows the picture last drawn while it is still that of the window's
    // size: drawing a large scene takes a while.
    void RequestRender();

    // While one lives the views paint their scene's background only: the
    // model's work may have its scene half built, and drawing it could run
    // the work that is running. When the last one goes the views that were
    // held are drawn, so that held by a busy message the first drawing of a
    // new scene happens under it and no view is left unpainted where the
    // message was.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
    // Whether a hold lives.
    static bool Held();

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    // Answers of the canvas to the render window's requests.
    void OnMakeCurrent(vtkObject* caller, unsigned long eventId, void* callData);
    void OnIsCurrent(vtkObject* caller, unsigned long eventId, void* callData);
    void OnFrame(vtkObject* caller, unsigned long eventId, void* callData);

    // The client size in pixels, handed to the interactor and render window.
    void UpdateSize();
    void PaintBackground();
    void ShowLastPicture();
    // Whether the picture last shown is that of the scene as last asked for,
    // at the window's size.
    bool ShowsCurrentPicture() const;
    // Shows the last picture and draws the scene anew unless that picture
    // is current.
    void Draw();
    void ReleaseGraphics();

    std::unique_ptr<wxGLContext> context_;
    GLXContext glxContext_ = nullptr;
    bool contextRefused_ = false;
    // Whether the render window holds a picture it has shown.
    bool drawn_ = false;
    // Set by a request and by a render that left the screen alone (a grab),
    // cleared by a render that shows its picture.
    bool renderDue_ = true;
    // The pixel size of the picture last shown.
    wxSize drawnSize_;
    vtkSmartPointer<vtkGenericOpenGLRenderWindow> renderWindow_;
    vtkSmartPointer<vtkGenericRenderWindowInteractor> interactor_;
    unsigned long observerTags_[3] = {0, 0, 0};
};
