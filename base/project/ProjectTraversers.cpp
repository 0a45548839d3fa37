/*
 * Each callback hands what it finds to a vector or number that belongs to the caller and is held
 * by reference, so it must outlive the walk. The return value steers wxDir::Traverse: wxDIR_IGNORE
 * keeps it out of the folder just reported, wxDIR_CONTINUE lets it go in.
 */
#include "base/project/ProjectTraversers.h"

#include <wx/filename.h>

namespace {
const wxString InfoFileName = "ProjectInfo.jpr";
} // namespace

wxDirTraverseResult wxPrjContainerDirTraverser::OnDir(const wxString& folder) {
    if (wxFileName::FileExists(wxFileName(folder, InfoFileName).GetFullPath()))
        folders_.push_back(folder);
    return wxDIR_IGNORE;
}

wxDirTraverseResult wxProjectNoTraverser::OnDir(const wxString& folder) {
    const wxString name = wxFileName(folder).GetName().Upper();
    wxString digits;
    unsigned long number = 0;
    // The digit test comes before ToULong, which would also take a sign or leading blanks.
    // "prj_0012" gives 12, which replaces 7 but not 12.
    if (name.StartsWith("PRJ_", &digits) && !digits.empty() &&
        digits.find_first_not_of("0123456789") == wxString::npos && digits.ToULong(&number) &&
        number > highest_)
        highest_ = number;
    return wxDIR_CONTINUE;
}

wxDirTraverseResult wxProjectDeleteTraverser::OnFile(const wxString& file) {
    entries_.push_back(file);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult wxProjectDeleteTraverser::OnDir(const wxString& folder) {
    entries_.push_back(folder + wxFileName::GetPathSeparator());
    return wxDIR_CONTINUE;
}

wxDirTraverseResult wxLpPrjDirTraverser::OnFile(const wxString& file) {
    const wxString name = wxFileName(file).GetFullName();
    if (!name.StartsWith("."))
        names_.push_back(name);
    return wxDIR_CONTINUE;
}
