#pragma once

#include "base/export/HeadlessViews.h"
#include "base/lua/GuiConnector.h"
#include "base/model/Model.h"
#include "common/LogWriter.h"
#include "tools/kd-tool/StderrVtkOut.h"

#include <vtkNew.h>
#include <wx/init.h>

#include <memory>
#include <ostream>
#include <string>

// What the commands that open scans or run scripts without windows share.
namespace KdTool {

// Log records (but debug ones) as lines on standard error.
class StderrLogWriter : public Log::Writer {
public:
    void Clear() override {}
    bool IsReady() const override { return true; }

protected:
    void Write(const Log::Msg& msg) override;
};

// Sends the log to standard error (StderrLogWriter).
void LogToStderr();

// A scan opened the way the program opens it, in a model without windows;
// the log and the processing messages go to standard error.
class HeadlessScan {
public:
    // The model may be a subclass that shows what the command prints.
    HeadlessScan(const std::string& file, bool readOnly,
                 std::unique_ptr<Model> model = std::make_unique<Model>());
    ~HeadlessScan();
    HeadlessScan(const HeadlessScan&) = delete;
    HeadlessScan& operator=(const HeadlessScan&) = delete;

    Model& GetModel() { return *model_; }
    // Whether a processing stage reported a failure so far.
    bool StageFailed() const { return output_->StageFailed(); }

private:
    vtkNew<StderrVtkOut> output_;
    std::unique_ptr<Model> model_;
};

// What scripts print and their errors go to a stream; they reach the model
// of an opened scan when there is one.
class StreamConnector : public Lua::GuiConnector {
public:
    StreamConnector(std::ostream& out, ModelBase* model, Lua::View3D* view = nullptr)
        : out_(out), model_(model), view_(view) {}
    void Print(const wxString& text) override { out_ << text.utf8_string() << std::flush; }
    void SwitchToVisuPanel() override {}
    void SwitchToTransferPanel() override {}
    std::string GetApplicationPath() override;
    ModelBase* GetModel() override { return model_; }
    Lua::View3D* GetView3D() override { return view_; }

private:
    std::ostream& out_;
    ModelBase* model_;
    Lua::View3D* view_;
};

// Whether an X display is named; the off-screen 3D view needs one.
bool HasDisplay();

// The model's 3D renderer in an off-screen window of a fixed size, as the
// 3D view scripts turn and photograph. Needs an X display.
class OffscreenView3D : public Lua::View3D {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    explicit OffscreenView3D(Model& model);
    ~OffscreenView3D() override;

    vtkRenderer* GetRenderer() override;
    void Render() override;
    wxImage GrabImage(unsigned antialiasFrames) override;

private:
    Model& model_;
    std::unique_ptr<HeadlessViews> views_;
};

// The toolkit as scripts need it: initialised, with the archive handler that
// loads modules from "lua.zip"; the process-wide connector set while it lives.
class ScriptRuntime {
public:
    explicit ScriptRuntime(Lua::GuiConnector& connector);
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

private:
    wxInitializer initializer_;
};

} // namespace KdTool
