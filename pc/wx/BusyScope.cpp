/*
 * Disables the choice behind an event, then starts the delayed busy message; destruction undoes
 * the disabling.
 */
#include "pc/wx/BusyScope.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/toplevel.h>

namespace {

wxChoice* DisabledChoice(const wxCommandEvent& event) {
    auto* choice = wxDynamicCast(event.GetEventObject(), wxChoice);
    if (choice)
        choice->Disable();
    return choice;
}

wxWindow* TopWindowOf(const wxCommandEvent& event) {
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    return window ? wxGetTopLevelParent(window) : nullptr;
}

} // namespace

// choice_ is initialised before message_, so the choice is already disabled when the message first
// paints.
BusyScope::BusyScope(const wxCommandEvent& event)
    : choice_(DisabledChoice(event)),
      message_(_("Preparing scan data for rendering. Please wait..."), TopWindowOf(event),
               BusyMessage::Renders::held, BusyMessage::ShortWork()) {}

BusyScope::~BusyScope() {
    // An event from another kind of control left choice_ null.
    if (choice_) {
        choice_->Enable();
        choice_->SetFocus();
    }
}
