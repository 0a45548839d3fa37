#include "pc/app/SaveWaitMessage.h"

#include "pc/wx/PendingInput.h"

#include <wx/intl.h>

namespace {

const char* const kWaitText =
    wxTRANSLATE("Waiting for another program or window that is writing this scan.\n"
                "Press Esc to stop waiting: nothing is saved, your changes are kept.");

} // namespace

SaveWaitMessage::SaveWaitMessage(wxWindow* parent, const wxString& text)
    : parent_(parent), scope_([this] { return KeepWaiting(); }) {
    if (!text.empty())
        message_.emplace(text, parent_);
}

SaveWaitMessage::~SaveWaitMessage() {
    if (!escape_)
        return;
    escape_->AwaitRelease();
    message_.reset();
    wx::DropPendingInput();
}

bool SaveWaitMessage::KeepWaiting() {
    if (!escape_) {
        escape_.emplace();
        // Without a message of the save's own, a wait of a moment (another
        // window's short save) shows nothing.
        if (message_)
            message_->Step(kWaitText, 0.0);
        else
            message_.emplace(wxGetTranslation(kWaitText), parent_, BusyMessage::Renders::held,
                             BusyMessage::ShortWork());
    }
    wx::DropPendingInput();
    message_->Paint();
    gaveUp_ = escape_->Pressed();
    return !gaveUp_;
}
