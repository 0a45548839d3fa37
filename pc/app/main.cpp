#include "pc/app/App.h"

#include <wx/log.h>

#include <csignal>
#include <cstdlib>

namespace {
// The library's own assertions are not the user's business, and its debug and
// trace messages are dropped.
struct QuietLibrary {
    QuietLibrary() {
        wxSetAssertHandler(nullptr);
        wxLog::SetLogLevel(wxLOG_Info);
    }
} quietLibrary;

// Past a file-size limit (ulimit -f) a write then fails with EFBIG, which
// every writer reports and recovers from, instead of killing the program
// halfway through a file.
struct NoFileSizeSignal {
    NoFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
} noFileSizeSignal;

// GTK's overlay scroll bars show only while the pointer moves over them: a
// page that runs past the window at the least window size then looks whole.
// Classic scroll bars show that there is more; set before GTK starts.
struct ClassicScrollBars {
    ClassicScrollBars() { ::setenv("GTK_OVERLAY_SCROLLING", "0", 0); }
} classicScrollBars;
} // namespace

wxIMPLEMENT_APP(KD700PCSWApp);
