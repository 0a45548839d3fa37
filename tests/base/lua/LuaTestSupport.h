#pragma once

#include "base/lua/GuiConnector.h"
#include "base/lua/LuaEngine.h"
#include "tests/support/Files.h"

#include <filesystem>
#include <string>
#include <vector>

// Records what the engine and the script classes hand to the program around
// them.
class RecordingConnector : public Lua::GuiConnector {
public:
    void Print(const wxString& text) override { printed.push_back(text.utf8_string()); }
    void SwitchToVisuPanel() override { switches.push_back("visu"); }
    void SwitchToTransferPanel() override { switches.push_back("transfer"); }
    std::string GetApplicationPath() override { return applicationPath; }
    ModelBase* GetModel() override { return model; }
    Lua::View3D* GetView3D() override { return view; }

    // Everything printed, joined.
    std::string Text() const;

    std::vector<std::string> printed;
    std::vector<std::string> switches;
    std::string applicationPath = "/nonexistent/program";
    ModelBase* model = nullptr;
    Lua::View3D* view = nullptr;
};

// Sets the process-wide connector while it lives.
class GlobalConnectorScope {
public:
    explicit GlobalConnectorScope(Lua::GuiConnector* connector) { Lua::GlobalGuiConnector = connector; }
    GlobalConnectorScope(const GlobalConnectorScope&) = delete;
    GlobalConnectorScope& operator=(const GlobalConnectorScope&) = delete;
    ~GlobalConnectorScope() { Lua::GlobalGuiConnector = nullptr; }
};

// A private folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A connector, the global connector set to it, and an engine over it.
struct EngineFixture {
    RecordingConnector connector;
    GlobalConnectorScope global{&connector};
    LuaEngine engine{&connector};

    // Runs the script and gives the named globals.
    bool Run(const std::string& script, LuaEngine::Variables& outputs,
             const LuaEngine::Variables* inputs = nullptr) {
        return engine.Run(script, inputs, &outputs);
    }
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
using KdTest::ReadFile;
// Standard output of a command run by the shell; the exit status in status.
std::string CommandOutput(const std::string& command, int* status = nullptr);
std::string Quoted(const std::filesystem::path& path);
