/*
 * Compares version numbers from two web feeds with the running build and with the cached firmware
 * feed. Each check uses its own quiet WebUpdater: it first fetches just the version and downloads
 * feed and release notes into the cache when that version calls for it. The stop flag is handed to
 * the updater and also read between the steps.
 */
#include "UpdateCheck.h"

#include "WebUpdater.h"

#include <charconv>
#include <exception>

bool ParseVersionNumber(const wxString& text, int& number) {
    const std::string digits = text.utf8_string();
    if (digits.empty())
        return false;
    // Trailing text fails the end test ("12a") and a number too large fails the error test. The
    // caller may use number only after a true result.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 10);
    return error == std::errc() && end == digits.data() + digits.size();
}

namespace {

bool IsNewer(const wxString& remote, const wxString& local) {
    int remoteNumber = 0;
    int localNumber = 0;
    return ParseVersionNumber(remote, remoteNumber) && ParseVersionNumber(local, localNumber) &&
           remoteNumber > localNumber;
}

bool CheckSoftware(const wxString& feed, const wxString& buildNumber, const std::atomic<bool>& stop) {
    WebUpdater updater(nullptr);
    updater.quiet = true;
    updater.SetStopFlag(&stop);
    wxString version;
    if (!updater.GetLatestVersion(feed, version) || !IsNewer(version, buildNumber) || stop)
        return false;
    updater.ClearCache();
    return updater.DownloadUpdateInfo(feed) && updater.HasUpdate();
}

bool CheckFirmware(const wxString& feed, const std::atomic<bool>& stop) {
    WebUpdater updater(nullptr);
    updater.quiet = true;
    updater.SetStopFlag(&stop);
    wxString cached;
    wxString remote;
    if (updater.LoadCachedAppCast(feed)) {
        cached = updater.GetVersion();
        updater.GetLatestVersion(feed, remote);
    }
    // Without a cached version the check goes on, but only to fill the cache: the last IsNewer
    // then gets an empty text and yields false. With 5 cached and 6 remote, the cache is replaced
    // and the update reported, so the next start compares 6 with 6 and stays silent.
    if ((!cached.empty() && !IsNewer(remote, cached)) || stop)
        return false;
    updater.ClearCache();
    return updater.DownloadUpdateInfo(feed) && updater.HasUpdate() && IsNewer(remote, cached);
}

// A failed check must not keep the other from running.
template <typename Check> bool Guarded(Check check) {
    try {
        return check();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

UpdateFound CheckForUpdates(const wxString& softwareFeed, const wxString& firmwareFeed,
                            const wxString& buildNumber, const std::atomic<bool>& stop) {
    const bool software =
        !softwareFeed.empty() && Guarded([&] { return CheckSoftware(softwareFeed, buildNumber, stop); });
    const bool firmware =
        !firmwareFeed.empty() && !stop && Guarded([&] { return CheckFirmware(firmwareFeed, stop); });
    if (firmware)
        return UpdateFound::firmware;
    return software ? UpdateFound::software : UpdateFound::nothing;
}
