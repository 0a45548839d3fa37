/*
 * Checks a typed name against the container's projects, sets it in memory so that SaveInfo finds
 * it there, and puts the old information back when saving fails.
 */
#include "base/project/ProjectRenamer.h"

#include "base/project/Project.h"
#include "base/project/ProjectContainer.h"

ProjectRenamer::Outcome ProjectRenamer::Rename(Project& project, const wxString& typed) {
    name_ = typed;
    name_.Trim(true).Trim(false);
    const ProjectContainer* container = project.GetContainer();
    // Looked up before AcceptedProjectName, which refuses an occupied name too but cannot tell it
    // from an empty or unchanged one.
    if (const auto other = container ? container->FindProjectByName(name_) : nullptr;
        other && other.get() != &project)
        return Outcome::Taken;
    const auto name = container ? AcceptedProjectName(*container, project, typed) : std::nullopt;
    if (!name)
        return Outcome::Refused;
    const ProjectInfo before = project.GetInfo();
    ProjectInfo info = before;
    info.SetProjectname(*name);
    project.SetInfo(info);
    if (!project.SaveInfo(true)) {
        project.SetInfo(before);
        return Outcome::Failed;
    }
    return Outcome::Renamed;
}

std::optional<wxString> AcceptedProjectName(const ProjectContainer& container, const Project& project,
                                            const wxString& typed) {
    wxString name = typed;
    name.Trim(true).Trim(false);
    // For a project named Wall, typing " wall " gives no name: trimmed, it differs only in case.
    if (name.empty() || name.IsSameAs(project.GetName(), false) || container.FindProjectByName(name))
        return std::nullopt;
    return name;
}
