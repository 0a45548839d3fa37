#pragma once

#include "base/project/ProjectTransfer.h"
#include "pc/transfer/TransferPanel.h"
#include "pc/wx/BusyMessage.h"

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

    void ResetScanAnswers() override;
    void SetTarget(ProjectContainer* container) override {
        targetContainer_ = container;
        targetProject_.reset();
    }
    void SetTargetProject(std::shared_ptr<Project> project) override { targetProject_ = std::move(project); }
    void OnCopying() override;

    // Until EndBusy the busy message with the text stands over the window
    // while files are copied: it comes with the first file, so that a
    // question asked first is not painted over it, and goes while each
    // question is up.
    void ShowBusyWhileCopying(const wxString& text, wxWindow* over);
    void EndBusy();

private:
    int Ask(const wxString& message, bool offerAll);
    wxString TargetProjectName(const wxString& targetFolder) const;

    Question question_;
    wxString busyText_;
    wxWindow* busyOver_ = nullptr;
    std::optional<BusyMessage> busy_;
    std::shared_ptr<Project> targetProject_;
    ProjectContainer* targetContainer_ = nullptr;
    bool cancelled_ = false;
    bool yesAllProjects_ = false;
    bool noneProjects_ = false;
    bool yesAllScans_ = false;
    bool noneScans_ = false;
    bool offerAllForProjects_;
    bool offerAllForScans_;
};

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

// Scans may be cut only when each exists and is no raw scanner file, which is
// only ever copied.
bool CanCutScans(const std::vector<std::shared_ptr<Scan>>& scans);

// Whether a file list from the clipboard can be pasted: into a scan list
// (scanMode) only scan files, into a project list scan files when exactly one
// project is selected there and project folders. Any program can place such
// a list, so only what exists and is understood is accepted.
bool AcceptsPastedPaths(const wxArrayString& paths, bool scanMode, int selectedProjects);
