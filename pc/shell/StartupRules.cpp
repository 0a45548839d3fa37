/*
 * Turns the command line, the environment and a stored window position into start-up choices.
 * AddProgramOptions declares the options to the parser, and after a successful parse
 * ApplyProgramOptions copies the switches into the shared OptionMap. IsDevMode and IsEmActive read
 * that map, so they miss the switches when asked earlier. RunningMarker signals a running program
 * through a file lock and falls back on CacheFolder for its place.
 */
#include "pc/shell/StartupRules.h"

#include "common/OptionMap.h"
#include "common/UserFiles.h"
#include "pc/shell/UserMessage.h"

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

void AddProgramOptions(wxCmdLineParser& parser) {
    parser.AddOption("in", wxEmptyString, wxEmptyString, wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddSwitch("dev", wxEmptyString, wxEmptyString);
    parser.AddSwitch("noglcheck", wxEmptyString, wxEmptyString);
    parser.AddSwitch("emsensor", wxEmptyString, wxEmptyString);
}

void ApplyProgramOptions(const wxCmdLineParser& parser, wxString& startupFile) {
    wxString file;
    if (parser.Found("in", &file))
        startupFile = file;
    OptionMap::SetFlag("dev_mode", parser.Found("dev"));
    OptionMap::SetFlag("noglcheck", parser.Found("noglcheck"));
    OptionMap::SetFlag("emsensor", parser.Found("emsensor"));
}

bool IsDevMode() { return OptionMap::IsSet("dev_mode"); }

bool IsEmActive(bool storedActive) { return storedActive || OptionMap::IsSet("emsensor") || IsDevMode(); }

std::filesystem::path CacheFolder() {
    const std::filesystem::path folder = XdgFolder("XDG_CACHE_HOME", ".cache") / "TPX";
    std::error_code ignored;
    // The result is true only when the folder was made here, so one that already existed keeps its
    // permissions. Errors are dropped, so the returned path may not exist.
    if (std::filesystem::create_directories(folder, ignored))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    return folder;
}

FramePlacement ChooseFramePlacement(const std::optional<wxRect>& stored, const wxSize& clientArea) {
    FramePlacement placement;
    if (stored) {
        wxRect rect = *stored;
        rect.x = std::max(rect.x, 0);
        rect.y = std::max(rect.y, 0);
        placement.rect = rect;
    } else if (clientArea.x > 800 && clientArea.y > 768) {
        placement.size = wxSize(1024, 768);
    } else {
        // Both limits above are exclusive: a client area of 1366 x 768 comes here, because 768 is
        // not greater than 768.
        placement.rect = wxRect(0, 0, 800, 600);
        placement.maximize = true;
    }
    return placement;
}

wxString MakeWindowTitle(const wxString& displayName, bool writable) {
    const wxString program = App::ProgramCaption();
    if (writable)
        return displayName + " - " + program;
    return displayName + " [" + wxGetTranslation("Read-Only") + "] - " + program;
}

wxString MakeDisplayName(const wxString& scanName, const wxString& path) {
    // Only the last extension goes: "/data/head.v2.ima" gives "head.v2".
    return scanName.empty() ? wxFileName(path).GetName() : scanName;
}

RunningMarker::RunningMarker(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder = runtime != nullptr && std::filesystem::path(runtime).is_absolute()
                                             ? std::filesystem::path(runtime)
                                             : CacheFolder();
    path_ = folder / name;
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock after this process has closed it. O_NOFOLLOW makes the open fail on a symbolic
    // link.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

RunningMarker::~RunningMarker() {
    // Closing releases the lock; the file stays, as a lock file may be
    // opened by another instance at this moment.
    if (fd_ >= 0)
        ::close(fd_);
}
