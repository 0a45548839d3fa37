#pragma once

#include "pc/wx/BusyMessage.h"

class wxChoice;
class wxCommandEvent;

// Held by a property page while a setting taken from a control re-runs the
// processing. A choice that started it is disabled for that time, so the
// user cannot pick again while the previous pick is still being applied; the
// disabled look is painted before the wait. A re-run that lasts shows its
// steps in a busy message over the control's window.
class BusyScope {
public:
    explicit BusyScope(const wxCommandEvent& event);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    wxChoice* choice_ = nullptr;
    BusyMessage message_;
};
