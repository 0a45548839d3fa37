// The operations of the transfer panel on projects and scans: the copy
// buttons, copies and deletions, and what is refreshed afterwards.

#include "base/project/Project.h"
#include "base/project/ProjectDeleter.h"
#include "base/project/ProjectRenamer.h"
#include "base/project/ProjectTransfer.h"
#include "base/project/Scan.h"
#include "base/project/ScanRenamer.h"
#include "common/DirObserver.h"
#include "pc/shell/UserMessage.h"
#include "pc/transfer/ListSelection.h"
#include "pc/transfer/ProjectInfoEditor.h"
#include "pc/transfer/ProjectListCtrl.h"
#include "pc/transfer/ProjectOperationController.h"
#include "pc/transfer/TransferPanel.h"
#include "pc/transfer/TransferProjectInfo.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/GuiHelpers.h"
#include "pc/wx/OverwriteMsg.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

// Clears the whole selection first, then selects, focuses and scrolls to the row. A row outside
// the list, such as -1 for an empty one, leaves nothing selected.
void SelectOnly(wxListCtrl& list, long row) {
    for (long selected : SelectedRows(list))
        list.SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    if (row < 0 || row >= list.GetItemCount())
        return;
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list.EnsureVisible(row);
}

// Leaves the path comparison to the list's HasPath and gives -1 when no row matches, which
// FinishCopiedScan hands on to GetItem.
long RowOfScan(const ScanListCtrl& list, const wxString& path) {
    for (long row = 0; row < list.GetItemCount(); ++row)
        if (const auto scan = list.GetItem(row); scan && list.HasPath(*scan, path))
            return row;
    return -1;
}

} // namespace

// Frame -----------------------------------------------------------------------

void TransferPanel::ShowError(const wxString& message) {
    App::ShowMessage(message, wxOK | wxICON_ERROR | wxCENTRE, this);
}

// An empty list shows no box, so callers pass their failures without testing them. The '\0' turns
// off wxJoin's escaping, and the paths appear as they are.
void TransferPanel::ShowDeleteFailures(const wxArrayString& paths) {
    if (!paths.empty())
        ShowError(_("Failed to delete:") + "\n\n" + wxJoin(paths, '\n', '\0'));
}

bool TransferPanel::Ask(const wxString& question) {
    return App::ShowMessage(question, wxYES_NO | wxICON_QUESTION | wxCENTRE, this) == wxYES;
}

// The flags say whether a question about overwriting also offers an answer for all items; callers
// set them when more than one item is concerned. The callback holds the panel's pointer, so the
// controller must not outlive the panel.
std::unique_ptr<TransferPanel::ProjectOperationController>
TransferPanel::MakeController(bool offerAllForProjects, bool offerAllForScans) {
    return std::make_unique<ProjectOperationController>(
        [this](const wxString& message, bool offerAll) {
            OverwriteMsg question(this, App::ProgramCaption(), message, offerAll);
            return question.ShowModal();
        },
        offerAllForProjects, offerAllForScans);
}

// The transfer works with the caller's controller and calls back into this panel for the disk
// space question. Callers keep the controller in a local declared before the transfer, so that it
// is destroyed after it; keep that order.
ProjectTransfer TransferPanel::MakeTransfer(ProjectOperationController& controller) {
    return ProjectTransfer(
        controller,
        [this](CopyKind kind, std::uint64_t needed, const ProjectContainer& target) {
            return AcceptDiskSpace(static_cast<int>(kind), needed, target);
        },
        backup_);
}

// Callers run this last, after refilling the target's lists, so the message boxes come up over
// lists that already show the copies. Listeners hear of changed content here only if the transfer
// renamed projects.
void TransferPanel::ShowTransfer(const ProjectTransfer& transfer) {
    for (const wxString& error : transfer.GetErrors())
        ShowError(error);
    ShowDeleteFailures(transfer.GetFailedDeletes());
    if (transfer.RenamedProjects())
        NotifyListeners(&Listener::OnContentChanged);
}

