#pragma once

#include <wx/arrstr.h>
#include <wx/dir.h>

namespace Lua {

// Collects the full paths of the folders a traversal meets; files are passed
// over.
class DirTraverser : public wxDirTraverser {
public:
    explicit DirTraverser(wxArrayString& folders) : folders_(&folders) {}

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

private:
    wxArrayString* folders_;
};

} // namespace Lua
