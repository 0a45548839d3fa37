#pragma once

#include <vtkSmartPointer.h>

#include <wx/bitmap.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <set>

class RenderWindowInteractor;
class vtkCamera;
class vtkRenderWindow;
class vtkRenderer;
class wxWindow;

// Puts a VTK scene into a GUI window: creates the interactor window as a
// child of a given parent, binds one renderer to it and tells listeners when
// that renderer starts and ends a render and when the user works with mouse,
// wheel or keys in the window. Also a screen grab and an X3D export.
class VtkWindowMixIn {
public:
    // Implemented by the views that follow rendering and input.
    class Listener {
    public:
        // A render is starting; eventId is vtkCommand::StartEvent.
        virtual void OnRenderStart(VtkWindowMixIn* /*sender*/, unsigned long /*eventId*/) {}
        // A render has ended; eventId is vtkCommand::EndEvent.
        virtual void OnRenderEnd(VtkWindowMixIn* /*sender*/, unsigned long /*eventId*/) {}
        // A button, mouse move, wheel or key event reached the interactor, or
        // an interaction ended; eventId is the vtkCommand event.
        virtual void OnInteractorEvent(VtkWindowMixIn* /*sender*/, unsigned long /*eventId*/) {}

    protected:
        ~Listener() = default;
    };

    // The renderer must not be null; it gets the mix-in's camera as its
    // active camera and a white background.
    VtkWindowMixIn(wxWindow* parent, int id, vtkRenderer* renderer);
    VtkWindowMixIn(const VtkWindowMixIn&) = delete;
    VtkWindowMixIn& operator=(const VtkWindowMixIn&) = delete;
    virtual ~VtkWindowMixIn();

    // The interactor window, for sizers, sizes, colours and event handlers.
    wxWindow* GetWindow() const;

    // Binds one renderer to the window and unbinds every other; null detaches
    // all. A renderer new to the window gets its opaque props ordered first.
    void SetRenderer(vtkRenderer* renderer);
    void DetachRenderers();
    // The bound renderer; null when none is bound.
    vtkRenderer* GetRenderer() const { return renderer_; }

    // Tells the listeners that a render starts and repaints the window, which
    // renders.
    void Render();

    // A listener is held once however often it is added; not owned.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    // Camera conveniences on the bound renderer; without one they do nothing
    // (and the flag reads false).
    void ResetCamera();
    // True when the range changed, so that the picture must be drawn again.
    bool ResetCameraClippingRange();
    void SetUseHorizontalViewAngle(bool use);
    bool GetUseHorizontalViewAngle() const;

    // Writes the scene as X3D (XML) to path; false, and an existing file
    // there untouched, when nothing could be written.
    bool ExportX3D(const wxString& path);

    // The window's picture rendered afresh, top row first, as the screen
    // shows it: with the window's own multisamples for 0 frames, else with
    // that many up to 8 (more frames are capped), after which the window
    // draws its own picture again. An invalid bitmap when the window cannot
    // draw.
    wxBitmap GrabImage(unsigned aaFrames);

    // Puts the renderer's props in the order: every prop that is not a
    // translucent actor, then the translucent actors, each group in its
    // former order.
    static void OrderPropsOpaqueFirst(vtkRenderer* renderer);

    class RendererObserver;
    class InteractorObserver;
    class RendererDelegate;

private:
    friend class RendererObserver;
    friend class InteractorObserver;

    vtkRenderWindow* GetRenderWindow() const;
    void Unobserve(vtkRenderer* renderer);
    // Calls every listener registered when it starts; one removed on the way
    // is not called any more.
    template <typename Call> void Notify(Call call);

    wxWeakRef<RenderWindowInteractor> window_;
    vtkRenderer* renderer_ = nullptr;
    vtkSmartPointer<vtkCamera> camera_;
    vtkSmartPointer<RendererObserver> rendererObserver_;
    vtkSmartPointer<RendererDelegate> rendererDelegate_;
    vtkSmartPointer<InteractorObserver> interactorObserver_;
    std::set<Listener*> listeners_;
};
