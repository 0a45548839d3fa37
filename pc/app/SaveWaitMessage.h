#pragma once

#include "pc/wx/BusyMessage.h"

class wxWindow;

// Held while the open scan's settings are written. While another program or
// window holds the scan, the message says what the save waits for, and Esc
// gives the wait up: nothing is written and the changes stay in the program.
// The user's keys and clicks from the wait on are dropped.
class SaveWaitMessage {
public:
    // With a text the message shows it for the whole save, the wait below
    // it; without one a message comes up only when the save waits, and a
    // wait of a moment (another window's short save) shows nothing.
    explicit SaveWaitMessage(wxWindow* parent, const wxString& text = wxString());

    // Whether the user gave the wait up.
    bool GaveUp() const { return message_.Stopped(); }

private:
    BusyMessage message_;
};
