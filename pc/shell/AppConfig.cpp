#include "pc/shell/AppConfig.h"

#include "common/AppModule.h"
#include "pc/shell/LanguageList.h"
#include "pc/shell/ModuleStates.h"
#include "pc/shell/SettingsStore.h"

#include <wx/fileconf.h>
#include <wx/filehistory.h>

#include <cstdlib>
#include <string_view>

namespace {

// The rectangle's and the colour's parts, in the order they are read and
// written.
constexpr const char* kRectParts[] = {"-x", "-y", "-w", "-h"};
constexpr const char* kColourParts[] = {"-red", "-green", "-blue"};

// Read through a store of its own, which takes the settings lock for each
// access as the user's does; it is never written.
std::unique_ptr<SettingsStore> OpenSystemFile() {
    const std::filesystem::path file = AppConfig::SystemFile();
    return file.empty() ? nullptr : std::make_unique<SettingsStore>(file);
}

} // namespace

std::filesystem::path AppConfig::SystemFile() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::filesystem::path folder(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        // Relative entries are ignored, as the XDG rules ask.
        if (!folder.is_absolute())
            continue;
        std::error_code ignored;
        const std::filesystem::path file = folder / "TPX" / "settings.conf";
        if (std::filesystem::is_regular_file(file, ignored))
            return file;
    }
    return {};
}

AppConfig::AppConfig(wxConfigBase& user, wxConfigBase* system) : user_(user), system_(system) {}

wxConfigBase* AppConfig::Holder(const wxString& key) const {
    if (user_.HasEntry(key))
        return &user_;
    if (system_ != nullptr && system_->HasEntry(key))
        return system_;
    return nullptr;
}

bool AppConfig::Flush() { return user_.Flush(); }

// The user's store is asked first with the caller's value, which a missing
// key leaves as it was: the store knows then what the window holds.
template <typename T> bool AppConfig::ReadValue(const wxString& key, T& value) const {
    return user_.Read(key, &value) || (system_ != nullptr && system_->Read(key, &value));
}

bool AppConfig::ReadConfigBool(const wxString& key, bool& value) const { return ReadValue(key, value); }

bool AppConfig::WriteConfigBool(const wxString& key, bool value) {
    return user_.Write(key, value) && Flush();
}

bool AppConfig::ReadConfigInt(const wxString& key, int& value) const { return ReadValue(key, value); }

bool AppConfig::WriteConfigInt(const wxString& key, int value) { return user_.Write(key, value) && Flush(); }

bool AppConfig::ReadConfigString(const wxString& key, wxString& value) const { return ReadValue(key, value); }

bool AppConfig::WriteConfigString(const wxString& key, const wxString& value) {
    return user_.Write(key, value) && Flush();
}

bool AppConfig::ReadConfigDouble(const wxString& key, double& value) const { return ReadValue(key, value); }

bool AppConfig::WriteConfigDouble(const wxString& key, double value) {
    return user_.Write(key, value) && Flush();
}

bool AppConfig::ReadUnits(int& units) const {
    wxString text;
    if (!ReadConfigString("Units", text))
        return false;
    units = text.IsSameAs("Imperial", false) ? 1 : 0;
    return true;
}

bool AppConfig::WriteUnits(int units) {
    const wxString text = units == 0 ? "Metric" : units == 1 ? "Imperial" : "";
    return WriteConfigString("Units", text);
}

int AppConfig::ReadLanguage() const {
    wxConfigBase* holder = Holder("Language");
    return holder ? LanguageList::ReadStoredLanguage(*holder, "Language") : -1;
}

bool AppConfig::ReadColour(const wxString& name, wxColour& colour) const {
    // The colour held goes with the reads, so that writing it back unchanged
    // stores nothing; a colour not set yet holds none.
    const bool held = colour.IsOk();
    int channels[3] = {held ? colour.Red() : 0, held ? colour.Green() : 0, held ? colour.Blue() : 0};
    for (int i = 0; i < 3; ++i) {
        const wxString key = "Colors/" + name + kColourParts[i];
        if (!ReadValue(key, channels[i]))
            return false;
    }
    colour.Set(static_cast<unsigned char>(channels[0] & 0xff), static_cast<unsigned char>(channels[1] & 0xff),
               static_cast<unsigned char>(channels[2] & 0xff), wxALPHA_OPAQUE);
    return true;
}

