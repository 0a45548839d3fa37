#include "pc/transfer/TransferResources.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

wxImage TransferResourceImage(const wxString& name) {
    const wxFileName file(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(), name);
    wxImage image;
    if (!file.FileExists() || !image.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_PNG))
        return wxImage();
    return image;
}
