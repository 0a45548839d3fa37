#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <filesystem>
#include <optional>

class wxCmdLineParser;

// The start-up decisions of the program that need no window: the command
// line, the EM sensor, where the configuration files are taken from, where
// the main window goes and what its title says.

// The program's own options: "in" (optional file), the switches "dev",
// "noglcheck" and "emsensor".
void AddProgramOptions(wxCmdLineParser& parser);
// For a line the parser accepted: the value of "in" when given goes to
// startupFile; each switch sets or clears its option-map flag ("dev_mode",
// "noglcheck", "emsensor"), so an absent switch removes an earlier flag.
void ApplyProgramOptions(const wxCmdLineParser& parser, wxString& startupFile);

// Developer mode: the option-map flag "dev_mode".
bool IsDevMode();
// The EM channel is offered when stored as active, asked for on the command
// line, or in developer mode.
bool IsEmActive(bool storedActive);

// $XDG_CACHE_HOME/TPX (~/.cache when unset), created owner-only when missing.
std::filesystem::path CacheFolder();

// Where the main window goes at start-up.
struct FramePlacement {
    std::optional<wxRect> rect; // the stored rectangle, moved onto the screen
    std::optional<wxSize> size; // the size when nothing was stored
    bool maximize = false;      // a first start on a small screen
};
// A stored rectangle with its x and y clamped to 0; without one, 1024 x 768
// on a client area wider than 800 and higher than 768, else (0, 0), 800 x 600
// and maximised.
FramePlacement ChooseFramePlacement(const std::optional<wxRect>& stored, const wxSize& clientArea);

// "<name> - <program>" or "<name> [Read-Only] - <program>", translated.
wxString MakeWindowTitle(const wxString& displayName, bool writable);
// The scan's own name, else the file's name without folder and extension.
wxString MakeDisplayName(const wxString& scanName, const wxString& path);

// A file in $XDG_RUNTIME_DIR (else the cache folder) locked for the life of
// this object: a sign to other programs that the program runs. A second
// instance simply does not get the lock and starts all the same.
class RunningMarker {
public:
    explicit RunningMarker(const std::string& name);
    RunningMarker(const RunningMarker&) = delete;
    RunningMarker& operator=(const RunningMarker&) = delete;
    ~RunningMarker();

    bool IsHeld() const { return held_; }
    const std::filesystem::path& GetPath() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool held_ = false;
};
