#include "pc/wx/RenderWindowInteractor.h"

#include "common/Log.h"

#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkOpenGLState.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <GL/glx.h>
#include <wx/dcclient.h>

#include <set>
#include <utility>

namespace {

const char* const LogTag = "RenderWindowInteractor";

// VTK 9 draws with core-profile OpenGL 3.2 at least.
constexpr int GLMajorVersion = 3;
constexpr int GLMinorVersion = 2;

wxGLAttributes CanvasAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attributes;
}

// Puts back the OpenGL context that was current when it was made: an export
// may be drawing off screen in another window's context.
class KeepCurrentContext {
public:
    KeepCurrentContext()
        : display_(glXGetCurrentDisplay()), draw_(glXGetCurrentDrawable()),
          read_(glXGetCurrentReadDrawable()), context_(glXGetCurrentContext()) {}
    ~KeepCurrentContext() {
        if (context_ && context_ != glXGetCurrentContext())
            glXMakeContextCurrent(display_, draw_, read_, context_);
    }
    KeepCurrentContext(const KeepCurrentContext&) = delete;
    KeepCurrentContext& operator=(const KeepCurrentContext&) = delete;

private:
    Display* display_;
    GLXDrawable draw_;
    GLXDrawable read_;
    GLXContext context_;
};

using InteractorHandler = void (vtkRenderWindowInteractor::*)();

// The windows that were asked to paint while renders were held.
// The holds that live; all on the GUI thread.
int holds = 0;

std::set<RenderWindowInteractor*>& HeldViews() {
    static std::set<RenderWindowInteractor*> views;
    return views;
}

// The interactor's handler of a wx mouse event; null for events it does not
// take (a horizontal wheel, for instance).
InteractorHandler MouseHandler(const wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        return &vtkRenderWindowInteractor::LeftButtonPressEvent;
    if (type == wxEVT_LEFT_UP)
        return &vtkRenderWindowInteractor::LeftButtonReleaseEvent;
    if (type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK)
        return &vtkRenderWindowInteractor::MiddleButtonPressEvent;
    if (type == wxEVT_MIDDLE_UP)
        return &vtkRenderWindowInteractor::MiddleButtonReleaseEvent;
    if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
        return &vtkRenderWindowInteractor::RightButtonPressEvent;
    if (type == wxEVT_RIGHT_UP)
        return &vtkRenderWindowInteractor::RightButtonReleaseEvent;
    if (type == wxEVT_MOTION)
        return &vtkRenderWindowInteractor::MouseMoveEvent;
    if (type == wxEVT_ENTER_WINDOW)
        return &vtkRenderWindowInteractor::EnterEvent;
    if (type == wxEVT_LEAVE_WINDOW)
        return &vtkRenderWindowInteractor::LeaveEvent;
    if (type == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        return event.GetWheelRotation() > 0 ? &vtkRenderWindowInteractor::MouseWheelForwardEvent
                                            : &vtkRenderWindowInteractor::MouseWheelBackwardEvent;
    return nullptr;
}

// VTK keeps one byte per key, the character typed; keys without a character
// in that range go as 0.
char VtkKeyCode(const wxKeyEvent& event) {
    const wxChar key = event.GetUnicodeKey();
    if (key == WXK_NONE || key >= 0x80)
        return '\0';
    // Presses and releases name a letter key by its capital.
    if (!event.ShiftDown() && key >= 'A' && key <= 'Z')
        return static_cast<char>(key - 'A' + 'a');
    return static_cast<char>(key);
}

} // namespace

