#include "tools/kd-tool/Headless.h"

#include "common/Log.h"

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkWindowToImageFilter.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace KdTool {

void StderrLogWriter::Write(const Log::Msg& msg) {
    // Debug records reach standard error through the writer's debug output.
    if (msg.level.ToInt() != Log::debug)
        Log::FormatLine(std::cerr, msg);
}

void LogToStderr() {
    Log::RegisterLevels();
    Log::SetWriter(std::make_shared<StderrLogWriter>(), false);
}

HeadlessScan::HeadlessScan(const std::string& file, bool readOnly, std::unique_ptr<Model> model)
    : model_(std::move(model)) {
    LogToStderr();
    vtkOutputWindow::SetInstance(output_);
    model_->SetRenderingEnabled(false, false);
    model_->OpenScan(file, readOnly);
}

HeadlessScan::~HeadlessScan() { vtkOutputWindow::SetInstance(nullptr); }

std::string StreamConnector::GetApplicationPath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

ScriptRuntime::ScriptRuntime(Lua::GuiConnector& connector) {
    if (!initializer_.IsOk())
        throw std::runtime_error("cannot initialise wxWidgets");
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    Lua::GlobalGuiConnector = &connector;
}

ScriptRuntime::~ScriptRuntime() { Lua::GlobalGuiConnector = nullptr; }

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

OffscreenView3D::OffscreenView3D(Model& model)
    : model_(model), views_(std::make_unique<HeadlessViews>(model, kWidth, kHeight, kWidth, kHeight)) {}

OffscreenView3D::~OffscreenView3D() = default;

vtkRenderer* OffscreenView3D::GetRenderer() { return model_.GetRenderer3D(); }

void OffscreenView3D::Render() { views_->GetWindow3D()->Render(); }

wxImage OffscreenView3D::GrabImage(unsigned) {
    vtkRenderWindow* window = views_->GetWindow3D();
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    grab->Update();
    vtkImageData* image = grab->GetOutput();
    int size[3];
    image->GetDimensions(size);
    if (size[0] <= 0 || size[1] <= 0 || image->GetNumberOfScalarComponents() != 3)
        return wxImage();
    wxImage picture(size[0], size[1]);
    const auto* source = static_cast<const unsigned char*>(image->GetScalarPointer());
    std::memcpy(picture.GetData(), source, static_cast<std::size_t>(size[0]) * size[1] * 3);
    // The window's rows run bottom to top.
    return picture.Mirror(false);
}

} // namespace KdTool
