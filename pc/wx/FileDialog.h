#pragma once

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <map>

class wxWindow;

namespace wx {

// A file chooser that remembers its folder, filter and results between uses.
// Users fill the fields and read the results through the accessors.
class FileDialog {
public:
    wxString message;
    // Extension (without "*.") -> description, in extension order.
    std::map<wxString, wxString> filters;
    // Its folder is the start folder, its name the proposed file name.
    wxFileName fileName;
    long style = 0;
    int filterIndex = 0;

    wxString GetMessage() const { return message; }
    wxString GetDirectory() const { return fileName.GetPath(wxPATH_GET_VOLUME); }
    wxString GetName() const { return fileName.GetName(); }
    // One filter per entry with a non-blank extension, joined by "|"; a first
    // entry with a blank extension still opens the text with "|".
    wxString GetWildcard() const;
    // The first path of the last accepted dialog, or empty.
    wxString GetPath() const { return paths_.empty() ? wxString() : paths_[0]; }
    const wxArrayString& GetPaths() const { return paths_; }

    // Accepted: with multiple selection the bare file names, else the full
    // path, are kept, and the filter index and folder are remembered.
    int ShowModal(wxWindow* parent, const wxPoint& position = wxDefaultPosition);

private:
    wxArrayString paths_;
};

// Opens the file with the desktop's program for it (xdg-open, argument
// vector); true when it was started.
bool OpenWithDefaultProgram(const wxFileName& file);
// Opens the folder that holds the file with the desktop's file manager
// (xdg-open on the folder, argument vector); true when it was started.
bool OpenContainingFolder(const wxFileName& file);
// The open command the file associations give, with the file's path quoted;
// empty when the extension has no file type.
wxString GetOpenCommand(const wxFileName& file);
bool HasOpenCommand(const wxFileName& file);
wxString GetPrintCommand(const wxFileName& file);
// The system's description of the extension, else the fallback.
wxString GetMimeTypeDescription(const wxString& extension, const wxString& fallback);
// "<description> (*.<extension>)"; the system's description wins, and an
// empty one becomes "<extension> files".
wxString GetFileTypeDescription(const wxString& description, const wxString& extension);
// One filter: the description, "|*." and the extension.
wxString MakeWildcard(const wxString& description, const wxString& extension);
// The texts of the two messages; the caller shows or logs them.
wxString ShowNoProgramMessage(const wxString& extension);
wxString ShowUnsupportedVersionMessage(const wxString& program, const wxString& fileType,
                                       const wxString& version, const wxString& highest, bool updateHint);

} // namespace wx
