#pragma once

#include "base/project/ProjManOpController.h"

#include <wx/arrstr.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LocalProjectContainer;
class Project;
class ProjectContainer;
class Scan;

// What is copied, for the low-disk-space question.
enum class CopyKind { Project, AllProjects, Scan, AllScans };

// After a project was copied into container (found in folder), the project
// whose information name becomes the new name, so that two projects never
// share a name: a copy beside "Wall" is "Wall (1)", a second one "Wall (2)".
// Copies within one container lie in numbered folders beside the source
// (folder, folder1, folder2 ...); the newest of them is the one renamed.
struct CopiedProjectName {
    std::shared_ptr<Project> project; // none when nothing is to be renamed
    wxString name;
};
CopiedProjectName NameCopiedProject(const ProjectContainer& container, const std::shared_ptr<Project>& copy);

// Copies and moves projects between containers and scans between projects
// for one button press, paste or drop. The overwrite questions go to the
// caller's controller, the low-disk-space question to a callback; what the
// user should read is collected, not shown. A move is a copy whose source is
// deleted only once the copy is in place and none of it was declined; a
// source that cannot be deleted stays and is named. Raw scanner files copied
// into an archive are converted there.
class ProjectTransfer {
public:
    // True goes on with a copy that needs more than the target may hold.
    using SpaceCheck =
        std::function<bool(CopyKind kind, std::uint64_t needed, const ProjectContainer& target)>;

    ProjectTransfer(ProjManOpController& answers, SpaceCheck space, bool backup);
    ~ProjectTransfer();
    ProjectTransfer(const ProjectTransfer&) = delete;
    ProjectTransfer& operator=(const ProjectTransfer&) = delete;

    // True when the item was copied, or moved. False for a declined item as
    // for a failure; only a failure adds an error. The target container
    // lists its projects again afterwards, a target project its scans.
    bool CopyProject(const std::shared_ptr<Project>& project, ProjectContainer& target, bool intoArchive);
    bool MoveProject(const std::shared_ptr<Project>& project, ProjectContainer& target, bool intoArchive);
    bool CopyAllProjects(ProjectContainer& source, ProjectContainer& target, bool intoArchive);
    bool CopyScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target,
                  bool intoArchive);
    bool MoveScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target,
                  bool intoArchive);
    bool CopyAllScans(const std::shared_ptr<Project>& source, const std::shared_ptr<Project>& target,
                      bool intoArchive);

    bool WasDeclined(const std::shared_ptr<Project>& project) const;
    bool WasDeclined(const wxString& scanPath) const;
    // The folders of the copied projects and the files of the copied scans,
    // to be selected afterwards; whatever carries the name of a declined item
    // is left out.
    wxArrayString GetCopies() const;
    // The texts for the user, in the order they arose.
    const wxArrayString& GetErrors() const { return errors_; }
    // The sources of moves that could not be deleted.
    const wxArrayString& GetFailedDeletes() const { return failedDeletes_; }
    // A copied project took a new information name.
    bool RenamedProjects() const { return renamed_; }

private:
    class Recorder;

    void AddError(const wxString& text);
    void FinishCopiedProject(ProjectContainer& target, const wxString& folder);

    std::unique_ptr<Recorder> answers_;
    SpaceCheck space_;
    bool backup_;
    bool renamed_ = false;
    wxArrayString copies_;
    wxArrayString errors_;
    wxArrayString failedDeletes_;
};

// The projects and scans a pasted file list names: looked up in the known
// containers, else in the container two levels above the project folder,
// which is kept for this object's life, as pasted items may come from any
// copy of a scanner's folders on the PC. Only reads.
class PasteSources {
public:
    explicit PasteSources(std::vector<ProjectContainer*> known);
    ~PasteSources();
    PasteSources(const PasteSources&) = delete;
    PasteSources& operator=(const PasteSources&) = delete;

    std::shared_ptr<Project> FindProject(const wxString& folder);
    // The scan of that file; its project lists its scans again when needed.
    std::shared_ptr<Scan> FindScan(const wxString& path);
    // Whether the pasted items already lie where they would go: scans (as
    // files) in the target project, projects (as folders) in the target
    // container. A cut pasted there moves nothing.
    bool LieAt(const wxArrayString& paths, bool scans, const std::shared_ptr<Project>& targetProject,
               const ProjectContainer& targetContainer);

private:
    std::vector<ProjectContainer*> known_;
    std::vector<std::unique_ptr<LocalProjectContainer>> found_;
};