RenderWindowInteractor::RenderWindowInteractor(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                               const wxSize& size, long style, const wxString& name)
    : wxGLCanvas(parent, CanvasAttributes(), id, position, size, style, name),
      renderWindow_(vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New()),
      interactor_(vtkSmartPointer<vtkGenericRenderWindowInteractor>::New()) {
    // Nothing may draw before the canvas has a context.
    renderWindow_->SetReadyForRendering(false);
    observerTags_[0] = renderWindow_->AddObserver(vtkCommand::WindowMakeCurrentEvent, this,
                                                  &RenderWindowInteractor::OnMakeCurrent);
    observerTags_[1] = renderWindow_->AddObserver(vtkCommand::WindowIsCurrentEvent, this,
                                                  &RenderWindowInteractor::OnIsCurrent);
    observerTags_[2] =
        renderWindow_->AddObserver(vtkCommand::WindowFrameEvent, this, &RenderWindowInteractor::OnFrame);
    interactor_->SetRenderWindow(renderWindow_);
    // VTK's default style moves the camera on timers, which this window does
    // not run; the trackball style follows the mouse alone.
    vtkNew<vtkInteractorStyleTrackballCamera> trackball;
    interactor_->SetInteractorStyle(trackball);
    interactor_->Enable();

    Bind(wxEVT_PAINT, &RenderWindowInteractor::OnPaint, this);
    Bind(wxEVT_SIZE, &RenderWindowInteractor::OnSize, this);
    // The whole picture is redrawn on each paint; erasing first would flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    for (const auto& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
          wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
        Bind(type, &RenderWindowInteractor::OnMouse, this);
    // Presses and releases only: VTK's styles act on typed characters (3
    // for stereo, w for wireframe, r for a camera reset and more), which
    // would change the scene behind the program's back.
    for (const auto& type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
        Bind(type, &RenderWindowInteractor::OnKey, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &RenderWindowInteractor::OnCaptureLost, this);
}

RenderWindowInteractor::~RenderWindowInteractor() {
    HeldViews().erase(this);
    if (HasCapture())
        ReleaseMouse();
    ReleaseGraphics();
    interactor_->SetRenderWindow(nullptr);
}

vtkGenericOpenGLRenderWindow* RenderWindowInteractor::GetRenderWindow() const { return renderWindow_; }

vtkGenericRenderWindowInteractor* RenderWindowInteractor::GetInteractor() const { return interactor_; }

// The scene's renderers usually belong to a model that outlives this window:
// their props give back what they hold in this context while it still exists,
// and they stop pointing at a render window that is going away.
void RenderWindowInteractor::ReleaseGraphics() {
    if (context_ && context_->SetCurrent(*this))
        renderWindow_->Finalize();
    renderWindow_->SetReadyForRendering(false);
    while (vtkRenderer* renderer = renderWindow_->GetRenderers()->GetFirstRenderer())
        renderWindow_->RemoveRenderer(renderer);
    for (const unsigned long tag : observerTags_)
        renderWindow_->RemoveObserver(tag);
}

bool RenderWindowInteractor::InitializeContext() {
    if (context_)
        return true;
    if (contextRefused_ || !IsShownOnScreen())
        return false;
    wxGLContextAttrs attributes;
    attributes.PlatformDefaults().CoreProfile().OGLVersion(GLMajorVersion, GLMinorVersion).EndList();
    auto context = std::make_unique<wxGLContext>(this, nullptr, &attributes);
    if (!context->IsOK() || !context->SetCurrent(*this)) {
        // Asking again on every paint would only repeat the refusal.
        contextRefused_ = true;
        Log::Stream(Log::error, LogTag)
            << "OpenGL " << GLMajorVersion << "." << GLMinorVersion << " core profile context refused";
        return false;
    }
    context_ = std::move(context);
    // wx keeps the GLX context to itself; this is how it is told apart.
    glxContext_ = glXGetCurrentContext();
    UpdateSize();
    renderWindow_->SetMapped(1);
    renderWindow_->InitializeFromCurrentContext();
    renderWindow_->SetReadyForRendering(true);
    return true;
}

void RenderWindowInteractor::UpdateSize() {
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    interactor_->UpdateSize(size.x, size.y);
}

void RenderWindowInteractor::OnPaint(wxPaintEvent&) {
    // A paint event must always be answered with a paint context.
    wxPaintDC dc(this);
    if (Held()) {
        PaintBackground();
        // The picture is drawn once the model's work is done.
        HeldViews().insert(this);
        return;
    }
    if (!InitializeContext())
        return;
    Draw();
}

void RenderWindowInteractor::RequestRender() {
    renderDue_ = true;
    Refresh(true);
}

bool RenderWindowInteractor::ShowsCurrentPicture() const {
    return drawn_ && !renderDue_ && drawnSize_ == GetClientSize() * GetContentScaleFactor();
}

void RenderWindowInteractor::Draw() {
    const bool current = ShowsCurrentPicture();
    ShowLastPicture();
    UpdateSize();
    if (!current)
        renderWindow_->Render();
}

// An exposed window (a message or dialog over it went away) gets its last
// picture back at once; drawing a large scene anew takes a while, and the
// exposed part would stay unpainted meanwhile.
void RenderWindowInteractor::ShowLastPicture() {
    if (!drawn_)
        return;
    renderWindow_->MakeCurrent();
    vtkOpenGLState* state = renderWindow_->GetState();
    state->PushDrawFramebufferBinding();
    state->vtkglBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    state->vtkglDrawBuffer(GL_BACK);
    {
        const vtkOpenGLState::ScopedglEnableDisable scissor(state, GL_SCISSOR_TEST);
        state->vtkglDisable(GL_SCISSOR_TEST);
        renderWindow_->BlitDisplayFramebuffer();
    }
    state->PopDrawFramebufferBinding();
    SwapBuffers();
}

bool RenderWindowInteractor::Held() { return holds > 0; }

RenderWindowInteractor::Hold::Hold() { ++holds; }

RenderWindowInteractor::Hold::~Hold() {
    if (--holds > 0)
        return;
    const std::set<RenderWindowInteractor*> views = std::exchange(HeldViews(), {});
    for (RenderWindowInteractor* view : views)
        if (view->IsShownOnScreen() && view->InitializeContext())
            view->Draw();
}

// While the model works its scene may be half built, and drawing it could
// run the work that is running: the canvas shows the scene's background
// alone, so that no part of it stays unpainted.
void RenderWindowInteractor::PaintBackground() {
    const KeepCurrentContext keep;
    if (!InitializeContext() || !context_->SetCurrent(*this))
        return;
    double colour[3] = {0.0, 0.0, 0.0};
    if (vtkRenderer* renderer = renderWindow_->GetRenderers()->GetFirstRenderer()) {
        renderer->GetBackground(colour);
    } else {
        const wxColour background = GetBackgroundColour();
        colour[0] = background.Red() / 255.0;
        colour[1] = background.Green() / 255.0;
        colour[2] = background.Blue() / 255.0;
    }
    vtkOpenGLState* state = renderWindow_->GetState();
    state->PushDrawFramebufferBinding();
    state->vtkglBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    {
        const vtkOpenGLState::ScopedglClearColor clearColour(state);
        const vtkOpenGLState::ScopedglColorMask colourMask(state);
        const vtkOpenGLState::ScopedglEnableDisable scissor(state, GL_SCISSOR_TEST);
        state->vtkglDisable(GL_SCISSOR_TEST);
        state->vtkglColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        state->vtkglClearColor(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                               static_cast<float>(colour[2]), 1.0f);
        state->vtkglClear(GL_COLOR_BUFFER_BIT);
    }
    state->PopDrawFramebufferBinding();
    SwapBuffers();
}

void RenderWindowInteractor::OnSize(wxSizeEvent& event) {
    UpdateSize();
    // A window that shrinks gets no paint of its own, yet its picture must
    // be drawn again at the new size.
    Refresh(false);
    event.Skip();
}

void RenderWindowInteractor::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if ((type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN) && !HasCapture())
        CaptureMouse();
    else if ((type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_UP) && HasCapture() &&
             !event.ButtonIsDown(wxMOUSE_BTN_ANY))
        ReleaseMouse();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN)
        SetFocus();

    if (const InteractorHandler handler = MouseHandler(event)) {
        const double scale = GetContentScaleFactor();
        const wxPoint position = event.GetPosition();
        const bool repeat = event.ButtonDClick();
        interactor_->SetEventInformationFlipY(static_cast<int>(position.x * scale),
                                              static_cast<int>(position.y * scale), event.ControlDown(),
                                              event.ShiftDown(), '\0', repeat ? 1 : 0);
        interactor_->SetAltKey(event.AltDown());
        (interactor_->*handler)();
    }
    event.Skip();
}

