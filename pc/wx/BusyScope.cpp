#include "pc/wx/BusyScope.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/utils.h>

BusyScope::BusyScope(const wxCommandEvent& event) : choice_(wxDynamicCast(event.GetEventObject(), wxChoice)) {
    if (choice_) {
        choice_->Disable();
        wxSafeYield();
    }
    wxBeginBusyCursor();
}

BusyScope::~BusyScope() {
    wxEndBusyCursor();
    if (choice_) {
        choice_->Enable();
        choice_->SetFocus();
    }
}
