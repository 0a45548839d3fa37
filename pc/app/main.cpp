#include "pc/app/App.h"

#include <wx/log.h>

namespace {
// The library's own assertions are not the user's business, and its debug and
// trace messages are dropped.
struct QuietLibrary {
    QuietLibrary() {
        wxSetAssertHandler(nullptr);
        wxLog::SetLogLevel(wxLOG_Info);
    }
} quietLibrary;
} // namespace

wxIMPLEMENT_APP(KD700PCSWApp);
