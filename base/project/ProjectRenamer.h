#pragma once

#include <wx/string.h>

#include <optional>

class Project;
class ProjectContainer;

// Renames a project from a name typed in its list: the information file
// takes the name and the folder follows it. A refused name or a failed write
// leaves the project as it was, in memory and on the disk.
class ProjectRenamer {
public:
    enum class Outcome { Refused, Failed, Renamed };

    Outcome Rename(Project& project, const wxString& typed);
    // The name the project took: the typed text trimmed.
    const wxString& GetName() const { return name_; }

private:
    wxString name_;
};

// The name a project in container is renamed to from typed in its list: the
// text trimmed, when it is not empty, not the project's name in another case
// and no other project's name in any case.
std::optional<wxString> AcceptedProjectName(const ProjectContainer& container, const Project& project,
                                            const wxString& typed);
