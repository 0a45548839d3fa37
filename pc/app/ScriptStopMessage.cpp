#include "pc/app/ScriptStopMessage.h"

#include <wx/intl.h>

// Between script lines the model is whole, so the views may draw.
ScriptStopMessage::ScriptStopMessage(wxWindow* parent)
    : message_(wxGetTranslation(wxString::FromUTF8(wxTRANSLATE("Script running — press Esc to stop"))),
               parent, BusyMessage::Renders::allowed, std::chrono::milliseconds(0),
               BusyMessage::Input::dropped) {}
