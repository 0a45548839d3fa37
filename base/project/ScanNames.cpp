#include "base/project/ScanNames.h"

#include "base/project/PathText.h"
#include "common/Version.h"

#include <wx/app.h>
#include <wx/filename.h>

namespace {
wxString LowerExtension(const wxString& name) { return wxFileName(name).GetExt().Lower(); }
} // namespace

int ScanKindFromName(const wxString& name) {
    const wxString extension = LowerExtension(name);
    if (extension == "zscan" || extension == "zm")
        return 1;
    return extension == "vkf" ? 2 : 0;
}

int ScanTypeFromName(const wxString& name) {
    if (name.length() <= 1)
        return 0;
    switch (static_cast<wxChar>(wxToupper(name[1]))) {
    case 'Q':
        return 1;
    case 'S':
        return 2;
    case 'B':
        return 3;
    default:
        return 0;
    }
}

wxString SanitizeName(const wxString& text) {
    wxString result;
    result.reserve(text.length());
    for (const wxUniChar c : text) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        result += allowed ? c : wxUniChar('_');
    }
    return result;
}

bool IsScanFileName(const wxString& name) { return ScanKindFromName(name) != 0; }

bool IsRawScanFile(const wxString& path) { return LowerExtension(path) == "zm"; }

std::string MakeConvertedByText() {
    // A console program's application object is no wxApp.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    const wxString application = app != nullptr ? app->GetAppName() : wxString("Unknown");
    return "Converted by " + ToUtf8(application) + " V" + GetFullVersionString();
}
