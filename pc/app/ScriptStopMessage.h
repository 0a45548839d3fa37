#pragma once

#include "pc/app/EscapeWatch.h"
#include "pc/wx/BusyMessage.h"

class LuaEngine;
class wxWindow;

// Held while a script runs from the window: a message says how to stop it,
// the window is repainted from the engine's hook, and Esc pressed since the
// run started ends it at the next of those turns as its time limit would.
class ScriptStopMessage {
public:
    ScriptStopMessage(LuaEngine& engine, wxWindow* parent);
    // After a stop the Esc that asked for it is dropped, so that it cannot
    // close the box that reports the ended run.
    ~ScriptStopMessage();
    ScriptStopMessage(const ScriptStopMessage&) = delete;
    ScriptStopMessage& operator=(const ScriptStopMessage&) = delete;

private:
    LuaEngine& engine_;
    BusyMessage message_;
    EscapeWatch escape_;
    bool stopped_ = false;
};
