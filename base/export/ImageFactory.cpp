#include "base/export/ImageFactory.h"

#include "base/export/CompositeView.h"
#include "base/model/ModelBase.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/vis/CameraState.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/ViewHelpers.h"
#include "base/vis/gl/OffscreenRenderer.h"
#include "common/AppModules.h"
#include "common/Log.h"
#include "common/Progress.h"

#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOpenGLRenderer.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// Shared by every factory of the process: once off-screen windows worked,
// they keep working.
bool offscreenSupported = false;

constexpr float fitZoom = 1.03f;
constexpr int radarViews[] = {ImageFactory::CrossSectionX, ImageFactory::CrossSectionY,
                              ImageFactory::TopView};

vtkOpenGLRenderWindow* OpenGLWindowOf(vtkRenderer* renderer) {
    return renderer ? vtkOpenGLRenderWindow::SafeDownCast(renderer->GetRenderWindow()) : nullptr;
}

// A view name from a catalogue becomes part of a file name: what a file name
// may not hold turns into "_".
wxString PortableName(const wxString& name) {
    wxString portable;
    for (wxUniChar c : name) {
        const bool allowed = ImageFactory::IsValidFileName(wxString(c)) || c == '.';
        portable += allowed ? c : wxUniChar('_');
    }
    return portable;
}

// Tells before each drawing which views it draws and before each file which
// one it writes, with the share of the whole export done before: drawing a
// view and writing its file count alike, so that the share only grows from
// the first drawing to the last file.
class ExportSteps {
public:
    ExportSteps(const ImageFactory& factory, int files) : factory_(factory), total_(2 * files) {}

    void Drawing(const int views[], int count) {
        wxString names;
        for (int i = 0; i < count; ++i)
            if (const wxString* name = factory_.GetViewName(views[i]))
                names += (names.empty() ? "" : ", ") + *name;
        Tell(wxString::Format(wxGetTranslation("Drawing %s..."), names), count);
    }

    void Writing(const wxFileName& target) {
        Tell(wxString::Format(wxGetTranslation("Writing %s..."), target.GetFullName()), 1);
    }

private:
    void Tell(const wxString& step, int parts) {
        Progress::Report(step.utf8_string(), total_ > 0 ? static_cast<double>(done_) / total_ : 0.0);
        done_ += parts;
    }

    const ImageFactory& factory_;
    int total_;
    int done_ = 0;
};

// An off-screen renderer that gives its graphics resources back when it goes,
// so that repeated exports do not pile up buffers and contexts.
class OffscreenPass {
public:
    OffscreenPass(vtkRenderWindow* window, int width, int height) : renderer_(window, width, height) {}
    ~OffscreenPass() {
        if (vtkOpenGLRenderer* copy = renderer_.GetRenderer())
            if (vtkRenderWindow* window = copy->GetRenderWindow())
                window->ReleaseGraphicsResources(window);
    }
    OffscreenPass(const OffscreenPass&) = delete;
    OffscreenPass& operator=(const OffscreenPass&) = delete;

    OffscreenRenderer* operator->() { return &renderer_; }

private:
    OffscreenRenderer renderer_;
};

// Switches the EM view settings for one rendering and gives the user's back
// when it goes, whatever way the rendering ends. Each switch is one settings
// transaction; the model re-applies what it commits to the scene.
class EMViewSwitch {
public:
    EMViewSwitch(ModelBase& model, const std::function<void(User::Settings&)>& change) : model_(model) {
        ModelBase::SettingsTransaction transaction = model_.BeginSettingsTransaction(1);
        kept_ = *transaction.GetCopy();
        change(*transaction.GetCopy());
    }
    ~EMViewSwitch() {
        try {
            ModelBase::SettingsTransaction transaction = model_.BeginSettingsTransaction(1);
            *transaction.GetCopy() = kept_;
        } catch (const std::exception& e) {
            Log::LogException(e, false);
        }
    }
    EMViewSwitch(const EMViewSwitch&) = delete;
    EMViewSwitch& operator=(const EMViewSwitch&) = delete;

private:
    ModelBase& model_;
    User::Settings kept_;
};

} // namespace

