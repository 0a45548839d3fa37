#pragma once

#include <wx/string.h>

#include <optional>

class Project;
class ProjectContainer;

// Renames a project from a name typed in its list: the information file
// takes the name and the folder follows it. A refused name or a failed write
// leaves the project as it was, in memory and on the disk. Another project's
// name is refused as Taken, so that the user can be told which name is in
// use; two projects of one name could not be told apart in the list.
class ProjectRenamer {
public:
    enum class Outcome { Refused, Taken, Failed, Renamed };

    Outcome Rename(Project& project, const wxString& typed);
    // The typed text trimmed: the name the project took, or the name that
    // another project has.
    const wxString& GetName() const { return name_; }

private:
    wxString name_;
};

// The name a project in container is renamed to from typed in its list: the
// text trimmed, when it is not empty, not the project's name in another case
// and no other project's name in any case.
std::optional<wxString> AcceptedProjectName(const ProjectContainer& container, const Project& project,
                                            const wxString& typed);
