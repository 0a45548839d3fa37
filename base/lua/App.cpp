#include "base/lua/App.h"

#include "base/lua/GuiConnector.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

#include <algorithm>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Lua {
namespace {

// How long Sleep waits before it looks at the run's time limit again.
constexpr std::chrono::milliseconds kSleepSlice{100};

// Started without a shell, so nothing in the text can run a second command,
// and reaped by a thread of its own: the script does not wait for the program,
// and a library has no event loop to collect it.
bool StartDetached(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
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
    std::vector<std::string> texts;
    for (const wxString& argument : arguments)
        texts.push_back(argument.utf8_string());
    lua_pushboolean(L, !texts.empty() && StartDetached(texts));
    return 1;
}

int App::Sleep(lua_State* L) {
    const lua_Number seconds = CheckNumber(L, 1, className);
    std::chrono::milliseconds left =
        std::chrono::seconds(static_cast<int>(std::clamp<lua_Number>(seconds, 0, 60)));
    while (left.count() > 0) {
        State::CheckStop(L);
        const std::chrono::milliseconds slice = std::min(left, kSleepSlice);
        SleepFunction()(slice);
        left -= slice;
    }
    return 0;
}

int App::New(lua_State*) { return 0; }

std::function<void(std::chrono::milliseconds)>& App::SleepFunction() {
    static std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds time) {
        wxMilliSleep(static_cast<unsigned long>(time.count()));
    };
    return sleep;
}

} // namespace Lua
