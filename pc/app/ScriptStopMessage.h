#pragma once

#include "pc/wx/BusyMessage.h"

class wxWindow;

// Held while a script runs from the window: a message says how to stop it,
// the window is repainted whenever the engine asks whether to stop, and Esc
// pressed since the run started ends it at the next of those turns as its
// time limit would. The user's keys and clicks meanwhile are dropped.
class ScriptStopMessage {
public:
    explicit ScriptStopMessage(wxWindow* parent);

    // Whether the user stopped the run.
    bool Stopped() const { return message_.Stopped(); }

private:
    BusyMessage message_;
};
