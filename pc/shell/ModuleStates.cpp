#include "pc/shell/ModuleStates.h"

#include "common/AppModule.h"

#include <wx/config.h>

namespace {

wxString EnablePath(const wxString& group, const App::Module& entry) {
    return group + "/" + wxString::FromUTF8(entry.GetKey('_')) + "/Enable";
}

} // namespace

bool ReadModuleStates(wxConfigBase& config, const wxString& group, App::Module& entry) {
    bool enabled = false;
    if (!config.Read(EnablePath(group, entry), &enabled))
        return false;
    entry.SetEnabled(enabled);
    return true;
}

bool WriteModuleStates(wxConfigBase& config, const wxString& group, const App::Module& entry) {
    const bool written = config.Write(EnablePath(group, entry), entry.IsEnabled());
    return config.Flush() && written;
}
