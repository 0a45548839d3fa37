#pragma once

#include <wx/string.h>

#include <atomic>

// What the check at start-up found; the firmware outranks the software.
enum class UpdateFound { nothing, software, firmware };

// The two quiet checks of a program start: a software feed newer than the
// running build, and a firmware feed newer than the one an earlier start left
// in the update cache. Feeds and release notes found stay in the cache. An
// empty address skips its check without any traffic. Setting stop aborts the
// running transfer and the checks after it.
UpdateFound CheckForUpdates(const wxString& softwareFeed, const wxString& firmwareFeed,
                            const wxString& buildNumber, const std::atomic<bool>& stop);

// A whole base-10 number that fits 32 bits, as versions are compared.
bool ParseVersionNumber(const wxString& text, int& number);
