/*
 * Loads PNG images by a path relative to the executable's own folder, not the working directory.
 */
#include "pc/transfer/TransferResources.h"

#include <wx/filename.h>
#include <wx/imagpng.h>
#include <wx/stdpaths.h>

wxImage TransferResourceImage(const wxString& name) {
    const wxString path = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() +
                          wxFileName::GetPathSeparator() + name;
    // LoadFile needs a registered PNG handler; wxImage takes ownership of the one added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!wxFileName::FileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return wxImage();
    return image;
}
