/*
 * Copies and moves projects and scans between containers, then works out where each copy ended up
 * so that it can be named, converted and reported. The copy operations share one path: ask for
 * space, announce the target to the answers, let the source do the copying, then treat the result.
 * A move is a copy followed by a deletion, so a source goes only once its copy has succeeded.
 * Errors, declined items, copies and failed deletions add up over the calls of one transfer.
 * PasteSources turns file and folder paths back into listed projects and scans.
 */
#include "base/project/ProjectTransfer.h"

#include "base/project/LocalProjectContainer.h"
#include "base/project/Project.h"
#include "base/project/ProjectDeleter.h"
#include "base/project/Scan.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <set>

namespace {
// A plain prefix would take "/x/Projects2/..." for a path below "/x/Projects".
bool LiesBelow(const wxString& path, const wxString& folder) {
    return path.StartsWith(folder + wxFILE_SEP_PATH);
}
} // namespace

// Passes every question on and keeps what was declined, so that a move never
// deletes the only place a declined item exists.
class ProjectTransfer::Recorder : public ProjManOpController {
public:
    explicit Recorder(ProjManOpController& answers) : answers_(answers) {}

    bool IsCancelled() override { return answers_.IsCancelled(); }
    // True lets the existing scan be replaced, so only a refusal is noted, by the source scan's
    // path and not the target's.
    bool OnScanExists(const std::shared_ptr<Scan>& scan, const wxString& targetFolder) override {
        if (answers_.OnScanExists(scan, targetFolder))
            return true;
        declinedScans.Add(scan->GetFullPath());
        return false;
    }
    bool OnProjectExists(const std::shared_ptr<Project>& project, const wxString& targetPath) override {
        if (answers_.OnProjectExists(project, targetPath))
            return true;
        declinedProjects.push_back(project);
        return false;
    }
    void SetTarget(ProjectContainer* container) override { answers_.SetTarget(container); }
    void SetTargetProject(std::shared_ptr<Project> project) override {
        answers_.SetTargetProject(std::move(project));
    }
    void ResetScanAnswers() override { answers_.ResetScanAnswers(); }
    void OnCopying() override { answers_.OnCopying(); }

    wxArrayString declinedScans;
    std::vector<std::shared_ptr<Project>> declinedProjects;

private:
    // Held by reference: the caller's object has to outlive the transfer.
    ProjManOpController& answers_;
};

namespace {

void ConvertRawScans(Project& project) {
    for (int index = 0; index < project.GetScanCount(); ++index)
        if (const auto scan = project.GetScanAt(index); scan && scan->IsRaw())
            scan->ConvertRaw();
}

// Unlike the container's finders this compares with case, and it skips the project by identity, so
// a project is not taken for its own namesake.
bool HasOtherProjectNamed(const ProjectContainer& container, const std::shared_ptr<Project>& project) {
    for (int index = 0; index < static_cast<int>(container.GetCount()); ++index) {
        const auto other = container.GetProjectAt(index);
        if (other && other != project && other->GetName() == project->GetName())
            return true;
    }
    return false;
}

// The file of scan's copy in target, which listed the given files before:
// a new file of its base name (a copy beside itself carries a time stamp, a
// converted one a new extension), else the file it replaced.
wxString CopyOf(const Scan& scan, const Project& target, const std::set<wxString>& listed) {
    const wxString base = scan.GetBaseName();
    for (int index = 0; index < target.GetScanCount(); ++index) {
        const auto copy = target.GetScanAt(index);
        const wxString name = copy->GetBaseName();
        // For a scan S1, a new S1_2024-05-03_142210 is its copy, and so is a new S1 with another
        // extension; S12 is not, as an underscore must follow the base name.
        if (!listed.count(copy->GetFullPath()) && (name == base || name.StartsWith(base + "_")))
            return copy->GetFullPath();
    }
    if (const auto replaced = target.FindScanByBaseName(base))
        return replaced->GetFullPath();
    return wxFileName(target.GetPath(), scan.GetFileName()).GetFullPath();
}

// A failure's text with the reason the copy gave, on lines of its own.
wxString WithReason(const wxString& text, const wxString& reason) {
    return reason.empty() ? text : text + "\n\n" + reason;
}

void RemoveNamed(wxArrayString& paths, const wxString& name) {
    // Backwards, because RemoveAt moves the later entries down; the test comes before the
    // decrement, so an empty list never enters the body.
    for (size_t i = paths.GetCount(); i-- > 0;)
        if (wxFileName(paths[i]).GetFullName().IsSameAs(name, false))
            paths.RemoveAt(i);
}

} // namespace

