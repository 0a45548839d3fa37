#include "pc/app/ScriptStopMessage.h"

#include "base/lua/LuaEngine.h"

#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <chrono>

namespace {

// How long a stop waits for the Esc key to come up again.
constexpr std::chrono::seconds kReleaseWait(1);

// Drops the Esc key's events while it is installed.
class EscapeDropper : public wxEventFilter {
public:
    EscapeDropper() { wxEvtHandler::AddFilter(this); }
    ~EscapeDropper() override { wxEvtHandler::RemoveFilter(this); }
    EscapeDropper(const EscapeDropper&) = delete;
    EscapeDropper& operator=(const EscapeDropper&) = delete;

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP && type != wxEVT_CHAR && type != wxEVT_CHAR_HOOK)
            return Event_Skip;
        return static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE ? Event_Processed : Event_Skip;
    }
};

} // namespace

// Between script lines the model is whole, so the views may draw.
ScriptStopMessage::ScriptStopMessage(LuaEngine& engine, wxWindow* parent)
    : engine_(engine), message_(wxGetTranslation(wxString::FromUTF8("Script running — press Esc to stop")),
                                parent, BusyMessage::Renders::allowed) {
    engine_.SetYieldFunction([this] {
        message_.Paint();
        stopped_ = escape_.Pressed();
        return stopped_;
    });
}

ScriptStopMessage::~ScriptStopMessage() {
    engine_.SetYieldFunction({});
    if (!stopped_)
        return;
    // The key's events were held back while the script ran; once it is up
    // they are all queued and go now, with the run over.
    const auto end = std::chrono::steady_clock::now() + kReleaseWait;
    while (wxGetKeyState(WXK_ESCAPE) && std::chrono::steady_clock::now() < end)
        wxMilliSleep(10);
    wxMilliSleep(50);
    const EscapeDropper dropper;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}
