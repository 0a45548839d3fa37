#pragma once

class wxChoice;
class wxCommandEvent;

// Held by a property page while a setting taken from a control re-runs the
// processing. A choice that started it is disabled for that time, so the
// user cannot pick again while the previous pick is still being applied; its
// pending events run first so that the disabled look shows before the wait.
class BusyScope {
public:
    explicit BusyScope(const wxCommandEvent& event);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    wxChoice* choice_ = nullptr;
};