// Finds the last numbered copy of a project and a free name for it. Say PRJ_Wall and PRJ_Wall1 are
// both named Wall: the first pass sees PRJ_Wall1 and proposes Wall (1); the second picks
// PRJ_Wall1, finds no PRJ_Wall2 and returns PRJ_Wall1 with Wall (1). Were that name taken, it
// would try Wall (2) next. The walk over the folders ends at the first gap in the numbers.
CopiedProjectName NameCopiedProject(const ProjectContainer& container, const std::shared_ptr<Project>& copy) {
    const wxString base = copy->GetInfo().GetProjectname();
    const wxFileName folder(copy->GetPath());
    const wxString baseFolder = folder.GetFullName();
    const wxString parent = folder.GetPath();
    wxString name = base;
    wxString candidateFolder = baseFolder;
    CopiedProjectName result;
    for (int n = 1;;) {
        result.project = container.FindProjectByPath(wxFileName(parent, candidateFolder).GetFullPath());
        if (!result.project)
            result.project = container.FindProjectByName(name);
        candidateFolder = baseFolder + wxString::Format("%d", n);
        if (container.FindProjectByFolderName(candidateFolder)) {
            name = base + wxString::Format(" (%d)", n++);
            continue;
        }
        // The copy's own name counts as taken too: with only PRJ_Wall listed, Wall is found and
        // the result is Wall (1).
        while (container.FindProjectByProjectname(name))
            name = base + wxString::Format(" (%d)", n++);
        result.name = name;
        return result;
    }
}

ProjectTransfer::ProjectTransfer(ProjManOpController& answers, SpaceCheck space, bool backup)
    : answers_(std::make_unique<Recorder>(answers)), space_(std::move(space)), backup_(backup) {}

ProjectTransfer::~ProjectTransfer() = default;

void ProjectTransfer::AddError(const wxString& text) {
    // One missing target is told once, however many items were to go there.
    if (errors_.Index(text) == wxNOT_FOUND)
        errors_.Add(text);
}

bool ProjectTransfer::CopyProject(const std::shared_ptr<Project>& project, ProjectContainer& target,
                                  bool intoArchive) {
    if (!project) {
        AddError(_("No project selected."));
        return false;
    }
    // Without a space check every copy may start; one that answers false ends the copy with no
    // error text added here.
    if (space_ && !space_(CopyKind::Project, project->GetTotalSize(), target))
        return false;
    answers_->SetTarget(&target);
    // Into another container the copy joins a project of the same folder
    // name; within one it becomes a numbered folder beside the source.
    const bool merge = !LiesBelow(project->GetPath(), target.GetProjectsFolder());
    const bool copied =
        project->GetContainer()->CopyProject(project, &target, merge, backup_, answers_.get(), false);
    answers_->ResetScanAnswers();
    // Asked before the result is looked at, so a declined project adds no error, whatever the copy
    // returned.
    if (WasDeclined(project))
        return false;
    if (!copied) {
        AddError(WithReason(_("Failed to copy project!"), project->GetCopyFailure()));
        return false;
    }
    // The source's folder name leads to the project the copy joined or, within one container, to
    // the source itself, from which NameCopiedProject walks on to the numbered copy.
    if (const auto found = target.FindProjectByFolderName(project->GetFolderName())) {
        if (intoArchive)
            ConvertRawScans(*found);
        FinishCopiedProject(target, found->GetPath());
    }
    return true;
}

