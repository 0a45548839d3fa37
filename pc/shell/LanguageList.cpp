#include "pc/shell/LanguageList.h"

#include <wx/config.h>

#include <algorithm>

LanguageList& LanguageList::Instance() {
    static LanguageList list;
    return list;
}

wxLanguageInfo LanguageList::EmptyInfo() {
    wxLanguageInfo info{};
    info.Language = -1;
    info.LayoutDirection = wxLayout_Default;
    return info;
}

bool LanguageList::Append(const wxString& displayName, const wxLanguageInfo& info) {
    if (FindByName(displayName).info.Language != -1)
        return false;
    entries_.push_back(Entry{displayName, info});
    return true;
}

void LanguageList::Sort() {
    // wxString's operator< compares code points, not by the locale's rules.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.displayName < b.displayName; });
}

LanguageList::Entry LanguageList::FindByName(const wxString& displayName) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.displayName == displayName; });
    return found != entries_.end() ? *found : Entry{};
}

LanguageList::Entry LanguageList::FindById(int languageId) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.info.Language == languageId; });
    return found != entries_.end() ? *found : Entry{};
}

int LanguageList::ReadStoredLanguage(wxConfigBase& config, const wxString& key) {
    wxString text;
    if (config.GetEntryType(key) != wxConfigBase::Type_String || !config.Read(key, &text))
        return -1;
    const int id = LanguageIdFromName(text);
    return id == wxLANGUAGE_UNKNOWN ? -1 : id;
}

int LanguageList::LanguageIdFromName(const wxString& text) {
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(text);
    return info != nullptr ? info->Language : wxLANGUAGE_UNKNOWN;
}
