/*
 * Sets up the save's busy message, its delay chosen by whether a text came.
 */
#include "pc/app/SaveWaitMessage.h"

SaveWaitMessage::SaveWaitMessage(wxWindow* parent, const wxString& text)
    : message_(text, parent, BusyMessage::Renders::held,
               text.empty() ? BusyMessage::ShortWork() : std::chrono::milliseconds(0),
               BusyMessage::Input::dropped) {}
