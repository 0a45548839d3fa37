#pragma once

#include "base/project/ProjectContainer.h"

// The projects below a root on a local or removable disk.
class LocalProjectContainer : public ProjectContainer {
public:
    using ProjectContainer::ProjectContainer;

    bool IsPrepared() const override;
    // "PRJ_" and the next number after the highest in use, five digits at
    // least (PRJ_00001 in an empty container).
    wxString NewProjectFolderName() const override;
    bool CopyProjectToDir(const std::shared_ptr<Project>& project, const wxString& targetRoot, bool merge,
                          bool backup, ProjManOpController* controller, bool move) override;
    std::shared_ptr<Project> CreateProject(const wxString& name) override;
    // A symbolic link inside the project is removed, never what it points
    // to. A partly failed delete keeps the project listed.
    bool DeleteProjectAt(int index) override;
    // Lists the direct subfolders of the Projects folder that hold an
    // information file, creating the Projects folder when missing; a
    // cancelled load keeps the previous list, and a folder gone while its
    // project was read is left out.
    bool Load(ProjManOpController* controller) override;
    void CheckProjectInfos(ProjectInfoListener* listener) override;
    // Bytes available to the user on the volume of the Projects folder.
    std::uint64_t GetFreeDiskSpace() const override;
};
