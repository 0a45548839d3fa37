#pragma once

#include <wx/arrstr.h>
#include <wx/dir.h>

#include <functional>

namespace Lua {

// Collects the full paths of the folders a traversal meets; files are passed
// over. The walk ends early once stop answers true (a script's run is over).
class DirTraverser : public wxDirTraverser {
public:
    explicit DirTraverser(wxArrayString& folders, std::function<bool()> stop = {})
        : folders_(&folders), stop_(std::move(stop)) {}

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

private:
    wxArrayString* folders_;
    std::function<bool()> stop_;
};

} // namespace Lua
