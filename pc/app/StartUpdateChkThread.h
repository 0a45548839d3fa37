#pragma once

#include <wx/event.h>

#include <atomic>
#include <thread>

// Queued to the application object when the check at start-up found a newer
// desktop program or device firmware; the event carries nothing else.
wxDECLARE_EVENT(EVT_SOFTWARE_UPDATE_AVAILABLE, wxCommandEvent);
wxDECLARE_EVENT(EVT_FIRMWARE_UPDATE_AVAILABLE, wxCommandEvent);

// The update check of a program start on a thread of its own. The program
// stops it before it ends: its transfers abort at their next progress report
// and the thread is joined.
class StartUpdateChkThread {
public:
    static StartUpdateChkThread& GetInstance();

    StartUpdateChkThread() = default;
    StartUpdateChkThread(const StartUpdateChkThread&) = delete;
    StartUpdateChkThread& operator=(const StartUpdateChkThread&) = delete;
    ~StartUpdateChkThread() { Stop(); }

    // Reads the feed addresses and starts the check, whose one event goes to
    // target. False when the thread could not be started.
    bool Run(wxEvtHandler* target);
    void Stop();

    // The stored address, or the one built into the program.
    static wxString SoftwareFeed();
    static wxString FirmwareFeed();

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};
