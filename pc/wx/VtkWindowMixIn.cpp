#include "pc/wx/VtkWindowMixIn.h"

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "pc/wx/RenderWindowInteractor.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRendererCollection.h>
#include <vtkRendererDelegate.h>
#include <vtkUnsignedCharArray.h>
#include <vtkX3DExporter.h>

#include <wx/image.h>

#include <algorithm>
#include <vector>

namespace {

const char* const LogTag = "VtkWindowMixIn";

// More multisamples than this buy nothing visible in a grab.
constexpr unsigned MaxGrabSamples = 8;

// The input events the listeners hear of; characters, entering, leaving,
// timers and configuration changes are not passed on.
constexpr unsigned long InteractorEvents[] = {
    vtkCommand::KeyPressEvent,          vtkCommand::KeyReleaseEvent,
    vtkCommand::LeftButtonPressEvent,   vtkCommand::LeftButtonReleaseEvent,
    vtkCommand::RightButtonPressEvent,  vtkCommand::RightButtonReleaseEvent,
    vtkCommand::MiddleButtonPressEvent, vtkCommand::MiddleButtonReleaseEvent,
    vtkCommand::MouseWheelForwardEvent, vtkCommand::MouseWheelBackwardEvent,
    vtkCommand::MouseMoveEvent,         vtkCommand::EndInteractionEvent};

// Raises a flag when the observed object reports an error.
class ErrorFlag : public vtkCommand {
public:
    static ErrorFlag* New() { return new ErrorFlag; }
    void Execute(vtkObject*, unsigned long, void*) override { raised = true; }
    bool raised = false;
};

} // namespace

class VtkWindowMixIn::RendererObserver : public vtkCommand {
public:
    static RendererObserver* New() { return new RendererObserver; }
    void Execute(vtkObject*, unsigned long eventId, void*) override {
        if (!mixIn)
            return;
        if (eventId == vtkCommand::StartEvent)
            mixIn->Notify([&](Listener* l) { l->OnRenderStart(mixIn, eventId); });
        else if (eventId == vtkCommand::EndEvent)
            mixIn->Notify([&](Listener* l) { l->OnRenderEnd(mixIn, eventId); });
    }
    VtkWindowMixIn* mixIn = nullptr;
};

class VtkWindowMixIn::InteractorObserver : public vtkCommand {
public:
    static InteractorObserver* New() { return new InteractorObserver; }
    void Execute(vtkObject*, unsigned long eventId, void*) override {
        if (mixIn && std::find(std::begin(InteractorEvents), std::end(InteractorEvents), eventId) !=
                         std::end(InteractorEvents))
            mixIn->Notify([&](Listener* l) { l->OnInteractorEvent(mixIn, eventId); });
    }
    VtkWindowMixIn* mixIn = nullptr;
};

// Renders with the opaque props first, for renderers that draw their props in
// list order.
class VtkWindowMixIn::RendererDelegate : public vtkRendererDelegate {
public:
    static RendererDelegate* New() { return new RendererDelegate; }
    void Render(vtkRenderer* renderer) override {
        OrderPropsOpaqueFirst(renderer);
        // The renderer's own render hands over to a used delegate.
        UsedOff();
        renderer->Render();
        UsedOn();
    }
};

VtkWindowMixIn::VtkWindowMixIn(wxWindow* parent, int id, vtkRenderer* renderer)
    : window_(new RenderWindowInteractor(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS,
                                         wxPanelNameStr)),
      camera_(vtkSmartPointer<vtkCamera>::New()), rendererObserver_(vtkSmartPointer<RendererObserver>::New()),
      rendererDelegate_(vtkSmartPointer<RendererDelegate>::New()),
      interactorObserver_(vtkSmartPointer<InteractorObserver>::New()) {
    vtkGenericRenderWindowInteractor* interactor = window_->GetInteractor();
    // The window renders when it paints, never on the interactor's behalf.
    interactor->SetEnableRender(false);
    interactor->SetStillUpdateRate(0.0);
    window_->SetLabel("RenderWindow");
    // Ready for a stereo display; stereo rendering itself stays off.
    vtkRenderWindow* renderWindow = window_->GetRenderWindow();
    renderWindow->StereoCapableWindowOn();
    renderWindow->SetStereoTypeToCrystalEyes();

    rendererObserver_->mixIn = this;
    rendererDelegate_->UsedOn();
    interactorObserver_->mixIn = this;
    interactorObserver_->PassiveObserverOn();
    for (const unsigned long eventId : InteractorEvents)
        interactor->AddObserver(eventId, interactorObserver_, 0.0f);

    renderer->SetActiveCamera(camera_);
    renderer->SetBackground(1.0, 1.0, 1.0);
    camera_->SetViewUp(0.0, 0.0, -1.0);
    camera_->SetPosition(-1.0, 0.0, 0.0);
    SetRenderer(renderer);
}