// The window the 2D scene is drawn from: the 2D renderer's own, else the 3D
// renderer's, borrowed for the 2D renderer until this goes.
class ImageFactory::Window2D {
public:
    Window2D(vtkRenderer* renderer2D, vtkRenderer* renderer3D) {
        window_ = OpenGLWindowOf(renderer2D);
        if (window_ || !renderer2D)
            return;
        window_ = OpenGLWindowOf(renderer3D);
        if (!window_)
            return;
        renderer2D_ = renderer2D;
        renderer3D_ = renderer3D;
        window_->RemoveRenderer(renderer3D_);
        window_->AddRenderer(renderer2D_);
    }
    ~Window2D() {
        if (!renderer2D_)
            return;
        window_->RemoveRenderer(renderer2D_);
        window_->AddRenderer(renderer3D_);
    }
    Window2D(const Window2D&) = delete;
    Window2D& operator=(const Window2D&) = delete;

    vtkOpenGLRenderWindow* Get() const { return window_; }

private:
    vtkOpenGLRenderWindow* window_ = nullptr;
    // Set while the 3D window is borrowed.
    vtkRenderer* renderer2D_ = nullptr;
    vtkRenderer* renderer3D_ = nullptr;
};

ImageFactory::ImageFactory(ModelBase* model)
    : model_(model), renderer2D_(vtkOpenGLRenderer::SafeDownCast(model->GetRenderer2D())),
      renderer3D_(vtkOpenGLRenderer::SafeDownCast(model->GetRenderer3D())) {
    renderWindow_ = OpenGLWindowOf(renderer2D_);
    if (!renderWindow_)
        renderWindow_ = OpenGLWindowOf(renderer3D_);
    const wxString crossSection = wxGetTranslation(".Cross section", wxString());
    const wxString current = wxGetTranslation(".Current view", wxString());
    viewNames_ = {
        {CrossSectionX, PortableName(crossSection + " X")},
        {CrossSectionY, PortableName(crossSection + " Y")},
        {TopView, PortableName(wxGetTranslation(".Top view", wxString()))},
        {EMSensor, PortableName(wxGetTranslation(".EM-Sensor", wxString()))},
        {Current2D, PortableName(current + " 2D")},
        {Current3D, PortableName(current + " 3D")},
    };
    imageTypes_ = {{Png, "png"}, {Jpeg, "jpg"}, {Bmp, "bmp"}};
}

const wxString* ImageFactory::GetViewName(int view) const {
    const auto found = viewNames_.find(view);
    return found != viewNames_.end() ? &found->second : nullptr;
}

const wxString* ImageFactory::GetImageExtension(int type) const {
    const auto found = imageTypes_.find(type);
    return found != imageTypes_.end() ? &found->second : nullptr;
}

bool ImageFactory::IsOffscreenSupported() {
    if (offscreenSupported)
        return true;
    if (!renderWindow_)
        return false;
    const OffscreenRenderer probe(renderWindow_, 256, 256);
    offscreenSupported = probe.IsValid();
    return offscreenSupported;
}

std::array<double, 6> ImageFactory::GetViewBounds(int selector) const {
    std::array<double, 6> bounds{};
    switch (selector) {
    case CrossSectionX:
    case CrossSectionY: {
        ModelBase::ScanObjects* objects =
            selector == CrossSectionX ? model_->GetScanObjectsX() : model_->GetScanObjectsY();
        if (objects && objects->GetCutPlane2D())
            objects->GetCutPlane2D()->GetActor()->GetBounds(bounds.data());
        break;
    }
    case TopView:
    case EMSensor:
        model_->Compute2DBounds(bounds.data(), true);
        break;
    case Layout2D:
        model_->Compute2DBounds(bounds.data(), false);
        break;
    default:
        break;
    }
    return bounds;
}

std::array<double, 6> ImageFactory::GetViewDisplayBounds(vtkRenderer* renderer, int view) const {
    const std::array<double, 6> b = GetViewBounds(view);
    vtkNew<vtkCoordinate> low;
    vtkNew<vtkCoordinate> high;
    low->SetCoordinateSystemToWorld();
    high->SetCoordinateSystemToWorld();
    low->SetValue(b[0], b[2], b[4]);
    high->SetValue(b[1], b[3], b[5]);
    const int* p = low->GetComputedDisplayValue(renderer);
    const int* q = high->GetComputedDisplayValue(renderer);
    return {static_cast<double>(std::min(p[0], q[0])),
            static_cast<double>(std::max(p[0], q[0])),
            static_cast<double>(std::min(p[1], q[1])),
            static_cast<double>(std::max(p[1], q[1])),
            0.0,
            0.0};
}