bool AppConfig::WriteColour(const wxString& name, const wxColour& colour) {
    const int channels[3] = {colour.Red(), colour.Green(), colour.Blue()};
    for (int i = 0; i < 3; ++i)
        if (!user_.Write("Colors/" + name + kColourParts[i], channels[i]))
            return false;
    return Flush();
}

bool AppConfig::ReadWindowRect(const wxString& key, wxRect& rect) const {
    int values[4] = {rect.x, rect.y, rect.width, rect.height};
    for (int i = 0; i < 4; ++i) {
        const wxString part = key + kRectParts[i];
        if (!ReadValue(part, values[i]))
            return false;
    }
    rect = wxRect(values[0], values[1], values[2], values[3]);
    return true;
}

bool AppConfig::WriteWindowRect(const wxString& key, const wxRect& rect) {
    const int values[4] = {rect.x, rect.y, rect.width, rect.height};
    for (int i = 0; i < 4; ++i) {
        const wxString part = key + kRectParts[i];
        // The user put the window there: a part the file lacks is stored even
        // where it equals the value the read left (a window at the screen's
        // left edge has x 0). Deleting the missing entry first drops what the
        // store held for it.
        if (!user_.HasEntry(part))
            user_.DeleteEntry(part, false);
        if (!user_.Write(part, values[i]))
            return false;
    }
    return Flush();
}

void AppConfig::LoadFileHistory(wxFileHistory& history) const {
    // The history reads its values at the root of whichever store has them;
    // the user's own history wins as a whole.
    if (user_.HasEntry("file1") || system_ == nullptr)
        history.Load(user_);
    else
        history.Load(*system_);
}

namespace {
wxString HistoryKey(std::size_t index) { return wxString::Format("file%zu", index + 1); }
} // namespace

void AppConfig::ReloadFileHistory(wxFileHistory& history) const {
    while (history.GetCount() > 0)
        history.RemoveFileFromHistory(0);
    LoadFileHistory(history);
}

void AppConfig::StoreFileHistory(const wxFileHistory& history) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(history.GetMaxFiles()); ++i) {
        const wxString key = HistoryKey(i);
        if (i < history.GetCount())
            user_.Write(key, history.GetHistoryFile(i));
        else if (user_.HasEntry(key))
            user_.DeleteEntry(key, false);
    }
    Flush();
}

void AppConfig::AddToFileHistory(wxFileHistory& history, const wxString& path) {
    ReloadFileHistory(history);
    history.AddFileToHistory(path);
    StoreFileHistory(history);
}

void AppConfig::RemoveFromFileHistory(wxFileHistory& history, const wxString& path) {
    ReloadFileHistory(history);
    for (std::size_t i = 0; i < history.GetCount(); ++i)
        if (history.GetHistoryFile(i) == path) {
            history.RemoveFileFromHistory(i);
            StoreFileHistory(history);
            return;
        }
}

bool AppConfig::ReadModuleStates(const wxString& group, App::Module& entry) const {
    return ::ReadModuleStates(user_, group, entry) ||
           (system_ != nullptr && ::ReadModuleStates(*system_, group, entry));
}

bool AppConfig::WriteModuleStates(const wxString& group, const App::Module& entry) {
    return ::WriteModuleStates(user_, group, entry);
}

bool AppConfig::LoadRecentList(const wxString& group, wxFileHistory& list) const {
    const wxString prefix = group + "/Recent";
    int count = 0;
    ReadValue(prefix + "Count", count);
    bool complete = true;
    for (int n = count; n >= 1 && complete; --n) {
        const wxString key = prefix + wxString::Format("%d", n);
        wxString entry;
        complete = ReadValue(key, entry);
        if (complete)
            list.AddFileToHistory(entry);
    }
    return complete;
}

bool AppConfig::SaveRecentList(const wxString& group, wxFileHistory& list) {
    const wxString prefix = group + "/Recent";
    const int count = static_cast<int>(list.GetCount());
    bool written = user_.Write(prefix + "Count", count);
    for (int i = 0; i < count && written; ++i)
        written = user_.Write(prefix + wxString::Format("%d", i + 1), list.GetHistoryFile(i));
    return Flush() && written;
}

AppConfig GetConfig() {
    static const std::unique_ptr<SettingsStore> system = OpenSystemFile();
    return AppConfig(SettingsStore::GetInstance().Config(), system ? &system->Config() : nullptr);
}
