#include "base/lua/App.h"

#include "base/lua/GuiConnector.h"

#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace Lua {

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
    const char* command = luaL_checkstring(L, 1);
    const long pid = wxExecute(wxString::FromUTF8(command), wxEXEC_ASYNC);
    lua_pushboolean(L, pid != 0);
    return 1;
}

int App::Sleep(lua_State* L) {
    const lua_Number seconds = luaL_checknumber(L, 1);
    luaL_argcheck(L, !std::isnan(seconds), 1, "not a number");
    SleepFunction()(static_cast<int>(std::clamp<lua_Number>(seconds, 0, 60)));
    return 0;
}

int App::New(lua_State*) { return 0; }

std::function<void(int)>& App::SleepFunction() {
    static std::function<void(int)> sleep = [](int seconds) { wxSleep(seconds); };
    return sleep;
}

} // namespace Lua
