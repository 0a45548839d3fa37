#pragma once

#include "pc/wx/BusyMessage.h"

class LuaEngine;
class wxWindow;

// Held while a script runs from the window: a message says how to stop it,
// the window is repainted from the engine's hook, and Esc held down at one
// of those turns ends the run as its time limit would.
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
    bool stopped_ = false;
};
