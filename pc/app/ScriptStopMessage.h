#pragma once

#include "pc/app/EscapeWatch.h"
#include "pc/wx/BusyMessage.h"

class LuaEngine;
class wxWindow;

// Held while a script runs from the window: a message says how to stop it,
// the window is repainted from the engine's hook, and Esc pressed since the
// run started ends it at the next of those turns as its time limit would.
// The user's keys and clicks meanwhile are dropped, not carried out later:
// they were made while the window could not answer.
class ScriptStopMessage {
public:
    ScriptStopMessage(LuaEngine& engine, wxWindow* parent);
    // After a stop the Esc that asked for it is dropped as well, so that it
    // cannot close the box that reports the ended run.
    ~ScriptStopMessage();
    ScriptStopMessage(const ScriptStopMessage&) = delete;
    ScriptStopMessage& operator=(const ScriptStopMessage&) = delete;

    // Whether the user stopped the run.
    bool Stopped() const { return stopped_; }

private:
    LuaEngine& engine_;
    BusyMessage message_;
    EscapeWatch escape_;
    bool stopped_ = false;
};
