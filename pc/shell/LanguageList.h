#pragma once

#include <wx/intl.h>
#include <wx/string.h>

#include <deque>

class wxConfigBase;

// The user-interface languages whose catalogues are installed, each under the
// name it gives itself, sorted by that name. Start-up fills the process-wide
// list once; the settings dialog offers it and maps between names and
// language ids.
class LanguageList {
public:
    struct Entry {
        wxString displayName;
        // A copy of the library's record; the id is -1 in an empty entry.
        wxLanguageInfo info = EmptyInfo();
    };

    static LanguageList& Instance();

    // Adds the language unless an entry has the same display name already:
    // of two catalogues naming themselves alike the first one stays.
    bool Append(const wxString& displayName, const wxLanguageInfo& info);
    // Orders the entries by display name, character by character by code.
    void Sort();

    bool empty() const { return entries_.empty(); }
    std::deque<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::deque<Entry>::const_iterator end() const { return entries_.end(); }

    // The first entry with exactly this name (case counts), else an empty one.
    Entry FindByName(const wxString& displayName) const;
    // The first entry with this language id, else an empty one.
    Entry FindById(int languageId) const;

    // The language stored under the key as a canonical name ("de_DE") or an
    // English description ("German"); -1 when nothing usable is stored. The
    // caller holds the settings mutex.
    static int ReadStoredLanguage(wxConfigBase& config, const wxString& key);
    // The id of the language whose canonical name or description the text
    // names; wxLANGUAGE_UNKNOWN when none.
    static int LanguageIdFromName(const wxString& text);

private:
    static wxLanguageInfo EmptyInfo();

    std::deque<Entry> entries_;
};
