#pragma once

#include "base/project/ProjManOpController.h"
#include "pc/transfer/TransferPanel.h"

#include <wx/arrstr.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ProjectContainer;

// Answers the project model's questions about existing targets for one button
// press, paste or drop, so that its answers never carry over to the next.
class TransferPanel::ProjectOperationController : public ProjManOpController {
public:
    // Shows the overwrite question and gives the answer of OverwriteMsg.
    using Question = std::function<int(const wxString& message, bool offerAll)>;

    ProjectOperationController(Question question, bool offerAllForProjects, bool offerAllForScans);

    bool IsCancelled() override { return cancelled_; }
    bool OnScanExists(const std::shared_ptr<Scan>& scan, const wxString& targetFolder) override;
    bool OnProjectExists(const std::shared_ptr<Project>& project, const wxString& targetPath) override;

    // The scan answers of one project copy do not reach into the next.
    void ResetScanAnswers();

    void SetTarget(ProjectContainer* container) {
        targetContainer_ = container;
        targetProject_.reset();
    }
    void SetTargetProject(std::shared_ptr<Project> project) { targetProject_ = std::move(project); }

    bool WasSkipped(const std::shared_ptr<Project>& project) const;
    bool WasSkipped(const wxString& scanPath) const;
    const std::vector<std::shared_ptr<Project>>& GetSkippedProjects() const { return skippedProjects_; }
    const wxArrayString& GetSkippedScans() const { return skippedScans_; }

private:
    wxString TargetProjectName(const wxString& targetFolder) const;

    Question question_;
    std::shared_ptr<Project> targetProject_;
    ProjectContainer* targetContainer_ = nullptr;
    wxArrayString skippedScans_;
    std::vector<std::shared_ptr<Project>> skippedProjects_;
    bool cancelled_ = false;
    bool yesAllProjects_ = false;
    bool noneProjects_ = false;
    bool yesAllScans_ = false;
    bool noneScans_ = false;
    bool offerAllForProjects_;
    bool offerAllForScans_;
};

// What is copied, for the low-disk-space question.
enum class CopyKind { Project, AllProjects, Scan, AllScans };

// A byte count in 1024-based units with one decimal.
wxString HumanReadableSize(std::uint64_t bytes);

// The question to ask before a copy that needs more than is free; none when
// it fits.
std::optional<wxString> LowDiskSpaceQuestion(CopyKind kind, std::uint64_t needed, std::uint64_t available);

// The name a copied scan shows: its own, unless the row above or below it in
// the list shows the same name; then the name with " (n)" for the first n no
// scan of the project carries.
wxString CopiedScanName(const wxString& name, const std::optional<wxString>& above,
                        const std::optional<wxString>& below,
                        const std::function<bool(const wxString&)>& taken);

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

// Scans may be cut only when each exists and is no raw scanner file, which is
// only ever copied.
bool CanCutScans(const std::vector<std::shared_ptr<Scan>>& scans);

// Whether a file list from the clipboard can be pasted: into a scan list
// (scanMode) only scan files, into a project list scan files when exactly one
// project is selected there and project folders. Any program can place such
// a list, so only what exists and is understood is accepted.
bool AcceptsPastedPaths(const wxArrayString& paths, bool scanMode, int selectedProjects);
