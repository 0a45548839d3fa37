/*
 * Runs a file chooser whose settings outlive each use, and asks the system's file associations for
 * type descriptions and for open and print commands. The filter text is built entry by entry
 * through MakeWildcard, GetFileTypeDescription and GetMimeTypeDescription, so the system's wording
 * wins over the caller's. The functions that take a file work on its absolute path, and the
 * command lookups answer a missing association with an empty text.
 */
#include "pc/wx/FileDialog.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <memory>

namespace wx {

namespace {

// The full path without expanding "$" or anything else in the file's name:
// dots, "~" and relative parts only.
wxFileName Normalised(const wxFileName& file) {
    // Normalize changes the object in place, hence the copy. A relative name is resolved against
    // the working directory at the time of the call.
    wxFileName copy(file);
    copy.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG |
                   wxPATH_NORM_SHORTCUT);
    return copy;
}

// The manager hands over a new object that the caller must delete, or null for an unknown
// extension, so test the result before use.
std::unique_ptr<wxFileType> TypeOf(const wxString& extension) {
    return std::unique_ptr<wxFileType>(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
}

} // namespace

wxString FileDialog::GetWildcard() const {
    wxString wildcard;
    bool first = true;
    for (const auto& [extension, description] : filters) {
        // Trim also works in place; the temporary copy keeps the map's key unchanged.
        const wxString trimmed = wxString(extension).Trim(true).Trim(false);
        if (!trimmed.empty()) {
            if (!first)
                wildcard += "|";
            wildcard += MakeWildcard(description, trimmed);
        }
        first = false;
    }
    return wildcard;
}

int FileDialog::ShowModal(wxWindow* parent, const wxPoint& position) {
    // Cleared before the dialog opens, so after a cancel GetPath and GetPaths are empty, while the
    // folder and filter index keep their earlier values.
    paths_.clear();
    wxFileDialog dialog(parent, message, GetDirectory(), GetName(), GetWildcard(), style, position);
    dialog.SetFilterIndex(filterIndex);
    const int result = dialog.ShowModal();
    if (result == wxID_OK) {
        if (style & wxFD_MULTIPLE)
            dialog.GetFilenames(paths_);
        else
            paths_.push_back(dialog.GetPath());
        filterIndex = dialog.GetFilterIndex();
        fileName.SetPath(wxFileName(dialog.GetPath()).GetPath(wxPATH_GET_VOLUME));
    }
    return result;
}

bool OpenWithDefaultProgram(const wxFileName& file) {
    return wxLaunchDefaultApplication(Normalised(file).GetFullPath());
}

bool OpenContainingFolder(const wxFileName& file) {
    // Without the absolute path, a bare file name would have an empty folder part.
    return wxLaunchDefaultApplication(Normalised(file).GetPath());
}

wxString GetOpenCommand(const wxFileName& file) {
    const wxFileName full = Normalised(file);
    const auto type = TypeOf(full.GetExt());
    if (!type)
        return {};
    const wxString path = full.GetFullPath();
    wxString command = type->GetOpenCommand(path);
    const wxString quoted = "\"" + path + "\"";
    // Replace quotes each occurrence of the path, so viewer /tmp/a.png becomes viewer
    // "/tmp/a.png". A command that already holds the quoted path is skipped, or it would get a
    // second pair.
    if (!command.Contains("WX_DDE") && !command.Contains(quoted))
        command.Replace(path, quoted);
    return command;
}

bool HasOpenCommand(const wxFileName& file) { return !GetOpenCommand(file).empty(); }

wxString GetPrintCommand(const wxFileName& file) {
    const wxFileName full = Normalised(file);
    const auto type = TypeOf(full.GetExt());
    wxString mimeType;
    wxString command;
    // The order matters: GetMimeType fills mimeType, which the print parameters then need.
    if (!type || !type->GetMimeType(&mimeType) ||
        !type->GetPrintCommand(&command, wxFileType::MessageParameters(full.GetFullPath(), mimeType)))
        return {};
    return command;
}

wxString GetMimeTypeDescription(const wxString& extension, const wxString& fallback) {
    const auto type = TypeOf(extension);
    wxString description;
    if (!type || !type->GetDescription(&description) || description.empty())
        return fallback;
    return description;
}

wxString GetFileTypeDescription(const wxString& description, const wxString& extension) {
    wxString text = GetMimeTypeDescription(extension, description);
    // Reached when neither the system nor the caller has a description: "png" then gives "png
    // files (*.png)".
    if (text.empty())
        text = extension + " " + wxGetTranslation("files");
    return text + " (*." + extension + ")";
}

wxString MakeWildcard(const wxString& description, const wxString& extension) {
    return GetFileTypeDescription(description, extension) + "|*." + extension;
}

wxString ShowNoProgramMessage(const wxString& extension) {
    return wxString::Format(wxGetTranslation("No program is registered to open %s files!"),
                            "." + extension.Lower());
}

wxString ShowUnsupportedVersionMessage(const wxString& program, const wxString& fileType,
                                       const wxString& version, const wxString& highest, bool updateHint) {
    wxString text = wxString::Format(wxGetTranslation("Unsupported %s file"), fileType) + ".\n";
    text += wxGetTranslation("File version") + ": " + version + ", ";
    text += wxGetTranslation("highest supported version") + ": " + highest + ".\n";
    // The program's name is used only in this hint; without it the text ends with a line break.
    if (updateHint)
        text += wxString::Format(wxGetTranslation("Please update your %s application."), program);
    return text;
}

} // namespace wx
