#pragma once

#include <wx/intl.h>
#include <wx/string.h>

#include <deque>

class wxConfigBase;

// The user-interface languages whose catalogues are installed, each under the
// name it gives itself, sorted by that name. Start-up fills the process-wide
// list once; the settings dialog offers it and maps between names and
// language ids.
// The catalogue key whose translation is the language's own name.
extern const char* const LanguageNameKey;

class LanguageList {
public:
    struct Entry {
        wxString displayName;
        // A copy of the library's record; the id is -1 in an empty entry.
        wxLanguageInfo info = EmptyInfo();
    };

    static LanguageList& Instance();

    // Probes every language the library knows for the catalogue
    // "<folder>/<canonical name>/<catalogue>.mo" and appends one entry per
    // catalogue that loads, named by the catalogue's translation of
    // LanguageNameKey (the English description when it has none); then
    // sorts. Changes the process's locale while it runs.
    void Build(const wxString& catalogueName, const wxString& localeFolder);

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
    // English description ("German"), else as a whole-number id of earlier
    // program versions; -1 when nothing usable is stored.
    static int ReadStoredLanguage(wxConfigBase& config, const wxString& key);
    // The id of the language whose canonical name or description the text
    // names; wxLANGUAGE_UNKNOWN when none.
    static int LanguageIdFromName(const wxString& text);
    // Earlier program versions stored ids of an older numbering (see
    // FromLegacyLanguageId) that had shifted against the one before it; this
    // moves such an id into that older numbering.
    static int MigrateLegacyLanguageId(int languageId);
    // The library's id of a language numbered as in the 2.9 series of the
    // library (58 English, 59 English (UK), 112 Japanese); -1 for a number
    // that names no language there.
    static int FromLegacyLanguageId(int legacyId);
    // The other way round; a regional variant the old numbering lacks counts
    // as its language ("ja_JP" as "ja"). -1 when neither is numbered there.
    static int ToLegacyLanguageId(int languageId);

private:
    static wxLanguageInfo EmptyInfo();

    std::deque<Entry> entries_;
};
