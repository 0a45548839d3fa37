/*
 * Runs the update check on one background thread and reports a find as an event to the target. Run
 * copies the addresses and the build number before the thread starts, and Stop sets the shared
 * flag and joins. The target is held as a bare pointer, so it must live until Stop has returned.
 */
#include "StartUpdateChkThread.h"

#include "common/Version.h"
#include "pc/shell/AppConfig.h"
#include "pc/shell/UpdateCheck.h"

#include <system_error>

wxDEFINE_EVENT(EVT_SOFTWARE_UPDATE_AVAILABLE, wxCommandEvent);
wxDEFINE_EVENT(EVT_FIRMWARE_UPDATE_AVAILABLE, wxCommandEvent);

namespace {

wxString ReadFeed(const char* key, const char* builtIn) {
    wxString address = wxString::FromUTF8(builtIn);
    // The built-in address is already in place and stays unless the configuration replaces it.
    GetConfig().ReadConfigString(key, address);
    return address;
}

} // namespace

StartUpdateChkThread& StartUpdateChkThread::GetInstance() {
    static StartUpdateChkThread instance;
    return instance;
}

wxString StartUpdateChkThread::SoftwareFeed() { return ReadFeed("AppCast/Pravik", KD_SOFTWARE_FEED_URL); }

wxString StartUpdateChkThread::FirmwareFeed() { return ReadFeed("AppCast/KD700", KD_FIRMWARE_FEED_URL); }

bool StartUpdateChkThread::Run(wxEvtHandler* target) {
    // A finished thread stays joinable until Stop joins it, so a second Run before that returns
    // false.
    if (thread_.joinable())
        return false;
    stop_ = false;
    const wxString software = SoftwareFeed();
    const wxString firmware = FirmwareFeed();
    const wxString build = wxString::FromUTF8(GetBuildNumber());
    try {
        thread_ = std::thread([this, target, software, firmware, build] {
            const UpdateFound found = CheckForUpdates(software, firmware, build, stop_);
            // The flag is read again so that a find made during the stop is dropped.
            if (found == UpdateFound::nothing || stop_)
                return;
            wxQueueEvent(target,
                         new wxCommandEvent(found == UpdateFound::firmware ? EVT_FIRMWARE_UPDATE_AVAILABLE
                                                                           : EVT_SOFTWARE_UPDATE_AVAILABLE,
                                            0));
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void StartUpdateChkThread::Stop() {
    // Must precede the join, which would otherwise wait for the whole check.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}