void RenderWindowInteractor::OnKey(wxKeyEvent& event) {
    const double scale = GetContentScaleFactor();
    const wxPoint position = ScreenToClient(wxGetMousePosition());
    interactor_->SetEventInformationFlipY(static_cast<int>(position.x * scale),
                                          static_cast<int>(position.y * scale), event.ControlDown(),
                                          event.ShiftDown(), VtkKeyCode(event), event.IsAutoRepeat() ? 1 : 0);
    interactor_->SetAltKey(event.AltDown());
    if (event.GetEventType() == wxEVT_KEY_DOWN)
        interactor_->KeyPressEvent();
    else
        interactor_->KeyReleaseEvent();
    // Passed on: the key may be a shortcut of the window's menus.
    event.Skip();
}

// The capture is gone already (another window took it); nothing to release.
void RenderWindowInteractor::OnCaptureLost(wxMouseCaptureLostEvent&) {}

void RenderWindowInteractor::OnMakeCurrent(vtkObject*, unsigned long, void*) {
    if (context_)
        context_->SetCurrent(*this);
}

void RenderWindowInteractor::OnIsCurrent(vtkObject*, unsigned long, void* callData) {
    *static_cast<bool*>(callData) = context_ && glXGetCurrentContext() == glxContext_;
}

// VTK has blitted its picture into the back buffer only when it swaps; a
// render with swapping off (a grab) leaves the screen alone.
void RenderWindowInteractor::OnFrame(vtkObject*, unsigned long, void*) {
    if (!context_)
        return;
    if (!renderWindow_->GetSwapBuffers()) {
        // The render window holds the grab's picture now.
        renderDue_ = true;
        return;
    }
    SwapBuffers();
    drawn_ = true;
    renderDue_ = false;
    const int* size = renderWindow_->GetSize();
    drawnSize_ = wxSize(size[0], size[1]);
    // What a paint under a hold asked for is on the screen now.
    HeldViews().erase(this);
}