VtkWindowMixIn::~VtkWindowMixIn() {
    // The bound renderer belongs to the model and renders on after this.
    Unobserve(renderer_);
    rendererObserver_->mixIn = nullptr;
    interactorObserver_->mixIn = nullptr;
    if (window_)
        window_->Destroy();
    listeners_.clear();
}

wxWindow* VtkWindowMixIn::GetWindow() const { return window_.get(); }

vtkRenderWindow* VtkWindowMixIn::GetRenderWindow() const {
    return window_ ? window_->GetRenderWindow() : nullptr;
}

void VtkWindowMixIn::Unobserve(vtkRenderer* renderer) {
    if (renderer)
        renderer->RemoveObserver(rendererObserver_);
}

void VtkWindowMixIn::SetRenderer(vtkRenderer* renderer) {
    vtkRenderWindow* renderWindow = GetRenderWindow();
    if (!renderer || !renderWindow) {
        DetachRenderers();
        return;
    }
    // Observed once, however often it is bound; a former renderer that left
    // the window some other way is not observed any more either.
    Unobserve(renderer_);
    Unobserve(renderer);
    renderer_ = renderer;
    renderer->AddObserver(vtkCommand::StartEvent, rendererObserver_, 0.0f);
    renderer->AddObserver(vtkCommand::EndEvent, rendererObserver_, 0.0f);

    bool attached = false;
    std::vector<vtkRenderer*> others;
    vtkRendererCollection* renderers = renderWindow->GetRenderers();
    renderers->InitTraversal();
    while (vtkRenderer* r = renderers->GetNextItem()) {
        if (r == renderer)
            attached = true;
        else
            others.push_back(r);
    }
    for (vtkRenderer* r : others) {
        Unobserve(r);
        renderWindow->RemoveRenderer(r);
    }
    if (!attached) {
        OrderPropsOpaqueFirst(renderer);
        renderWindow->AddRenderer(renderer);
    }
}

void VtkWindowMixIn::DetachRenderers() {
    Unobserve(renderer_);
    renderer_ = nullptr;
    vtkRenderWindow* renderWindow = GetRenderWindow();
    if (!renderWindow)
        return;
    while (vtkRenderer* r = renderWindow->GetRenderers()->GetFirstRenderer()) {
        Unobserve(r);
        renderWindow->RemoveRenderer(r);
    }
}

void VtkWindowMixIn::Render() {
    Notify([&](Listener* l) { l->OnRenderStart(this, vtkCommand::StartEvent); });
    if (window_)
        window_->RequestRender();
}

void VtkWindowMixIn::AddListener(Listener* listener) {
    if (listener)
        listeners_.insert(listener);
}

void VtkWindowMixIn::RemoveListener(Listener* listener) { listeners_.erase(listener); }

template <typename Call> void VtkWindowMixIn::Notify(Call call) {
    const std::vector<Listener*> snapshot(listeners_.begin(), listeners_.end());
    for (Listener* listener : snapshot)
        if (listeners_.count(listener))
            call(listener);
}

void VtkWindowMixIn::ResetCamera() {
    if (renderer_)
        renderer_->ResetCamera();
}

bool VtkWindowMixIn::ResetCameraClippingRange() {
    if (!renderer_)
        return false;
    vtkCamera* camera = renderer_->GetActiveCamera();
    double before[2];
    camera->GetClippingRange(before);
    renderer_->ResetCameraClippingRange();
    const double* after = camera->GetClippingRange();
    return after[0] != before[0] || after[1] != before[1];
}

void VtkWindowMixIn::SetUseHorizontalViewAngle(bool use) {
    if (renderer_)
        renderer_->GetActiveCamera()->SetUseHorizontalViewAngle(use ? 1 : 0);
}

