#pragma once

#include <wx/string.h>

class Scan;

// Renames a scan from a name typed in its list (Scan::Rename). A name that
// another scan of its project shows is refused as Taken, leaving the scan as
// it was: two scans of one name cannot be told apart in the list nor in the
// questions that name them. An empty name gives the scan its file's name
// back and is never taken.
class ScanRenamer {
public:
    enum class Outcome { Taken, Failed, Renamed };

    Outcome Rename(Scan& scan, const wxString& typed);
    // The typed text trimmed: the name the scan took, or the name that
    // another scan has.
    const wxString& GetName() const { return name_; }

private:
    wxString name_;
};
