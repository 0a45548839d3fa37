#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <filesystem>
#include <memory>

class SettingsStore;
class wxConfigBase;
class wxFileConfig;
class wxFileHistory;

namespace App {
class Module;
}

// Typed access to the user's preferences. Writes go to the user's store (and
// are flushed at once); reads take the user's value, else the value of the
// machine-wide file, which is never written. The stores take the process-wide
// settings lock for each value; a composite value (colour, rectangle, recent
// list) is applied only when read whole and is flushed once. A missing value
// gives false and leaves the caller's value as it was.
class AppConfig {
public:
    // The machine-wide file: "TPX/settings.conf" in the first folder of
    // $XDG_CONFIG_DIRS (default /etc/xdg) that holds one; empty when none does.
    static std::filesystem::path SystemFile();

    // Over the given stores; the system store may be null.
    AppConfig(wxConfigBase& user, wxConfigBase* system);

    bool ReadConfigBool(const wxString& key, bool& value) const;
    bool WriteConfigBool(const wxString& key, bool value);
    bool ReadConfigInt(const wxString& key, int& value) const;
    bool WriteConfigInt(const wxString& key, int value);
    bool ReadConfigString(const wxString& key, wxString& value) const;
    bool WriteConfigString(const wxString& key, const wxString& value);
    bool ReadConfigDouble(const wxString& key, double& value) const;
    bool WriteConfigDouble(const wxString& key, double value);

    // "Units": 1 for "Imperial" (any case), 0 for any other text.
    bool ReadUnits(int& units) const;
    bool WriteUnits(int units);
    // "Language": the stored language id (LanguageList::ReadStoredLanguage),
    // -1 when none is stored.
    int ReadLanguage() const;
    // "Colors/<name>-red", "-green", "-blue"; applied only when all three are
    // stored, each taken to its low byte, alpha opaque.
    bool ReadColour(const wxString& name, wxColour& colour) const;
    bool WriteColour(const wxString& name, const wxColour& colour);
    // "<key>-x", "-y", "-w", "-h"; applied only when all four are stored.
    bool ReadWindowRect(const wxString& key, wxRect& rect) const;
    bool WriteWindowRect(const wxString& key, const wxRect& rect);
    bool ReadMainFrameRect(wxRect& rect) const { return ReadWindowRect("Positions/MainFrame", rect); }
    bool WriteMainFrameRect(const wxRect& rect) { return WriteWindowRect("Positions/MainFrame", rect); }
    bool ReadMaximized(bool& maximized) const { return ReadConfigBool("Maximized", maximized); }
    bool WriteMaximized(bool maximized) { return WriteConfigBool("Maximized", maximized); }
    bool ReadVisuCommentSash(int& sash) const { return ReadConfigInt("Positions/VisuCommentSash", sash); }
    bool WriteVisuCommentSash(int sash) { return WriteConfigInt("Positions/VisuCommentSash", sash); }

    // The main window's recent files, under the history's own value names at
    // the root of the store ("file1" … "file9", most recent first). Other
    // windows share the list: adding or removing a file first takes the list
    // as the file holds it now, so that every window's files stay in it, and
    // then writes only the entries that changed; an emptied entry is removed,
    // never written empty.
    void LoadFileHistory(wxFileHistory& history) const;
    void AddToFileHistory(wxFileHistory& history, const wxString& path);
    void RemoveFromFileHistory(wxFileHistory& history, const wxString& path);

    // "<group>/<module key>/Enable".
    bool ReadModuleStates(const wxString& group, App::Module& entry) const;
    bool WriteModuleStates(const wxString& group, const App::Module& entry);

    // "<group>/RecentCount" and "<group>/Recent1" (the newest) onwards. A
    // load stops at the first missing entry and then reports false.
    bool LoadRecentList(const wxString& group, wxFileHistory& list) const;
    bool SaveRecentList(const wxString& group, wxFileHistory& list);

    // The user's store, for layouts kept under groups of their own.
    wxConfigBase& UserStore() const { return user_; }

private:
    // The store that holds the key: the user's, else the system's, else null.
    wxConfigBase* Holder(const wxString& key) const;
    template <typename T> bool ReadValue(const wxString& key, T& value) const;
    // The window's history replaced by the list the file holds now.
    void ReloadFileHistory(wxFileHistory& history) const;
    // Writes the entries that differ and removes those past the history's end.
    void StoreFileHistory(const wxFileHistory& history);
    bool Flush();

    wxConfigBase& user_;
    wxConfigBase* system_;
};

// The process's preferences: the user's settings store and the machine-wide
// file, both opened on first use.
AppConfig GetConfig();
