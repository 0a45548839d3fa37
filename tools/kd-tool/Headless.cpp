#include "tools/kd-tool/Headless.h"

#include "common/Log.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace KdTool {

void StderrLogWriter::Write(const Log::Msg& msg) {
    // Debug records reach standard error through the writer's debug output.
    if (msg.level.ToInt() != Log::debug)
        Log::FormatLine(std::cerr, msg);
}

HeadlessScan::HeadlessScan(const std::string& file, bool readOnly, std::unique_ptr<Model> model)
    : model_(std::move(model)) {
    Log::RegisterLevels();
    Log::SetWriter(std::make_shared<StderrLogWriter>(), false);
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

} // namespace KdTool