bool ProjectTransfer::MoveProject(const std::shared_ptr<Project>& project, ProjectContainer& target,
                                  bool intoArchive) {
    // The declined list grows over the whole transfer, so only a change in its size tells that
    // this copy left something out.
    const std::size_t declinedBefore = answers_->declinedScans.size();
    if (!CopyProject(project, target, intoArchive))
        return false;
    // A project whose copy left out a declined scan keeps its source, the
    // only place that scan exists.
    if (answers_->declinedScans.size() != declinedBefore)
        return true;
    ProjectContainer* own = project->GetContainer();
    ProjectDeleter deleter;
    // Looked up anew by path: DeleteProject compares pointers, and a load during the copy may have
    // replaced the object the caller holds.
    if (const auto source = own->FindProjectByPath(project->GetPath()))
        deleter.DeleteProjects({source});
    own->Load(nullptr);
    for (const wxString& path : deleter.GetFailed())
        failedDeletes_.Add(path);
    return true;
}

// Loads first so that the names compared include the new copy. A copy with a unique name is
// recorded as it is; otherwise NameCopiedProject tells which project to rename, which may be
// another than the one in the given folder.
void ProjectTransfer::FinishCopiedProject(ProjectContainer& target, const wxString& folder) {
    target.Load(nullptr);
    const auto project = target.FindProjectByPath(folder);
    if (!project)
        return;
    if (!HasOtherProjectNamed(target, project)) {
        copies_.Add(project->GetPath());
        return;
    }
    const CopiedProjectName named = NameCopiedProject(target, project);
    if (!named.project)
        return;
    if (named.name != project->GetInfo().GetProjectname()) {
        ProjectInfo info = named.project->GetInfo();
        info.SetProjectname(named.name);
        named.project->SetInfo(info);
        // The folder is not renamed, so only the information file changes; a failed save is told,
        // and the copy is recorded all the same.
        if (named.project->SaveInfo(false))
            renamed_ = true;
        else
            AddError(_("Failed to rename project!"));
    }
    copies_.Add(named.project->GetPath());
}

bool ProjectTransfer::CopyAllProjects(ProjectContainer& source, ProjectContainer& target, bool intoArchive) {
    std::uint64_t needed = 0;
    for (const auto& project : source.GetProjects())
        needed += project->GetTotalSize();
    if (space_ && !space_(CopyKind::AllProjects, needed, target))
        return false;
    answers_->SetTarget(&target);
    if (!source.CopyAllProjects(&target, true, backup_, answers_.get(), false)) {
        // The copy stops at the project that failed.
        wxString reason;
        for (const auto& project : source.GetProjects())
            if (reason.empty())
                reason = project->GetCopyFailure();
        AddError(WithReason(_("Failed to copy projects!"), reason));
        return false;
    }
    // A copy: finishing a project may reload the container.
    const auto copied = target.GetProjects();
    for (const auto& project : copied) {
        if (intoArchive)
            ConvertRawScans(*project);
        FinishCopiedProject(target, project->GetPath());
    }
    return true;
}

bool ProjectTransfer::CopyScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target,
                               bool intoArchive) {
    if (!scan) {
        AddError(_("No scan selected."));
        return false;
    }
    if (!target) {
        AddError(_("No target project selected"));
        return false;
    }
    Project* source = scan->GetProject();
    if (!source || (space_ && !space_(CopyKind::Scan, source->GetScanSize(scan), *target->GetContainer())))
        return false;
    answers_->SetTargetProject(target);
    // Noted before the copy, since afterwards the target lists old and new files alike and CopyOf
    // could not tell them apart.
    std::set<wxString> listed;
    for (int index = 0; index < target->GetScanCount(); ++index)
        listed.insert(target->GetScanAt(index)->GetFullPath());
    const bool copied = source->CopyScan(scan, target, backup_, answers_.get(), false);
    // A declined scan is skipped without counting as a failure, so a true result does not yet mean
    // that a copy exists.
    if (WasDeclined(scan->GetFullPath()))
        return false;
    // Comes before CopyOf, because converting may change the file's extension and with it the path
    // to record.
    if (intoArchive)
        ConvertRawScans(*target);
    if (!copied) {
        AddError(WithReason(_("Failed to copy scan!"), source->GetCopyFailure()));
        return false;
    }
    copies_.Add(CopyOf(*scan, *target, listed));
    return true;
}

bool ProjectTransfer::MoveScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target,
                               bool intoArchive) {
    if (!CopyScan(scan, target, intoArchive))
        return false;
    // A declined scan never gets here, because CopyScan answers false for it.
    ProjectDeleter deleter;
    deleter.DeleteScans({scan});
    for (const wxString& path : deleter.GetFailed())
        failedDeletes_.Add(path);
    return true;
}