// The freeSpace_ callback, when set, takes the place of the container's own figure. When
// LowDiskSpaceQuestion returns no question the copy is accepted silently; otherwise only a Yes
// accepts it. The kind arrives as an int and is cast back to CopyKind.
bool TransferPanel::AcceptDiskSpace(int kind, std::uint64_t needed, const ProjectContainer& target) {
    const std::uint64_t available = freeSpace_ ? freeSpace_(target) : target.GetFreeDiskSpace();
    const auto question = LowDiskSpaceQuestion(static_cast<CopyKind>(kind), needed, available);
    return !question ||
           wxMessageBox(*question, _("Low disk space"), wxYES_NO | wxICON_QUESTION | wxCENTRE, this) == wxYES;
}

void TransferPanel::ReloadSide(bool archive) {
    if (archive)
        ReloadArchive();
    else
        ReloadDevice();
}

// Takes the path off the cut list; a path that is not on it is no error, so callers need not know
// whether the item was ever cut.
void TransferPanel::EndCut(const wxString& path) {
    if (const int cut = cutPaths_.Index(path); cut != wxNOT_FOUND)
        cutPaths_.RemoveAt(static_cast<size_t>(cut));
}

// Copies --------------------------------------------------------------------

bool TransferPanel::CopyProject(const std::shared_ptr<Project>& project, ProjectContainer* target, bool move,
                                ProjectTransfer& transfer) {
    if (!target)
        return false;
    const bool targetIsArchive = target == &archiveContainer_;
    // Pauses the directory observer until the function returns, so that the panel's own file
    // operations are not taken for changes from outside.
    Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
    const bool done = move ? transfer.MoveProject(project, *target, targetIsArchive)
                           : transfer.CopyProject(project, *target, targetIsArchive);
    // A declined item counts as dealt with and loses its cut mark like a moved one. After a failed
    // move the mark stays, and the item can be pasted again.
    if (move && project && (done || transfer.WasDeclined(project)))
        EndCut(project->GetPath());
    return done;
}

bool TransferPanel::CopyAllProjects(ProjectContainer* source, ProjectContainer* target) {
    const auto targets = target->GetProjects();
    // Whether answers for all are offered depends on what the target already holds, not on the
    // number of projects to be copied: with one project there, only one can be asked about.
    auto controller = MakeController(targets.size() > 1, CountScans(targets) > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    bool copied = false;
    {
        // The observer's pause ends with this block, before the list is refilled.
        Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
        controller->ShowBusyWhileCopying(_("copying all projects..."), this);
        copied = transfer.CopyAllProjects(*source, *target, target == &archiveContainer_);
        controller->EndBusy();
    }
    selectAfterPaths_ = transfer.GetCopies();
    const bool targetIsArchive = target == &archiveContainer_;
    // Refilled whatever the result, so that copies made before a failure show up as well.
    RefillProjectList(target, targetIsArchive ? archiveProjects_ : deviceProjects_,
                      targetIsArchive ? archiveScans_ : deviceScans_, &selectAfterPaths_);
    ShowTransfer(transfer);
    return copied;
}

bool TransferPanel::CopyScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target,
                             bool move, bool targetIsArchive, ProjectTransfer& transfer) {
    Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
    const bool done = move ? transfer.MoveScan(scan, target, targetIsArchive)
                           : transfer.CopyScan(scan, target, targetIsArchive);
    // The same rule as in CopyProject, except that a declined scan is looked up by its full path.
    if (move && scan && (done || transfer.WasDeclined(scan->GetFullPath())))
        EndCut(scan->GetFullPath());
    return done;
}

// Gives one copied scan its final name. The list is refilled first, because the name is worked out
// from the neighbouring rows and these are right only once the copy has its place in the list.
void TransferPanel::FinishCopiedScan(ScanListCtrl* list, const wxString& path,
                                     const std::shared_ptr<Project>& target) {
    const wxArrayString select(1, &path);
    RefillScanList(target, list, &select);
    const long row = RowOfScan(*list, path);
    if (const auto scan = list->GetItem(row)) {
        // A row without an item, above the first or below the last, yields no name instead of an
        // empty one.
        const auto nameAt = [&](long other) -> std::optional<wxString> {
            if (const auto neighbour = list->GetItem(other))
                return neighbour->GetName();
            return std::nullopt;
        };
        const wxString name = scan->GetName();
        // CopiedScanName is given the names above and below and a test for names the project
        // already uses, and returns the name to give the copy. The same name back means that
        // nothing is to be written.
        const wxString copyName =
            CopiedScanName(name, nameAt(row - 1), nameAt(row + 1), [&](const wxString& candidate) {
                return target->FindScanByName(candidate) != nullptr;
            });
        // The order counts: the name is written only after the scan has accepted it, and the row
        // is redrawn only after both have succeeded.
        if (copyName != name && scan->SetDisplayName(copyName) && scan->WriteScanName(copyName)) {
            list->UpdateItem(row);
            SelectOnly(*list, row);
        }
    }
    // Added even when the row was not found, as FinishCopiedScans selects all copies by these
    // paths at the end.
    selectAfterPaths_.Add(path);
}

