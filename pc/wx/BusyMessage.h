#pragma once

#include <wx/busyinfo.h>

class wxString;
class wxWindow;

// The busy message shown while long work runs on the GUI thread, drawn with
// its text before the work starts.
class BusyMessage {
public:
    BusyMessage(const wxString& text, wxWindow* parent);
    BusyMessage(const BusyMessage&) = delete;
    BusyMessage& operator=(const BusyMessage&) = delete;

private:
    wxBusyInfo info_;
};
