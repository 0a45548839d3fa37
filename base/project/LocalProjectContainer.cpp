/*
 * Keeps the list of projects in step with the subfolders of one projects folder, and creates,
 * copies and deletes them on disk. Load builds the list and notes whether each information file
 * could be read; CheckProjectInfos acts on that note, so it belongs after a Load. File system
 * failures come back as false, null or zero rather than as exceptions.
 */
#include "base/project/LocalProjectContainer.h"

#include "base/project/LocalProject.h"
#include "base/project/PathText.h"
#include "base/project/ProjManOpController.h"
#include "base/project/ProjectTraversers.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {
namespace fs = std::filesystem;

bool IsFolder(const wxString& path) {
    std::error_code error;
    return fs::is_directory(ToPath(path), error);
}

// create_directory also returns false for a folder that already exists, hence the second test.
bool MakeFolder(const wxString& path) {
    std::error_code error;
    return fs::create_directory(ToPath(path), error) || IsFolder(path);
}

// False when the folder cannot be opened or the walk hit an error.
bool Walk(const wxString& folder, wxDirTraverser& traverser, int flags) {
    wxDir dir(folder);
    return dir.IsOpened() && dir.Traverse(traverser, wxEmptyString, flags | wxDIR_NO_FOLLOW) != size_t(-1);
}
} // namespace

bool LocalProjectContainer::IsPrepared() const { return IsFolder(GetProjectsFolder()); }

// Numbers on from the highest the traverser finds, padded to five digits: 41 gives "PRJ_00042",
// and an empty folder gives "PRJ_00001".
wxString LocalProjectContainer::NewProjectFolderName() const {
    unsigned long highest = 0;
    wxProjectNoTraverser traverser(highest);
    Walk(GetProjectsFolder(), traverser, wxDIR_DIRS | wxDIR_HIDDEN);
    return wxString::Format("PRJ_%5.5lu", highest + 1);
}

bool LocalProjectContainer::Load(ProjManOpController* controller) {
    infoValid_ = true;
    const wxString projectsFolder = GetProjectsFolder();
    if (!IsFolder(projectsFolder))
        MakeFolder(projectsFolder);
    if (!IsFolder(projectsFolder)) {
        projects_.clear();
        return false;
    }
    std::vector<wxString> folders;
    wxPrjContainerDirTraverser traverser(folders);
    Walk(projectsFolder, traverser, wxDIR_DIRS);

    // The new list is built aside, so a cancelled load leaves projects_ as it was.
    std::vector<std::shared_ptr<Project>> loaded;
    for (const wxString& folder : folders) {
        if (controller && controller->IsCancelled())
            return false;
        // A project already listed under this path is reused, which keeps its scan objects and
        // what they have cached.
        const auto found =
            std::find_if(projects_.begin(), projects_.end(), [&](const std::shared_ptr<Project>& project) {
                return project->GetPath() == folder;
            });
        std::shared_ptr<Project> project =
            found != projects_.end() ? *found : std::make_shared<LocalProject>(this, folder);
        project->LoadScans(controller);
        // The folder may have vanished during the scan, as when a drive is pulled; such a project
        // is dropped and does not count against infoValid_.
        if (!IsFolder(project->GetPath()))
            continue;
        if (!project->IsInfoValid())
            infoValid_ = false;
        loaded.push_back(std::move(project));
    }
    projects_ = std::move(loaded);
    return true;
}

void LocalProjectContainer::CheckProjectInfos(ProjectInfoListener* listener) {
    if (infoValid_ || !listener)
        return;
    bool restored = true;
    for (const auto& project : projects_) {
        if (project->IsInfoValid())
            continue;
        // The call stands before the && so that one failure does not keep later projects from
        // being restored.
        restored = project->RestoreDefaultInfo() && restored;
        if (restored)
            listener->OnProjectInfoError(project->GetFolderName());
    }
    infoValid_ = restored;
}

std::shared_ptr<Project> LocalProjectContainer::CreateProject(const wxString& name) {
    const wxString projectname = name.empty() ? NewProjectFolderName() : name;
    const wxString folder = MakeProjectFolderPath(projectname, GetProjectsFolder());
    std::error_code error;
    // False also when the folder exists already, so a new project never takes over an existing
    // folder.
    if (!fs::create_directory(ToPath(folder), error))
        return nullptr;
    auto project = std::make_shared<LocalProject>(this, folder);
    projects_.push_back(project);
    ProjectInfo info;
    info.SetProjectname(projectname);
    project->SetInfo(info);
    project->SaveInfo(false);
    return project;
}

bool LocalProjectContainer::CopyProjectToDir(const std::shared_ptr<Project>& project,
                                             const wxString& targetRoot, bool merge, bool backup,
                                             ProjManOpController* controller, bool move) {
    if (!project)
        return false;
    const wxString target = GetProjectsFolder(targetRoot);
    // The question arises only when merging into an existing folder; declining counts as success
    // with nothing copied.
    if (controller && merge && IsFolder(FromPath(ToPath(target) / ToPath(project->GetFolderName()))) &&
        !controller->OnProjectExists(project, target))
        return true;
    return project->CopyTo(target, merge, backup, controller, move);
}

bool LocalProjectContainer::DeleteProjectAt(int index) {
    const std::shared_ptr<Project> project = GetProjectAt(index);
    if (!project)
        return false;
    std::vector<wxString> entries;
    wxProjectDeleteTraverser traverser(entries);
    Walk(project->GetPath(), traverser, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    bool deleted = true;
    // wxDir reports a folder before its contents, so going backwards empties each folder before
    // rmdir, which refuses one that still holds entries.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const std::string path = ToPath(*entry).string();
        const bool isFolder = entry->EndsWith(wxFileName::GetPathSeparator());
        // A failed entry does not stop the loop; the rest are still removed, but the project then
        // stays listed.
        deleted = (isFolder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0 && deleted;
    }
    if (!deleted || ::rmdir(ToPath(project->GetPath()).c_str()) != 0)
        return false;
    projects_.erase(projects_.begin() + index);
    return true;
}

std::uint64_t LocalProjectContainer::GetFreeDiskSpace() const {
    struct statvfs volume {};
    if (::statvfs(ToPath(GetProjectsFolder()).c_str(), &volume) != 0)
        return 0;
    // f_bavail counts blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. Widening first keeps the product from overflowing where those fields are
    // 32 bits.
    return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
}