bool VtkWindowMixIn::GetUseHorizontalViewAngle() const {
    return renderer_ && renderer_->GetActiveCamera()->GetUseHorizontalViewAngle() != 0;
}

bool VtkWindowMixIn::ExportX3D(const wxString& path) {
    vtkRenderWindow* renderWindow = GetRenderWindow();
    const std::string target = path.utf8_string();
    if (!renderWindow) {
        Log::Stream(Log::error, LogTag) << "No scene to export to \"" << target << "\"";
        return false;
    }
    // The exporter reports no failure of a file it writes itself: it writes
    // into memory, and the file is written where every failure is seen.
    vtkNew<vtkX3DExporter> exporter;
    vtkNew<ErrorFlag> error;
    exporter->AddObserver(vtkCommand::ErrorEvent, error);
    exporter->SetRenderWindow(renderWindow);
    exporter->WriteToOutputStringOn();
    exporter->Update();
    if (error->raised || exporter->GetOutputStringLength() <= 0) {
        Log::Stream(Log::error, LogTag)
            << "X3D export to \"" << target << "\" failed: the exporter reported an error";
        return false;
    }
    const std::string written =
        WriteWholeFile(target, std::string_view(exporter->GetOutputString(),
                                                static_cast<std::size_t>(exporter->GetOutputStringLength())));
    if (!written.empty()) {
        Log::Stream(Log::error, LogTag) << "X3D export failed: " << written;
        return false;
    }
    return true;
}

wxBitmap VtkWindowMixIn::GrabImage(unsigned aaFrames) {
    auto* renderWindow = vtkOpenGLRenderWindow::SafeDownCast(GetRenderWindow());
    if (!renderWindow || !window_->InitializeContext()) {
        Log::Stream(Log::error, LogTag) << "Unable to read back framebuffer content";
        return wxBitmap();
    }
    // The picture is read where the screen gets it from: the buffer VTK
    // swaps to the window. Its own render buffer, read before the swap, holds
    // translucent objects blended otherwise than what the screen shows.
    const int samples = renderWindow->GetMultiSamples();
    const int grabSamples = aaFrames == 0 ? samples : static_cast<int>(std::min(aaFrames, MaxGrabSamples));
    renderWindow->SetMultiSamples(grabSamples);
    renderWindow->Render();
    renderWindow->MakeCurrent();
    const int width = renderWindow->GetSize()[0];
    const int height = renderWindow->GetSize()[1];

    wxImage image;
    if (width > 0 && height > 0 && image.Create(width, height, false)) {
        // Read straight into the image's buffer: the array borrows it.
        vtkNew<vtkUnsignedCharArray> pixels;
        pixels->SetNumberOfComponents(3);
        pixels->SetArray(image.GetData(), vtkIdType{width} * height * 3, 1);
        if (renderWindow->GetPixelData(0, 0, width - 1, height - 1, 1, pixels, 0) != VTK_OK ||
            pixels->GetPointer(0) != image.GetData()) {
            Log::Stream(Log::error, LogTag) << "Unable to read back framebuffer content";
            image.Destroy();
        }
    }
    if (grabSamples != samples) {
        // The screen goes back to the window's own picture.
        renderWindow->SetMultiSamples(samples);
        renderWindow->Render();
    }
    if (!image.IsOk())
        return wxBitmap();
    // OpenGL rows arrive bottom row first.
    return wxBitmap(image.Mirror(false), -1);
}

void VtkWindowMixIn::OrderPropsOpaqueFirst(vtkRenderer* renderer) {
    // Held here while out of the renderer, which may be their only owner.
    std::vector<vtkSmartPointer<vtkProp>> translucent;
    std::vector<vtkSmartPointer<vtkProp>> props;
    vtkPropCollection* viewProps = renderer->GetViewProps();
    viewProps->InitTraversal();
    while (vtkProp* prop = viewProps->GetNextProp())
        props.emplace_back(prop);
    renderer->RemoveAllViewProps();
    for (const auto& prop : props) {
        auto* actor = vtkActor::SafeDownCast(prop);
        if (actor && actor->GetProperty()->GetOpacity() < 1.0)
            translucent.push_back(prop);
        else
            renderer->AddActor(prop);
    }
    for (const auto& prop : translucent)
        renderer->AddActor(prop);
}