bool ProjectTransfer::CopyAllScans(const std::shared_ptr<Project>& source,
                                   const std::shared_ptr<Project>& target, bool intoArchive) {
    if (!source) {
        AddError(_("No source project selected"));
        return false;
    }
    if (!target) {
        AddError(_("No target project selected"));
        return false;
    }
    std::uint64_t needed = 0;
    for (int index = 0; index < source->GetScanCount(); ++index)
        needed += source->GetScanSize(source->GetScanAt(index));
    if (space_ && !space_(CopyKind::AllScans, needed, *target->GetContainer()))
        return false;
    answers_->SetTargetProject(target);
    if (!source->CopyAllScans(target, backup_, answers_.get(), false)) {
        AddError(WithReason(_("Failed to copy all scans!"), source->GetCopyFailure()));
        target->LoadScans(nullptr);
        return false;
    }
    if (intoArchive)
        ConvertRawScans(*target);
    for (int index = 0; index < target->GetScanCount(); ++index)
        copies_.Add(target->GetScanAt(index)->GetFullPath());
    return true;
}

PasteSources::PasteSources(std::vector<ProjectContainer*> known) : known_(std::move(known)) {}

PasteSources::~PasteSources() = default;

std::shared_ptr<Project> PasteSources::FindProject(const wxString& folder) {
    for (ProjectContainer* container : known_)
        if (auto project = container->FindProjectByPath(folder))
            return project;
    // Elsewhere on the PC the project folder is expected in the "Projects"
    // folder of a root two levels up.
    wxFileName root = wxFileName::DirName(folder);
    // For /data/Projects/PRJ_Wall the two calls leave /data.
    root.RemoveLastDir();
    root.RemoveLastDir();
    auto container = std::make_unique<LocalProjectContainer>(root.GetPath());
    if (!container->Load(nullptr))
        return nullptr;
    auto project = container->FindProjectByPath(folder);
    // The project refers to its container by a plain pointer, so the container is kept as long as
    // this object, even when it does not list the folder.
    found_.push_back(std::move(container));
    return project;
}

std::shared_ptr<Scan> PasteSources::FindScan(const wxString& path) {
    const wxFileName file(path);
    const auto project = FindProject(file.GetPath());
    if (!project)
        return nullptr;
    auto scan = project->FindScanByBaseName(file.GetName());
    // A file added since the last listing is found after one reload. The base name decides, so the
    // extension may differ from the path's.
    if (!scan && project->LoadScans(nullptr))
        scan = project->FindScanByBaseName(file.GetName());
    return scan;
}

// The first path stands for the whole list. Scans lie at the target when their project has the
// target project's path, projects when they are below the target container's Projects folder.
bool PasteSources::LieAt(const wxArrayString& paths, bool scans,
                         const std::shared_ptr<Project>& targetProject,
                         const ProjectContainer& targetContainer) {
    if (paths.empty())
        return false;
    const auto source = FindProject(scans ? wxFileName(paths[0]).GetPath() : paths[0]);
    if (!source)
        return false;
    if (scans)
        return targetProject && source->GetPath() == targetProject->GetPath();
    return LiesBelow(source->GetPath(), targetContainer.GetProjectsFolder());
}

bool ProjectTransfer::WasDeclined(const std::shared_ptr<Project>& project) const {
    const auto& declined = answers_->declinedProjects;
    return std::find(declined.begin(), declined.end(), project) != declined.end();
}

bool ProjectTransfer::WasDeclined(const wxString& scanPath) const {
    return answers_->declinedScans.Index(scanPath) != wxNOT_FOUND;
}

// The batch copies record what the target lists afterwards, so an existing item that was not to be
// replaced is among the copies until its name is removed here. Only the last path component is
// compared, without case.
wxArrayString ProjectTransfer::GetCopies() const {
    wxArrayString copies = copies_;
    for (const auto& project : answers_->declinedProjects)
        RemoveNamed(copies, project->GetFolderName());
    for (const wxString& path : answers_->declinedScans)
        RemoveNamed(copies, wxFileName(path).GetFullName());
    return copies;
}
