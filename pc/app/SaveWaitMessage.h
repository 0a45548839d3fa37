#pragma once

#include "base/zscan/ScanFileLock.h"
#include "pc/app/EscapeWatch.h"
#include "pc/wx/BusyMessage.h"

#include <optional>

class wxWindow;

// Held while the open scan's settings are written. While another program or
// window holds the scan, a message says what the save waits for, the user's
// keys and clicks are dropped as during a script run (the window cannot
// answer them), and Esc gives the wait up: nothing is written and the changes
// stay in the program.
class SaveWaitMessage {
public:
    // With a text the message shows it for the whole save, the wait below
    // it; without one a message comes up only when the save waits.
    explicit SaveWaitMessage(wxWindow* parent, const wxString& text = wxString());
    // After a wait the Esc that ended it and what was typed or clicked
    // meanwhile are dropped, so that they reach neither a box that follows
    // nor the window.
    ~SaveWaitMessage();
    SaveWaitMessage(const SaveWaitMessage&) = delete;
    SaveWaitMessage& operator=(const SaveWaitMessage&) = delete;

    // Whether the user gave the wait up.
    bool GaveUp() const { return gaveUp_; }

private:
    bool KeepWaiting();

    wxWindow* parent_;
    std::optional<BusyMessage> message_;
    std::optional<EscapeWatch> escape_;
    bool gaveUp_ = false;
    HDF::ScanFileLock::WaitScope scope_;
};
