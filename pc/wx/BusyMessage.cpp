#include "pc/wx/BusyMessage.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

namespace {
// Under GTK the message window is mapped and drawn from the event loop: a
// few turns of it, 10 ms apart, let the server map it and the text be drawn.
// Only drawing and sizing are handled then; input waits for the work's end.
constexpr int kPaintTurns = 5;
constexpr unsigned long kTurnMilliseconds = 10;
} // namespace

BusyMessage::BusyMessage(const wxString& text, wxWindow* parent) : info_(text, parent) {
    wxEventLoopBase* const loop = wxEventLoopBase::GetActive();
    if (!loop)
        return;
    for (int turn = 0; turn < kPaintTurns; ++turn) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        wxMilliSleep(kTurnMilliseconds);
    }
    loop->YieldFor(wxEVT_CATEGORY_UI);
}
