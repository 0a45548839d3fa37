#include "base/lua/App.h"

#include "base/lua/GuiConnector.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Lua {
namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// The child reports a failed exec only on its own error stream, after the
// toolkit has already returned a process id: a program that cannot be found
// is therefore found out here, as the system's own search would.
bool IsProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name);
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (IsExecutableFile(std::filesystem::path(folder.empty() ? "." : folder) / name))
            return true;
    return false;
}

} // namespace

const Method<App> App::methods[] = {
    {"SwitchToVisuPanel", &App::SwitchToVisuPanel},
    {"SwitchToTransferPanel", &App::SwitchToTransferPanel},
    {"ExecuteExternalCommand", &App::ExecuteExternalCommand},
    {"Sleep", &App::Sleep},
    {"new", &App::New},
    {nullptr, nullptr},
};

App::App(lua_State* L) : WrapperBase(L ? GlobalGuiConnector.load() : nullptr) {}

int App::SwitchToVisuPanel(lua_State*) {
    if (GuiConnector* connector = GetConnector())
        connector->SwitchToVisuPanel();
    return 0;
}

int App::SwitchToTransferPanel(lua_State*) {
    if (GuiConnector* connector = GetConnector())
        connector->SwitchToTransferPanel();
    return 0;
}

int App::ExecuteExternalCommand(lua_State* L) {
    const wxArrayString arguments = wxCmdLineParser::ConvertStringToArgs(
        wxString::FromUTF8(luaL_checkstring(L, 1)), wxCMD_LINE_SPLIT_UNIX);
    long pid = 0;
    if (!arguments.empty() && IsProgram(arguments[0].utf8_string())) {
        std::vector<std::string> texts;
        for (const wxString& argument : arguments)
            texts.push_back(argument.utf8_string());
        std::vector<const char*> argv;
        for (const std::string& text : texts)
            argv.push_back(text.c_str());
        argv.push_back(nullptr);
        pid = wxExecute(argv.data(), wxEXEC_ASYNC);
    }
    lua_pushboolean(L, pid != 0);
    return 1;
}

int App::Sleep(lua_State* L) {
    const lua_Number seconds = CheckNumber(L, 1, className);
    SleepFunction()(static_cast<int>(std::clamp<lua_Number>(seconds, 0, 60)));
    return 0;
}

int App::New(lua_State*) { return 0; }

std::function<void(int)>& App::SleepFunction() {
    static std::function<void(int)> sleep = [](int seconds) { wxSleep(seconds); };
    return sleep;
}

} // namespace Lua
