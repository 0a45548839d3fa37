#include "pc/app/ScriptStopMessage.h"

#include "base/lua/LuaEngine.h"
#include "pc/wx/PendingInput.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <chrono>

namespace {

// How long a stop waits for the Esc key to come up again.
constexpr std::chrono::seconds kReleaseWait(1);

} // namespace

// Between script lines the model is whole, so the views may draw.
ScriptStopMessage::ScriptStopMessage(LuaEngine& engine, wxWindow* parent)
    : engine_(engine), message_(wxGetTranslation(wxString::FromUTF8("Script running — press Esc to stop")),
                                parent, BusyMessage::Renders::allowed) {
    engine_.SetYieldFunction([this] {
        wx::DropPendingInput();
        message_.Paint();
        stopped_ = escape_.Pressed();
        return stopped_;
    });
}

ScriptStopMessage::~ScriptStopMessage() {
    engine_.SetYieldFunction({});
    if (stopped_) {
        const auto end = std::chrono::steady_clock::now() + kReleaseWait;
        while (wxGetKeyState(WXK_ESCAPE) && std::chrono::steady_clock::now() < end)
            wxMilliSleep(10);
    }
    // What came after the hook's last turn, the Esc key's release with it.
    wx::DropPendingInput();
}
