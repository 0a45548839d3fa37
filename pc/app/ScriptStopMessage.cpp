#include "pc/app/ScriptStopMessage.h"

#include "base/lua/LuaEngine.h"
#include "pc/wx/PendingInput.h"

#include <wx/intl.h>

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
    if (stopped_)
        escape_.AwaitRelease();
    // What came after the hook's last turn, the Esc key's release with it.
    wx::DropPendingInput();
}
