#include "base/project/ScanRenamer.h"

#include "base/project/Project.h"
#include "base/project/Scan.h"

namespace {
bool OtherScanShows(const Project& project, const Scan& scan, const wxString& name) {
    for (int index = 0; index < project.GetScanCount(); ++index)
        if (const auto other = project.GetScanAt(index);
            other && other.get() != &scan && other->GetName().IsSameAs(name, false))
            return true;
    return false;
}
} // namespace

ScanRenamer::Outcome ScanRenamer::Rename(Scan& scan, const wxString& typed) {
    name_ = typed;
    name_.Trim(true).Trim(false);
    if (!name_.empty() && scan.GetProject() && OtherScanShows(*scan.GetProject(), scan, name_))
        return Outcome::Taken;
    return scan.Rename(name_) ? Outcome::Renamed : Outcome::Failed;
}
