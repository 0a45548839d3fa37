#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class ProjManOpController;
class Project;

// The projects below one root, in its folder "Projects": the archive on the
// PC or a drive the device writes. Operations report failure by returning
// false or an empty pointer; the controller may be null.
class ProjectContainer {
public:
    // Told the folder name of each project whose information was restored.
    class ProjectInfoListener {
    public:
        virtual void OnProjectInfoError(const wxString& folderName) = 0;
        virtual ~ProjectInfoListener() = default;
    };

    explicit ProjectContainer(const wxString& root) : root_(root) {}
    virtual ~ProjectContainer();
    ProjectContainer(const ProjectContainer&) = delete;
    ProjectContainer& operator=(const ProjectContainer&) = delete;

    virtual std::size_t GetCount() const { return projects_.size(); }
    virtual bool IsPrepared() const = 0;
    virtual wxString NewProjectFolderName() const = 0;
    // The target container loads its projects again afterwards.
    virtual bool CopyProject(const std::shared_ptr<Project>& project, ProjectContainer* target, bool merge,
                             bool backup, ProjManOpController* controller, bool move);
    virtual bool CopyProjectToDir(const std::shared_ptr<Project>& project, const wxString& targetRoot,
                                  bool merge, bool backup, ProjManOpController* controller, bool move) = 0;
    virtual bool CopyAllProjects(ProjectContainer* target, bool merge, bool backup,
                                 ProjManOpController* controller, bool move);
    virtual bool CopyAllProjectsToDir(const wxString& targetRoot, bool merge, bool backup,
                                      ProjManOpController* controller, bool move);
    virtual std::shared_ptr<Project> CreateProject(const wxString& name) = 0;
    virtual bool DeleteProject(const std::shared_ptr<Project>& project);
    virtual bool DeleteProjectAt(int index) = 0;
    virtual bool DeleteAllProjects();
    virtual bool DeleteAllScans();
    virtual bool Load(ProjManOpController* controller) = 0;
    virtual void CheckProjectInfos(ProjectInfoListener* listener);
    virtual std::uint64_t GetFreeDiskSpace() const = 0;

    const wxString& GetRoot() const { return root_; }
    // The projects listed stay until the next load.
    void SetRoot(const wxString& root) { root_ = root; }
    // The given root, or this container's when it is empty, joined with
    // "Projects".
    wxString GetProjectsFolder(const wxString& root = wxString()) const;
    bool AreProjectInfosValid() const { return infoValid_; }
    const std::vector<std::shared_ptr<Project>>& GetProjects() const { return projects_; }
    std::shared_ptr<Project> GetProjectAt(int index) const;
    // The finders compare without case.
    std::shared_ptr<Project> FindProjectByPath(const wxString& path) const;
    std::shared_ptr<Project> FindProjectByName(const wxString& name) const;
    std::shared_ptr<Project> FindProjectByFolderName(const wxString& folderName) const;
    std::shared_ptr<Project> FindProjectByProjectname(const wxString& projectname) const;

protected:
    wxString root_;
    std::vector<std::shared_ptr<Project>> projects_;
    bool infoValid_ = true;
};