void ImageFactory::FitCamera(vtkRenderer* renderer, const ExtentBox& box, float zoom) const {
    vtkCamera* camera = renderer->GetActiveCamera();
    CameraState read;
    read.ReadFrom(camera);
    renderer->ResetCamera();
    const double horizontal = model_->IsQuickScan()
                                  ? model_->GetCursorX()
                                  : static_cast<double>(std::int64_t{box[2]} + box[3]) * 0.5;
    const double vertical = static_cast<double>(std::int64_t{box[4]} + box[5]) * 0.5;
    CameraState fitted = CameraState::Default();
    fitted.focalPoint[0] = read.focalPoint[0];
    fitted.focalPoint[1] = horizontal;
    fitted.focalPoint[2] = vertical;
    fitted.position[0] = read.position[0];
    fitted.position[1] = horizontal;
    fitted.position[2] = vertical;
    fitted.viewAngle = read.viewAngle;
    fitted.ApplyTo(camera);
    camera->SetParallelScale(
        zoom * std::max(model_->GetCursorLineHalfLengthX(), model_->GetCursorLineHalfLengthY()));
    renderer->ResetCameraClippingRange();
}

vtkSmartPointer<vtkImageData> ImageFactory::RenderView(int view, int width, int height) {
    auto result = vtkSmartPointer<vtkImageData>::New();
    vtkOpenGLRenderer* renderer = view == Current3D ? renderer3D_ : renderer2D_;
    vtkOpenGLRenderWindow* window = OpenGLWindowOf(renderer);
    if (!window)
        return result;
    const int* windowSize = window->GetSize();
    const int longest = std::max(windowSize[0], windowSize[1]);
    if (width > 0 && height > 0 && longest > 0) {
        const double scale = static_cast<double>(std::max(width, height)) / longest;
        width = static_cast<int>(windowSize[0] * scale);
        height = static_cast<int>(windowSize[1] * scale);
    }
    OffscreenPass offscreen(window, width, height);
    offscreen->CopyScene(renderer);
    // The copied camera was framed for the window; the picture is framed
    // anew for its own size, so that the scene fills it.
    vtkRenderer* copy = offscreen->GetRenderer();
    if (view == Current2D) {
        double bounds[6];
        model_->Compute2DBounds(bounds, false);
        Frame2DLayout(copy, bounds, width, height, model_->IsQuickScan(), model_->GetCursorX());
    } else {
        copy->ResetCameraScreenSpace();
    }
    offscreen->Render();
    vtkSmartPointer<vtkImageData> image = offscreen->GetImage();
    if (view != Current2D || image->GetNumberOfPoints() == 0)
        return image;
    // Framed at the window's aspect, the layout leaves the ground beside it
    // where it is narrower: the picture is cut to the layout.
    int whole[6];
    image->GetExtent(whole);
    const ExtentBox scene =
        ExtentBox(GetViewDisplayBounds(copy, Layout2D))
            .Intersect(ExtentBox(whole[0], whole[1], whole[2], whole[3], whole[4], whole[5]));
    return CompositeView::Entry(image, scene.Data()).GetCroppedImage();
}

vtkSmartPointer<vtkImageData> ImageFactory::RenderPreview(int width, int height, int views) {
    const ExtentBox layout(GetViewBounds(Layout2D));
    auto result = vtkSmartPointer<vtkImageData>::New();
    const Window2D window(renderer2D_, renderer3D_);
    if (!window.Get())
        return result;
    OffscreenPass offscreen(window.Get(), width, height);
    offscreen->CopyScene(renderer2D_);
    FitCamera(offscreen->GetRenderer(), layout, fitZoom);
    offscreen->Render();
    result = offscreen->GetImage();
    if (result->GetNumberOfPoints() == 0)
        return result;
    int whole[6];
    result->GetExtent(whole);
    const ExtentBox imageBox(whole[0], whole[1], whole[2], whole[3], whole[4], whole[5]);
    for (int view : radarViews) {
        const ExtentBox region =
            ExtentBox(GetViewDisplayBounds(offscreen->GetRenderer(), view)).Intersect(imageBox);
        if ((views & view) == 0)
            DesaturateExtent(result, region.Data(), 0.75);
    }
    return result;
}

