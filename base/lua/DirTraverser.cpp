/*
 * Asks the stop callback before adding each folder, so a stopped walk leaves a partial list
 * behind.
 */
#include "base/lua/DirTraverser.h"

namespace Lua {

wxDirTraverseResult DirTraverser::OnFile(const wxString&) { return wxDIR_CONTINUE; }

wxDirTraverseResult DirTraverser::OnDir(const wxString& dirname) {
    if (stop_ && stop_())
        return wxDIR_STOP;
    if (dirname != ".")
        folders_->Add(dirname);
    return wxDIR_CONTINUE;
}

} // namespace Lua
