#include "tools/kd-tool/Command.h"

#include "base/lua/GuiConnector.h"
#include "base/lua/LuaEngine.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/init.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <stdexcept>

// Runs a Lua script headless: what it prints and its errors go to standard
// output, the requested globals are printed as N=V after a successful run.
namespace {

class StdoutConnector : public Lua::GuiConnector {
public:
    void Print(const wxString& text) override { std::cout << text.utf8_string() << std::flush; }
    void SwitchToVisuPanel() override {}
    void SwitchToTransferPanel() override {}
    std::string GetApplicationPath() override {
        return std::filesystem::read_symlink("/proc/self/exe").string();
    }
    ModelBase* GetModel() override { return nullptr; }
    VtkWindowMixIn* GetView3D() override { return nullptr; }
};

const char kUsage[] = "usage: lua SCRIPT [--set N=V]... [--get N]... [--time-limit S]";

int ParseSeconds(const std::string& text) {
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds <= 0)
        throw std::invalid_argument("--time-limit needs a whole number of seconds above 0");
    return seconds;
}

int Run(const KdTool::Arguments& arguments) {
    if (arguments.empty())
        throw std::invalid_argument(kUsage);
    LuaEngine::Variables inputs;
    LuaEngine::Variables outputs;
    int timeLimit = LuaEngine::kDefaultTimeLimit;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (i + 1 == arguments.size())
            throw std::invalid_argument(kUsage);
        const std::string& value = arguments[++i];
        if (option == "--set") {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                throw std::invalid_argument("--set needs NAME=VALUE");
            inputs[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (option == "--get") {
            outputs[value];
        } else if (option == "--time-limit") {
            timeLimit = ParseSeconds(value);
        } else {
            throw std::invalid_argument(kUsage);
        }
    }

    wxInitializer initializer;
    if (!initializer.IsOk())
        throw std::runtime_error("cannot initialise wxWidgets");
    // Modules come from "lua.zip" beside the program through the archive handler.
    wxFileSystem::AddHandler(new wxArchiveFSHandler);

    StdoutConnector connector;
    Lua::GlobalGuiConnector = &connector;
    LuaEngine engine(&connector);
    engine.SetTimeLimit(timeLimit);
    const bool ok = engine.RunFile(wxString::FromUTF8(arguments[0]), &inputs, &outputs);
    Lua::GlobalGuiConnector = nullptr;
    if (!ok)
        return 1;
    for (const auto& [name, value] : outputs)
        std::cout << name << "=" << value << "\n";
    return 0;
}

const KdTool::Command::Registration registration{
    "lua",
    {"SCRIPT [--set N=V]... [--get N]... [--time-limit S]",
     "runs a Lua script; prints its output, then the requested globals as N=V", Run}};
} // namespace
