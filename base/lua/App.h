#pragma once

#include "base/lua/ScriptClass.h"

#include <chrono>
#include <functional>

namespace Lua {

// Script class "VisuApp": the main window's pages, external programs and
// waiting. None of its methods needs a valid object.
class App : public WrapperBase {
public:
    static constexpr char className[] = "VisuApp";
    static const Method<App> methods[];

    explicit App(lua_State* L = nullptr);

    int SwitchToVisuPanel(lua_State* L);
    int SwitchToTransferPanel(lua_State* L);
    // The command line is split into arguments by the toolkit and started
    // without a shell, so its text cannot chain other commands; false when
    // its program cannot be found or started.
    int ExecuteExternalCommand(lua_State* L);
    // Seconds clamped to 0..60; NaN is refused as an argument error. Waits in
    // slices and raises the stop reason once the run must stop.
    int Sleep(lua_State* L);
    int New(lua_State* L);

    // What Sleep waits each slice with (wxMilliSleep unless a test replaces it).
    static std::function<void(std::chrono::milliseconds)>& SleepFunction();
};

} // namespace Lua
