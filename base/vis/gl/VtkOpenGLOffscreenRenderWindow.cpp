#include "base/vis/gl/VtkOpenGLOffscreenRenderWindow.h"

#include "base/vis/gl/glpp.h"
#include "common/Log.h"
#include "common/OptionMap.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLFramebufferObject.h>
#include <vtkOpenGLState.h>
#include <vtkPointData.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkXOpenGLRenderWindow.h>

#include <algorithm>
#include <cstdint>

bool FramebufferObjectsAllowed = true;

namespace {

constexpr const char* tag = "VtkOpenGLOffscreenRenderWindow";

// An error pending from earlier drawing would otherwise count against the
// first storage request and cost the preferred colour format for good.
void DiscardPendingErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// VTK's off-screen X window, with the frame cleared to opaque red once VTK
// has bound its framebuffer.
class RedStartWindow : public vtkXOpenGLRenderWindow {
public:
    static RedStartWindow* New();
    vtkTypeMacro(RedStartWindow, vtkXOpenGLRenderWindow);

    void Start() override {
        Superclass::Start();
        vtkOpenGLState* state = GetState();
        state->vtkglViewport(0, 0, Size[0], Size[1]);
        state->vtkglDisable(GL_SCISSOR_TEST);
        state->vtkglColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        state->vtkglDepthMask(GL_TRUE);
        state->vtkglClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        state->vtkglClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    vtkOpenGLFramebufferObject* GetPictureFramebuffer() const { return DisplayFramebuffer; }

protected:
    RedStartWindow() {
        SetWindowName(tag);
        SetOffScreenRendering(1);
        // One sample per pixel: the picture is read back as drawn.
        SetMultiSamples(0);
    }
    ~RedStartWindow() override = default;
};
vtkStandardNewMacro(RedStartWindow);

} // namespace

bool IsFramebufferObjectSupported(vtkOpenGLRenderWindow* window) {
    if (!FramebufferObjectsAllowed || !window || !window->IsCurrent())
        return false;
    // VTK's contexts are OpenGL 3.2 core at least, where the framebuffer
    // entry points are core; extension-only drivers never get this far.
    return GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
}

vtkStandardNewMacro(VtkOpenGLOffscreenRenderWindow);

VtkOpenGLOffscreenRenderWindow::VtkOpenGLOffscreenRenderWindow()
    : drawing_(vtkSmartPointer<RedStartWindow>::New()), colorFormat_(GL_RGB8) {}

VtkOpenGLOffscreenRenderWindow::~VtkOpenGLOffscreenRenderWindow() {
    vtkRendererCollection* renderers = drawing_->GetRenderers();
    while (vtkRenderer* renderer = renderers->GetFirstRenderer())
        drawing_->RemoveRenderer(renderer);
}

vtkSmartPointer<VtkOpenGLOffscreenRenderWindow>
VtkOpenGLOffscreenRenderWindow::New(vtkOpenGLRenderWindow* host, int width, int height) {
    auto window = vtkSmartPointer<VtkOpenGLOffscreenRenderWindow>::Take(New());
    window->host_ = host;
    // The context made at the first render shares the host's buffers,
    // textures and shaders, so that the live scene's props draw here too.
    window->drawing_->SetSharedRenderWindow(host);
    window->SetSize(width, height);
    return window;
}

void VtkOpenGLOffscreenRenderWindow::SetSize(int width, int height) {
    size_[0] = 0;
    size_[1] = 0;
    Modified();
    if (!host_) {
        Log::Stream(Log::error, tag) << "Invalid frame buffer size requested: " << width << " x " << height;
        return;
    }
    host_->MakeCurrent();
    const bool framebuffers = IsFramebufferObjectSupported(host_);
    const int* hostSize = host_->GetSize();
    const auto [maxWidth, maxHeight] =
        framebuffers ? glpp::GetMaxRenderbufferSize() : std::pair<int, int>{hostSize[0], hostSize[1]};
    if (width < 1 || height < 1 || width > maxWidth || height > maxHeight) {
        width = maxWidth;
        height = maxHeight;
    }
    if (framebuffers && OptionMap::IsDebug())
        Log::Stream(Log::info, tag) << "using framebuffer object for offscreen rendering";
    const bool complete = framebuffers && ProbeFramebuffer(width, height);
    if (!complete && (width > hostSize[0] || height > hostSize[1] || width < 1 || height < 1)) {
        Log::Stream(Log::error, tag) << "Invalid frame buffer size requested: " << width << " x " << height;
        return;
    }
    drawing_->SetSize(width, height);
    size_[0] = width;
    size_[1] = height;
}

bool VtkOpenGLOffscreenRenderWindow::ProbeFramebuffer(int width, int height) {
    DiscardPendingErrors();
    glpp::GLFrameBufferObject frame;
    glpp::GLRenderBufferObject color;
    glpp::GLRenderBufferObject depth;
    if (!color.SetStorage(colorFormat_, width, height)) {
        const auto fallbacks = glpp::ColorFormatFallbacks(colorFormat_);
        const auto usable = std::find_if(fallbacks.begin(), fallbacks.end(), [&](GLenum format) {
            return color.SetStorage(format, width, height);
        });
        colorFormat_ = usable != fallbacks.end() ? *usable : 0;
        if (colorFormat_ == 0)
            Log::Stream(Log::error, tag) << "colorBuffer allocation failed";
    }
    if (!depth.SetStorage(GL_DEPTH_COMPONENT, width, height))
        Log::Stream(Log::error, tag) << "depthBuffer allocation failed";
    frame.AttachRenderBuffer(GL_COLOR_ATTACHMENT0, color);
    frame.AttachRenderBuffer(GL_DEPTH_ATTACHMENT, depth);
    frame.SetDrawBuffer(GL_COLOR_ATTACHMENT0);
    Log::Stream(Log::info, tag) << "frame buffer init finished";

    const GLenum status = frame.CheckStatus();
    Log::Stream(Log::info, tag) << "frame buffer bound for completeness check";
    const glpp::FramebufferStatus description = glpp::DescribeFramebufferStatus(status);
    Log::Stream(description.error ? Log::error : Log::info, tag) << description.text;
    Log::Stream(Log::info, tag) << "\tmax renderbuffer size : " << glpp::GetMaxRenderbufferSize().first;
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void VtkOpenGLOffscreenRenderWindow::AddRenderer(vtkRenderer* renderer) { drawing_->AddRenderer(renderer); }

void VtkOpenGLOffscreenRenderWindow::RemoveRenderer(vtkRenderer* renderer) {
    drawing_->RemoveRenderer(renderer);
}

void VtkOpenGLOffscreenRenderWindow::Render() {
    if (IsValid())
        drawing_->Render();
}

vtkSmartPointer<vtkImageData> VtkOpenGLOffscreenRenderWindow::GetImage() {
    const int width = size_[0];
    const int height = size_[1];
    vtkOpenGLFramebufferObject* picture =
        static_cast<RedStartWindow*>(drawing_.Get())->GetPictureFramebuffer();
    if (!IsValid() || !picture)
        return vtkSmartPointer<vtkImageData>::New();
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(0, width - 1, 0, height - 1, 0, 0);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3;
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    if (!scalars || static_cast<std::uint64_t>(scalars->GetNumberOfValues()) != bytes) {
        Log::Stream(Log::error, tag) << "cannot allocate the pixels of a " << width << " x " << height
                                     << " image";
        return vtkSmartPointer<vtkImageData>::New();
    }
    drawing_->MakeCurrent();
    if (!glpp::GLFrameBufferObject::ReadPixels(picture->GetFBOIndex(), GL_COLOR_ATTACHMENT0, 0, 0, width,
                                               height, GL_RGB, GL_UNSIGNED_BYTE, 1, bytes,
                                               scalars->GetVoidPointer(0)))
        return vtkSmartPointer<vtkImageData>::New();
    return image;
}