// Names the copies one by one, then loads the project's scans again and refills the list once
// more. That last refill is needed for the selection: each FinishCopiedScan selects just its own
// scan, while selectAfterPaths_ has gathered them all.
void TransferPanel::FinishCopiedScans(ScanListCtrl* list, const ProjectTransfer& transfer,
                                      const std::shared_ptr<Project>& target) {
    // Cleared before the test for a target, so that no paths of an earlier copy stay behind when
    // there is none.
    selectAfterPaths_.Clear();
    if (!target)
        return;
    for (const wxString& path : transfer.GetCopies())
        FinishCopiedScan(list, path, target);
    target->LoadScans(nullptr);
    RefillScanList(target, list, &selectAfterPaths_);
}

bool TransferPanel::CopyAllScans(const std::shared_ptr<Project>& source,
                                 const std::shared_ptr<Project>& target) {
    auto controller = MakeController(false, source && source->GetScanCount() > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    // Without a target this is false and the device list is passed on below, which does no harm
    // because FinishCopiedScans returns before using the list.
    const bool targetIsArchive = target && target->GetContainer() == &archiveContainer_;
    bool copied = false;
    {
        Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
        controller->ShowBusyWhileCopying(_("copying all scans..."), this);
        copied = transfer.CopyAllScans(source, target, targetIsArchive);
        // Takes the busy message away before the list is refilled and errors are shown.
        controller->EndBusy();
    }
    FinishCopiedScans(targetIsArchive ? archiveScans_ : deviceScans_, transfer, target);
    ShowTransfer(transfer);
    return copied;
}

// The copy buttons ----------------------------------------------------------

wxString TransferPanel::CopyingProjectText() {
    // wxTRANSLATE only marks the literal for the message catalogue; wxGetTranslation looks it up
    // at run time. FromUTF8 is needed in between because the ellipsis is not ASCII and would
    // otherwise be read in the current locale's encoding.
    return wxGetTranslation(wxString::FromUTF8(wxTRANSLATE("Copying project…")));
}

// Copies the selection of one side to the other. CopyProject's results are not gathered; the
// refill and the new selection follow from the transfer's list of copies.
void TransferPanel::CopySelectedProjects(bool toArchive) {
    ProjectListCtrl* sourceList = toArchive ? deviceProjects_ : archiveProjects_;
    ProjectContainer* target = toArchive ? &archiveContainer_ : &deviceContainer_;
    const auto projects = SelectedItems(*sourceList);
    wxBusyCursor cursor;
    auto controller = MakeController(projects.size() > 1, CountScans(projects) > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    controller->ShowBusyWhileCopying(CopyingProjectText(), this);
    for (const auto& project : projects)
        CopyProject(project, target, false, transfer);
    controller->EndBusy();
    selectAfterPaths_ = transfer.GetCopies();
    RefillProjectList(target, toArchive ? archiveProjects_ : deviceProjects_,
                      toArchive ? archiveScans_ : deviceScans_, &selectAfterPaths_);
    ShowTransfer(transfer);
}

void TransferPanel::CopySelectedScans(bool toArchive) {
    wxBusyCursor cursor;
    // Target and scans are both read before the first copy, since the refill in FinishCopiedScans
    // changes the selection on the target side.
    const auto target = FirstSelectedProject(toArchive ? archiveProjects_ : deviceProjects_);
    const auto scans = SelectedItems(toArchive ? *deviceScans_ : *archiveScans_);
    auto controller = MakeController(false, scans.size() > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    for (const auto& scan : scans)
        CopyScan(scan, target, false, toArchive, transfer);
    FinishCopiedScans(toArchive ? archiveScans_ : deviceScans_, transfer, target);
    ShowTransfer(transfer);
}

// Tests the target before asking, so that the user is not made to confirm a copy that cannot
// start. The wait cursor is set only after the answer, to keep it off the question.
void TransferPanel::CopyAllProjectsTo(bool toArchive) {
    ProjectContainer* target = toArchive ? &archiveContainer_ : &deviceContainer_;
    if (!target->IsPrepared()) {
        ShowError(toArchive ? _("Failed to access archive!") : _("Failed to access device!"));
        return;
    }
    if (!Ask(toArchive ? _("Copy all projects from device to the archive?")
                       : _("Copy all projects from the archive to the device?")))
        return;
    wxBusyCursor cursor;
    CopyAllProjects(toArchive ? &deviceContainer_ : &archiveContainer_, target);
}

void TransferPanel::CopyAllScansTo(bool toArchive) {
    if (!(toArchive ? archiveContainer_ : deviceContainer_).IsPrepared()) {
        ShowError(toArchive ? _("Failed to access archive!") : _("Failed to access device!"));
        return;
    }
    if (!Ask(toArchive
                 ? _("Copy all scans from the selected device-project to the selected archive-project?")
                 : _("Copy all scans from the selected archive-project to the selected device-project?")))
        return;
    wxBusyCursor cursor;
    // The selection is read after the question has been answered, and either project is null if
    // its list has nothing selected.
    const auto source = FirstSelectedProject(toArchive ? deviceProjects_ : archiveProjects_);
    const auto target = FirstSelectedProject(toArchive ? archiveProjects_ : deviceProjects_);
    CopyAllScans(source, target);
}

// The button ids are consecutive from kFirstCopyButtonId, and the offset picks the action: the
// first id plus 4 copies the selected scans to the archive. OnUpdateCopyButton has a table in the
// same order, so a new or moved button must be changed in both.
void TransferPanel::OnCopyButton(wxCommandEvent& event) {
    switch (event.GetId() - kFirstCopyButtonId) {
    case 0:
        CopySelectedProjects(true);
        break;
    case 1:
        CopyAllProjectsTo(true);
        break;
    case 2:
        CopyAllProjectsTo(false);
        break;
    case 3:
        CopySelectedProjects(false);
        break;
    case 4:
        CopySelectedScans(true);
        break;
    case 5:
        CopyAllScansTo(true);
        break;
    case 6:
        CopyAllScansTo(false);
        break;
    case 7:
        CopySelectedScans(false);
        break;
    default:
        break;
    }
}

void TransferPanel::OnUpdateCopyButton(wxUpdateUIEvent& event) {
    // Selected items go one way, whole lists the other.
    const struct {
        wxListCtrl* list;
        bool needsSelection;
    } rules[] = {{deviceProjects_, true},  {deviceProjects_, false}, {archiveProjects_, false},
                 {archiveProjects_, true}, {deviceScans_, true},     {deviceScans_, false},
                 {archiveScans_, false},   {archiveScans_, true}};
    // The offset is the index into the table. Offset 1 copies all device projects and needs only a
    // filled list; offset 3 copies selected archive projects and needs a selection there. Other
    // ids leave the event untouched.
    const int index = event.GetId() - kFirstCopyButtonId;
    if (index < 0 || index >= 8)
        return;
    const auto& rule = rules[index];
    event.Enable(rule.needsSelection ? rule.list->GetSelectedItemCount() > 0 : rule.list->GetItemCount() > 0);
}

// Deletions -----------------------------------------------------------------

void TransferPanel::DeleteSelection() {
    // Works on the list that was last active. If that is neither a project list nor a scan list
    // with a selected project beside it, or is null, the user is told that nothing is selected.
    wxBusyCursor cursor;
    if (auto* projects = dynamic_cast<ProjectListCtrl*>(activeList_)) {
        const auto rows = SelectedRows(*projects);
        // The first selected row is noted before the deletion, which clears the selection, so that
        // the item moving up into its place can be selected afterwards.
        const long first = rows.empty() ? -1 : rows.front();
        if (!DeleteProjects(projects, false))
            return;
        const bool archive = projects == archiveProjects_;
        RefillProjectList(archive ? &archiveContainer_ : &deviceContainer_, projects,
                          archive ? archiveScans_ : deviceScans_);
        // Falls back to the last row when the end of the list was deleted: with row 4 of five
        // gone, four are left and row 3 is selected. An empty list gives -1, which SelectOnly
        // takes as no row.
        SelectOnly(*projects, first < projects->GetItemCount() ? first : projects->GetItemCount() - 1);
        return;
    }
    auto* scans = dynamic_cast<ScanListCtrl*>(activeList_);
    ProjectListCtrl* projects = scans == archiveScans_ ? archiveProjects_ : deviceProjects_;
    const auto project = scans ? FirstSelectedProject(projects) : nullptr;
    if (!project) {
        ShowError(_("No item has been selected."));
        return;
    }
    const auto rows = SelectedRows(*scans);
    const long first = rows.empty() ? -1 : rows.front();
    if (!DeleteScans(scans, false))
        return;
    RefillScanList(project, scans);
    // The project rows are refreshed too, after scans of the selected project have gone.
    UpdateItemTexts(projects);
    SelectOnly(*scans, first < scans->GetItemCount() ? first : scans->GetItemCount() - 1);
}

// Compares the open scan's file before and after the deletion instead of looking through the
// deleted items, so a scan that went with its whole project is noticed as well. A file that was
// already missing beforehand causes no notice.
void TransferPanel::RunDelete(const std::function<void()>& remove) {
    const wxFileName open = openScanFile_ ? openScanFile_() : wxFileName();
    const bool openExisted = open.IsOk() && open.FileExists();
    remove();
    if (openExisted && !open.FileExists())
        NotifyListeners(&Listener::OnOpenScanDeleted);
}

// False means that nothing was attempted: no list, no selection or no consent. Failed deletions
// still give true and are reported here, so the caller goes on to refresh. With noConfirm the
// question is not put.
bool TransferPanel::DeleteProjects(ProjectListCtrl* list, bool noConfirm) {
    if (!list)
        return false;
    const auto projects = SelectedItems(*list);
    if (projects.empty())
        return false;
    wxString question;
    if (projects.size() > 1) {
        question = wxString::Format(_("Are you sure to delete the selected %d projects?"),
                                    static_cast<int>(projects.size()));
    } else {
        question =
            wxString::Format(_("Are you sure to delete the selected project (%s)?"), projects[0]->GetName());
    }
    if (!noConfirm && !App::ConfirmDestruction(question, this))
        return false;
    ProjectDeleter deleter;
    // The observer's pause and the busy message last only for the deletion and end before
    // RunDelete looks at the open file again.
    RunDelete([&] {
        Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
        BusyMessage busy(_("deleting project..."), this);
        deleter.DeleteProjects(projects);
    });
    // The deleted project can still be asked for its container, because the projects vector shares
    // ownership of it.
    ProjectContainer* container = projects[0]->GetContainer();
    // The failures are shown only after this refill, over a list that is up to date.
    RefillProjectList(container, list, list == archiveProjects_ ? archiveScans_ : deviceScans_);
    list->DeselectAll();
    ShowDeleteFailures(deleter.GetFailed());
    return true;
}

bool TransferPanel::DeleteScans(ScanListCtrl* list, bool noConfirm) {
    if (!list)
        return false;
    const auto scans = SelectedItems(*list);
    if (scans.empty())
        return false;
    wxString question;
    if (scans.size() > 1) {
        question = wxString::Format(_("Are you sure to delete the selected %d scans?"),
                                    static_cast<int>(scans.size()));
    } else {
        question = wxString::Format(_("Delete the selected scan (%s)?"), scans[0]->GetName());
    }
    // Its changes would stay in the program only.
    const wxFileName open = openScanFile_ ? openScanFile_() : wxFileName();
    // The note is added once at most: only one scan can be open, so the loop stops at the first
    // match. SameAs compares the files the names stand for rather than their spelling.
    for (const auto& scan : scans)
        if (open.IsOk() && open.SameAs(wxFileName(scan->GetFullPath()))) {
            question += "\n\n" + wxString::Format(_("%s is the scan open on the analysis page."),
                                                  wxFileName(scan->GetFullPath()).GetFullName());
            break;
        }
    if (!noConfirm && !App::ConfirmDestruction(question, this))
        return false;
    // Noted for the comparison after the deletion only; it is not dereferenced there.
    Project* project = scans[0]->GetProject();
    ProjectDeleter deleter;
    RunDelete([&] {
        Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
        BusyMessage busy(_("deleting scan..."), this);
        deleter.DeleteScans(scans);
    });
    ProjectListCtrl* projects = list == archiveScans_ ? archiveProjects_ : deviceProjects_;
    // The scan list shows the selected project, so it is refilled only if that is still the
    // project the scans came from.
    if (const auto shown = FirstSelectedProject(projects); shown && shown.get() == project)
        RefillScanList(shown, list);
    list->DeselectAll();
    ShowDeleteFailures(deleter.GetFailed());
    return true;
}

// Information and renaming ----------------------------------------------------

bool TransferPanel::SaveProjectInfo(const std::shared_ptr<Project>& project) {
    // On failure neither the information view nor the refresh timer is touched, and the caller
    // gets false.
    if (!project->SaveInfo(true)) {
        ShowError(_("Failed to rename project!"));
        return false;
    }
    ShowSavedProjectInfo(project);
    return true;
}

void TransferPanel::ShowSavedProjectInfo(const std::shared_ptr<Project>& project) {
    const bool archive = project->GetContainer() == &archiveContainer_;
    (archive ? archiveInfo_ : deviceInfo_)->SetProject(project);
    // The refresh waits 100 ms instead of running here, because OnProjectLabelEdited calls this
    // from within the list's own event. Starting the timer again restarts the wait.
    refreshTimer_.StartOnce(100);
}

void TransferPanel::OnProjectLabelEdited(wxListEvent& event) {
    if (event.IsEditCancelled())
        return;
    auto* list = event.GetId() == kArchiveProjectsId ? archiveProjects_ : deviceProjects_;
    const auto project = FirstSelectedProject(list);
    ProjectRenamer renamer;
    // Only the first column holds the name, and a column of -1 counts as the first. Any other
    // column, or no selected project, is refused without a rename being tried.
    const auto outcome = project && event.GetColumn() <= 0 ? renamer.Rename(*project, event.GetLabel())
                                                           : ProjectRenamer::Outcome::Refused;
    if (outcome == ProjectRenamer::Outcome::Taken)
        ShowError(wxString::Format(_("Another project is already named '%s'."), renamer.GetName()));
    if (outcome == ProjectRenamer::Outcome::Failed)
        ShowError(_("Failed to rename project!"));
    // The veto puts the old text back into the row. Refused has no message of its own, unlike
    // Taken and Failed.
    if (outcome != ProjectRenamer::Outcome::Renamed) {
        event.Veto();
        return;
    }
    ShowSavedProjectInfo(project);
    NotifyListeners(&Listener::OnContentChanged);
    // If the renamer settled on another name than the one typed, the row is set to it and the edit
    // vetoed; without the veto the control would write the typed text over it.
    if (renamer.GetName() != event.GetLabel()) {
        list->SetItemText(event.GetIndex(), renamer.GetName());
        event.Veto();
    }
}

// Stops the edit before it begins when no archive scan is selected or the first one is not
// editable.
void TransferPanel::OnScanLabelEditing(wxListEvent& event) {
    const auto scan = SelectedItems(*archiveScans_);
    if (scan.empty() || !scan.front()->IsEditable())
        event.Veto();
}

void TransferPanel::OnScanLabelEdited(wxListEvent& event) {
    if (event.IsEditCancelled())
        return;
    ClearArchiveToolTip();
    const auto scans = SelectedItems(*archiveScans_);
    if (event.GetColumn() <= 0 && !scans.empty()) {
        ScanRenamer renamer;
        const wxString& name = renamer.GetName();
        switch (renamer.Rename(*scans.front(), event.GetLabel())) {
        case ScanRenamer::Outcome::Renamed:
            // As with projects, the veto keeps the typed text from replacing the name set here,
            // and an empty name is always handled this way.
            if (name.empty() || name != event.GetLabel()) {
                archiveScans_->SetItemText(event.GetIndex(), name);
                event.Veto();
            }
            archiveScans_->UpdateItem(event.GetIndex());
            NotifyListeners(&Listener::OnContentChanged);
            break;
        case ScanRenamer::Outcome::Taken:
            ShowError(wxString::Format(_("Another scan of this project is already named '%s'."), name));
            event.Veto();
            break;
        case ScanRenamer::Outcome::Failed:
            ShowError(_("Failed to rename scan!"));
            event.Veto();
            break;
        }
    }
    NotifyListeners(&Listener::OnScanRenamed);
}

bool TransferPanel::EditProjectInfo(wxWindow* parent, const std::shared_ptr<Project>& project) {
    if (!project)
        return false;
    // The editor works on a bare pointer; the caller's shared pointer keeps the project alive
    // until the modal dialog closes. Only OK gives true, and saving is left to the caller.
    ProjectInfoEditor editor(project.get(), parent);
    return editor.ShowModal() == wxID_OK;
}

// The project is created before its dialog opens, as the editor needs one to work on. Cancelling
// therefore has to delete it again, and the caller gets null just as when the creation fails.
std::shared_ptr<Project> TransferPanel::CreateNewProject(wxWindow* parent, ProjectContainer* container) {
    const auto project = container->CreateProject(container->NewProjectFolderName());
    if (!project)
        return nullptr;
    if (EditProjectInfo(parent, project)) {
        project->SaveInfo(true);
        return project;
    }
    Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
    container->DeleteProject(project);
    return nullptr;
}

// Menus -----------------------------------------------------------------------

void TransferPanel::OnProjectActivated(wxListEvent& event) {
    auto* list = event.GetId() == kArchiveProjectsId ? archiveProjects_ : deviceProjects_;
    const auto project = FirstSelectedProject(list);
    // Nothing is saved if the dialog is cancelled or no project is selected, since EditProjectInfo
    // returns false for both.
    if (EditProjectInfo(this, project))
        SaveProjectInfo(project);
}

void TransferPanel::OnListContextMenu(wxContextMenuEvent& event) {
    auto* list = dynamic_cast<ListCtrl*>(event.GetEventObject());
    if (!list)
        return;
    // Set before the menu opens, because the menu's update and command handlers go by activeList_
    // and not by the event's window.
    activeList_ = list;
    // The comment's tip would cover the menu's first items.
    ClearArchiveToolTip();
    // PopupMenu does not take ownership and returns once the menu is closed, so the menu can be
    // freed at the end of this function.
    const std::unique_ptr<wxMenu> menu(dynamic_cast<ProjectListCtrl*>(list) ? CreateProjectPopupMenu()
                                                                            : CreateScanPopupMenu());
    PopupMenu(menu.get());
}

void TransferPanel::DeleteAll() {
    wxBusyCursor cursor;
    const bool archive = IsArchiveSide(activeList_);
    ProjectListCtrl* projects = archive ? archiveProjects_ : deviceProjects_;
    ScanListCtrl* scans = archive ? archiveScans_ : deviceScans_;
    // Pauses the observer for the rest of the function, the question and the refill included.
    Filesystem::DirObserver::ScopedSuspend suspend(dirObserver_);
    // The active list decides what goes: on a scan list the scans of the selected project, on a
    // project list all projects of that side.
    if (activeList_ == scans) {
        const auto project = FirstSelectedProject(projects);
        if (!project ||
            !App::ConfirmDestruction(
                wxString::Format(_("Are you sure to delete all scans of the selected project (%s)?"),
                                 project->GetName()),
                this))
            return;
        bool deleted = false;
        {
            // The inner block takes the busy message down before the list is refilled.
            BusyMessage busy(_("deleting all scans..."), this);
            deleted = project->DeleteAllScans();
        }
        if (deleted)
            RefillScanList(project, scans);
    } else if (activeList_ == projects) {
        if (!App::ConfirmDestruction(wxString::Format(_("Are you sure to delete all projects %s?"),
                                                      archive ? _("in the archive") : _("on the device")),
                                     this))
            return;
        ProjectContainer& container = archive ? archiveContainer_ : deviceContainer_;
        bool deleted = false;
        {
            BusyMessage busy(_("deleting all projects..."), this);
            deleted = container.DeleteAllProjects();
        }
        if (deleted) {
            projects->ClearItems();
            RefillProjectList(&container, projects, scans);
        }
    }
}

// Does nothing for the scan lists. The side is reloaded first, and the project infos are checked
// only if its container is ready after that.
void TransferPanel::RefreshActiveSide() {
    if (activeList_ != archiveProjects_ && activeList_ != deviceProjects_)
        return;
    const bool archive = activeList_ == archiveProjects_;
    ReloadSide(archive);
    ProjectContainer& container = archive ? archiveContainer_ : deviceContainer_;
    if (container.IsPrepared())
        container.CheckProjectInfos(&projectInfoListener_);
}

void TransferPanel::OnMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
    case wxID_OPEN:
        if (activeList_ == archiveScans_)
            OpenSelectedScan();
        break;
    case kEditCommentId:
        EditComment();
        break;
    case wxID_CUT: {
        wxBusyCursor cursor;
        Cut();
        break;
    }
    case wxID_COPY: {
        wxBusyCursor cursor;
        CopyToClipboard();
        break;
    }
    case wxID_PASTE: {
        wxBusyCursor cursor;
        Paste();
        break;
    }
    case wxID_DELETE:
        DeleteSelection();
        break;
    // Both ids share one handler, because DeleteAll tells scans from projects by the active list.
    case kDeleteAllScansId:
    case kDeleteAllProjectsId:
        DeleteAll();
        break;
    case wxID_NEW: {
        const bool archive = IsArchiveSide(activeList_);
        ProjectListCtrl* list = archive ? archiveProjects_ : deviceProjects_;
        // Null after a cancelled dialog or a failed creation; the list is then left alone.
        // Otherwise it is refilled with the new project selected by its path.
        if (const auto project = CreateNewProject(this, archive ? &archiveContainer_ : &deviceContainer_)) {
            const wxArrayString select(1, &project->GetPath());
            RefillProjectList(project->GetContainer(), list, archive ? archiveScans_ : deviceScans_, &select);
        }
        break;
    }
    case kEditInfoId: {
        const auto project =
            FirstSelectedProject(IsArchiveSide(activeList_) ? archiveProjects_ : deviceProjects_);
        if (EditProjectInfo(this, project))
            SaveProjectInfo(project);
        break;
    }
    case kRefreshId:
        RefreshActiveSide();
        break;
    default:
        break;
    }
}

void TransferPanel::OnUpdateMenu(wxUpdateUIEvent& event) {
    const int selected = activeList_ ? activeList_->GetSelectedItemCount() : 0;
    // Gives the scan only if the archive scan list is active with exactly one row selected, and
    // null otherwise, so opening and comment editing are disabled for several scans and on the
    // device.
    const auto firstScan = [&] {
        const auto scans = SelectedItems(*archiveScans_);
        return activeList_ == archiveScans_ && selected == 1 && !scans.empty() ? scans.front() : nullptr;
    };
    switch (event.GetId()) {
    case wxID_OPEN: {
        const auto scan = firstScan();
        // These are the kinds OpenSelectedScan can open; a new kind has to be added in both
        // places.
        event.Enable(scan && (scan->GetKind() == 1 || scan->GetKind() == 2));
        break;
    }
    case kEditCommentId: {
        const auto scan = firstScan();
        event.Enable(editComment_ && scan && scan->IsEditable());
        break;
    }
    case wxID_CUT:
        event.Enable(CanCut());
        break;
    case wxID_COPY:
        event.Enable(CanCopy());
        break;
    case wxID_PASTE:
        event.Enable(CanPaste());
        break;
    case wxID_DELETE:
        event.Enable(selected > 0);
        break;
    case kDeleteAllScansId:
    case kDeleteAllProjectsId:
        event.Enable(activeList_ && activeList_->GetItemCount() > 0);
        break;
    case kEditInfoId:
        // Disabled while a label is being edited in place. The list pointer needs no test here, as
        // a count of 1 can only come from a list that is set.
        event.Enable(selected == 1 && !activeList_->GetEditControl());
        break;
    // Allowed with no row or one row selected, but not with several.
    default: // new and refresh
        event.Enable(activeList_ && selected < 2);
        break;
    }
}
