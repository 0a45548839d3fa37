/*
 * Implements the parts of a project list that rest on the listed projects: case-blind lookups, and
 * batch copies and deletions built from the single-project steps a derived class supplies. Copying
 * to another container resolves that container's root, hands over to the variant that takes a
 * folder and loads the target again after success. Batches stop at the first failure and leave
 * what was done before it in place.
 */
#include "base/project/ProjectContainer.h"

#include "base/project/PathText.h"
#include "base/project/ProjManOpController.h"
#include "base/project/Project.h"

#include <algorithm>
#include <functional>

namespace {
// Linear search in list order, so of several matches the first wins; the key picks which text of a
// project is compared. Null when nothing matches.
std::shared_ptr<Project> FindFirst(const std::vector<std::shared_ptr<Project>>& projects,
                                   const wxString& text, const std::function<wxString(const Project&)>& key) {
    for (const auto& project : projects)
        if (key(*project).IsSameAs(text, false))
            return project;
    return nullptr;
}
} // namespace

ProjectContainer::~ProjectContainer() = default;

wxString ProjectContainer::GetProjectsFolder(const wxString& root) const {
    return FromPath(ToPath(root.empty() ? root_ : root) / "Projects");
}

std::shared_ptr<Project> ProjectContainer::GetProjectAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= projects_.size())
        return nullptr;
    return projects_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Project> ProjectContainer::FindProjectByPath(const wxString& path) const {
    return FindFirst(projects_, path, [](const Project& project) { return project.GetPath(); });
}

std::shared_ptr<Project> ProjectContainer::FindProjectByName(const wxString& name) const {
    return FindFirst(projects_, name, [](const Project& project) { return project.GetName(); });
}

std::shared_ptr<Project> ProjectContainer::FindProjectByFolderName(const wxString& folderName) const {
    return FindFirst(projects_, folderName, [](const Project& project) { return project.GetFolderName(); });
}

std::shared_ptr<Project> ProjectContainer::FindProjectByProjectname(const wxString& projectname) const {
    return FindFirst(projects_, projectname,
                     [](const Project& project) { return project.GetInfo().GetProjectname(); });
}

bool ProjectContainer::CopyProject(const std::shared_ptr<Project>& project, ProjectContainer* target,
                                   bool merge, bool backup, ProjManOpController* controller, bool move) {
    if (!target)
        return false;
    const bool copied = CopyProjectToDir(project, target->GetRoot(), merge, backup, controller, move);
    // The target's list is loaded again only after success; after a failed copy it may lag behind
    // the disk.
    if (copied)
        target->Load(nullptr);
    return copied;
}

bool ProjectContainer::CopyAllProjects(ProjectContainer* target, bool merge, bool backup,
                                       ProjManOpController* controller, bool move) {
    if (!target)
        return false;
    const bool copied = CopyAllProjectsToDir(target->GetRoot(), merge, backup, controller, move);
    if (copied)
        target->Load(nullptr);
    return copied;
}

bool ProjectContainer::CopyAllProjectsToDir(const wxString& targetRoot, bool merge, bool backup,
                                            ProjManOpController* controller, bool move) {
    // A copy of the list: a move may change the projects' own lists.
    const std::vector<std::shared_ptr<Project>> projects = projects_;
    for (const auto& project : projects) {
        if (!CopyProjectToDir(project, targetRoot, merge, backup, controller, move))
            return false;
        // A cancel is looked at after each project, so the current one is dealt with first. The
        // batch still counts as a success, which makes CopyAllProjects load the target again.
        if (controller && controller->IsCancelled())
            return true;
    }
    return true;
}

// Matches the very object, not its name or path: a pointer that is no longer in the list, for
// instance after a reload, gives false.
bool ProjectContainer::DeleteProject(const std::shared_ptr<Project>& project) {
    const auto found = std::find(projects_.begin(), projects_.end(), project);
    return found != projects_.end() && DeleteProjectAt(static_cast<int>(found - projects_.begin()));
}

bool ProjectContainer::DeleteAllProjects() {
    // From the last to the first: with three projects the indexes are 2, 1, 0, so removing an
    // entry does not shift those still to come.
    for (int index = static_cast<int>(projects_.size()) - 1; index >= 0; --index)
        if (!DeleteProjectAt(index))
            return false;
    return true;
}

bool ProjectContainer::DeleteAllScans() {
    for (auto it = projects_.rbegin(); it != projects_.rend(); ++it)
        if (!(*it)->DeleteAllScans())
            return false;
    return true;
}

void ProjectContainer::CheckProjectInfos(ProjectInfoListener*) {}
