/*
 * Decides what happens when a copy meets existing projects or scans, and holds the checks made
 * around copying, cutting and pasting. The controller puts a clash to the question callback it was
 * given and keeps the all-answers, so later clashes are settled without asking. It also runs the
 * busy display, which OnCopying opens and a question closes. The free functions after it keep no
 * state.
 */
#include "pc/transfer/ProjectOperationController.h"

#include "base/project/LocalProject.h"
#include "base/project/Project.h"
#include "base/project/ProjectContainer.h"
#include "base/project/Scan.h"
#include "pc/wx/OverwriteMsg.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>

TransferPanel::ProjectOperationController::ProjectOperationController(Question question,
                                                                      bool offerAllForProjects,
                                                                      bool offerAllForScans)
    : question_(std::move(question)), offerAllForProjects_(offerAllForProjects),
      offerAllForScans_(offerAllForScans) {}

// Opens the display on the first call after ShowBusyWhileCopying and does nothing while it is
// open. After a question has closed it, the next call opens it again, as the text and window are
// kept.
void TransferPanel::ProjectOperationController::OnCopying() {
    if (busyOver_ && !busy_)
        busy_.emplace(busyText_, busyOver_);
}

void TransferPanel::ProjectOperationController::ShowBusyWhileCopying(const wxString& text, wxWindow* over) {
    busyText_ = text;
    busyOver_ = over;
}

// Forgetting the window as well keeps a later OnCopying from reopening the display.
void TransferPanel::ProjectOperationController::EndBusy() {
    busy_.reset();
    busyOver_ = nullptr;
}

int TransferPanel::ProjectOperationController::Ask(const wxString& message, bool offerAll) {
    busy_.reset();
    return question_(message, offerAll);
}

bool TransferPanel::ProjectOperationController::OnProjectExists(const std::shared_ptr<Project>& project,
                                                                const wxString& targetPath) {
    if (cancelled_ || noneProjects_)
        return false;
    if (yesAllProjects_)
        return true;
    const int answer =
        Ask(wxString::Format(_("The project '%s' already exists in '%s'.\n\nDo you want to overwrite it?"),
                             project->GetName(), targetPath),
            offerAllForProjects_);
    if (answer == wxYES)
        return true;
    if (answer == OverwriteMsg::kYesAll) {
        yesAllProjects_ = true;
        return true;
    }
    // Any answer but the two yes values refuses this project; only no to all also refuses the ones
    // after it.
    if (answer == OverwriteMsg::kNoAll)
        noneProjects_ = true;
    return false;
}

bool TransferPanel::ProjectOperationController::OnScanExists(const std::shared_ptr<Scan>& scan,
                                                             const wxString& targetFolder) {
    if (cancelled_ || noneScans_)
        return false;
    // Yes to all projects covers scans too, yet an earlier no to all scans still wins, as it is
    // tested first.
    if (yesAllProjects_ || yesAllScans_)
        return true;
    const int answer =
        Ask(wxString::Format(_("The scan '%s' already exists in '%s'.\n\nDo you want to overwrite it?"),
                             scan->GetName(), TargetProjectName(targetFolder)),
            offerAllForScans_);
    if (answer == wxYES)
        return true;
    if (answer == OverwriteMsg::kYesAll) {
        yesAllScans_ = true;
        return true;
    }
    if (answer == OverwriteMsg::kNoAll)
        noneScans_ = true;
    return false;
}

wxString TransferPanel::ProjectOperationController::TargetProjectName(const wxString& targetFolder) const {
    if (targetProject_)
        return targetProject_->GetName();
    // Without a known target project the folder is matched, ignoring case, against the container's
    // project paths; if none fits, the question shows the folder itself.
    if (targetContainer_)
        for (int index = 0; index < static_cast<int>(targetContainer_->GetCount()); ++index) {
            const auto project = targetContainer_->GetProjectAt(index);
            if (project && project->GetPath().IsSameAs(targetFolder, false))
                return project->GetName();
        }
    return targetFolder;
}

// Only the scan answers are dropped; a yes to all projects stays and keeps answering for scans.
void TransferPanel::ProjectOperationController::ResetScanAnswers() {
    yesAllScans_ = false;
    noneScans_ = false;
}

// Uses steps of 1024 and one decimal, so 1536 bytes read 1.5 KB; zero reads as not available.
wxString HumanReadableSize(std::uint64_t bytes) {
    return wxFileName::GetHumanReadableSize(wxULongLong(bytes), _("Not available"), 1,
                                            wxSIZE_CONV_TRADITIONAL);
}

std::optional<wxString> LowDiskSpaceQuestion(CopyKind kind, std::uint64_t needed, std::uint64_t available) {
    if (needed <= available)
        return std::nullopt;
    wxString format;
    switch (kind) {
    case CopyKind::Project:
        format = _("The project to be copied seems to require more disk space (%s) than is available on the "
                   "target (%s).\n\nContinue anyway?\n(note: the project on target might be incomplete in "
                   "case of a fail)");
        break;
    case CopyKind::AllProjects:
        format =
            _("The projects to be copied seem to require more disk space (%s) than is available on the "
              "target (%s).\n\nContinue anyway?\n(note: the data on target might be incomplete in case of "
              "a fail)");
        break;
    case CopyKind::Scan:
        format = _("The scan to be copied requires more disk space (%s) than is available (%s).\n\nContinue "
                   "anyway?");
        break;
    case CopyKind::AllScans:
        format = _("The scans to be copied seem to require more disk space (%s) than is available "
                   "(%s).\n\nContinue anyway?\n(note: not all scans will be copied in case of a fail)");
        break;
    }
    return wxString::Format(format, HumanReadableSize(needed), HumanReadableSize(available));
}

wxString CopiedScanName(const wxString& name, const std::optional<wxString>& above,
                        const std::optional<wxString>& below,
                        const std::function<bool(const wxString&)>& taken) {
    // An absent neighbour never equals the name. Only a neighbour of the same name triggers
    // numbering: Wall beside Wall, with Wall (1) taken, becomes Wall (2).
    if (above != name && below != name)
        return name;
    for (int n = 1;; ++n) {
        const wxString candidate = name + wxString::Format(" (%d)", n);
        if (!taken(candidate))
            return candidate;
    }
}

// One raw scan, or one whose Exists is false, refuses the whole selection; an empty list passes.
bool CanCutScans(const std::vector<std::shared_ptr<Scan>>& scans) {
    return std::all_of(scans.begin(), scans.end(),
                       [](const std::shared_ptr<Scan>& scan) { return scan->Exists() && !scan->IsRaw(); });
}

// One unsuitable path refuses the whole paste. Scan files, told by their extension in any letter
// case, need exactly one selected project in both modes; a path without an extension counts only
// outside scan mode and has to open as a valid local project.
bool AcceptsPastedPaths(const wxArrayString& paths, bool scanMode, int selectedProjects) {
    if (scanMode && selectedProjects != 1)
        return false;
    for (const wxString& path : paths) {
        const wxString extension = wxFileName(path).GetExt().Lower();
        if (extension == "zscan" || extension == "zm" || extension == "vkf") {
            if (!wxFileExists(path) || (!scanMode && selectedProjects != 1))
                return false;
        } else if (!extension.empty() || scanMode || !LocalProject(nullptr, path).IsValid()) {
            return false;
        }
    }
    return true;
}