void ImageFactory::RenderLayoutViews(vtkOpenGLRenderWindow* window, const ExtentBox& imageBox,
                                     const int selected[], int count, CompositeView& composite) {
    const ExtentBox layout(GetViewBounds(Layout2D));
    OffscreenPass offscreen(window, imageBox[1] + 1, imageBox[3] + 1);
    offscreen->CopyScene(renderer2D_);
    FitCamera(offscreen->GetRenderer(), layout, fitZoom);
    offscreen->Render();
    vtkSmartPointer<vtkImageData> image = offscreen->GetImage();
    for (int i = 0; i < count; ++i) {
        const ExtentBox region =
            ExtentBox(GetViewDisplayBounds(offscreen->GetRenderer(), selected[i])).Intersect(imageBox);
        composite.Add(selected[i], image, region.Data());
    }
}

bool ImageFactory::ExportViews(int views, const wxDir& folder, const wxString& baseName, int width,
                               int height, int imageType) {
    const std::shared_ptr<HDF::Scan> scan = model_->GetCurrentScan();
    const bool emData =
        App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA) && scan && scan->HasEMData();
    if (!emData)
        views &= ~EMSensor;
    const wxString folderName = folder.IsOpened() ? folder.GetName() : wxString();
    if (!scan || views == 0 || folderName.empty() || !wxDir::Exists(folderName))
        return false;
    const wxString base =
        !baseName.empty() ? baseName : wxFileName(wxString::FromUTF8(scan->GetFileName())).GetName();
    if (!IsValidFileName(base)) {
        Log::Stream(Log::error, "ImageFactory") << "not a valid file name: " << base.utf8_string();
        return false;
    }
    const wxString prefix = base + "_";

    auto composite = std::make_shared<CompositeView>();
    const ExtentBox imageBox(0, width - 1, 0, height - 1, 0, 0);
    // One file per selected view that has a name.
    const int files =
        static_cast<int>(std::count_if(viewNames_.begin(), viewNames_.end(),
                                       [views](const auto& entry) { return (views & entry.first) != 0; }));
    ExportSteps steps(*this, files);
    if (renderer2D_ && (views & (CrossSectionX | CrossSectionY | TopView | EMSensor)) != 0) {
        const Window2D window(renderer2D_, renderer3D_);
        if (window.Get()) {
            int selected[3];
            int count = 0;
            for (int view : radarViews)
                if ((views & view) != 0)
                    selected[count++] = view;
            if (count > 0) {
                steps.Drawing(selected, count);
                const EMViewSwitch overlayOff(*model_, [](User::Settings& s) { s.em.visu.visible = false; });
                RenderLayoutViews(window.Get(), imageBox, selected, count, *composite);
            }
            if ((views & EMSensor) != 0) {
                const int emView[] = {EMSensor};
                steps.Drawing(emView, 1);
                const EMViewSwitch overlayOn(*model_, [](User::Settings& s) {
                    s.em.visu.visible = true;
                    s.em.visu.opacity = 1.0f;
                    s.em.visu.removeBackground = false;
                });
                RenderLayoutViews(window.Get(), imageBox, emView, 1, *composite);
            }
        }
    }
    for (const int view : {Current2D, Current3D})
        if ((views & view) != 0) {
            steps.Drawing(&view, 1);
            composite->Add(view, RenderView(view, imageBox[1] + 1, imageBox[3] + 1));
        }

    const wxString* extension = GetImageExtension(imageType);
    if (!extension)
        return true;
    // Every selected view must end up in its file: one whose rendering is
    // missing or came back without pixels counts as not written.
    bool written = true;
    for (const auto& [view, name] : viewNames_) {
        if ((views & view) == 0)
            continue;
        const wxFileName target(folderName, prefix + name + "." + *extension);
        steps.Writing(target);
        const auto entry = composite->GetEntries().find(view);
        const bool ok = entry != composite->GetEntries().end() &&
                        entry->second.GetImage()->GetNumberOfPoints() > 0 &&
                        WriteImage(entry->second.GetCroppedImage(), target, imageType);
        if (!ok) {
            Log::Stream(Log::error, "ImageFactory") << "not written: " << target.GetFullPath().utf8_string();
            written = false;
        }
    }
    return written;
}
