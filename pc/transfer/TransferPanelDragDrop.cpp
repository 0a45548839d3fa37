// Dragging projects and scans between the transfer panel's lists.

#include "base/project/Project.h"
#include "base/project/ProjectTransfer.h"
#include "base/project/Scan.h"
#include "pc/transfer/FileDropTarget.h"
#include "pc/transfer/ListSelection.h"
#include "pc/transfer/ProjectListCtrl.h"
#include "pc/transfer/ProjectOperationController.h"
#include "pc/transfer/TransferRules.h"

#include <wx/utils.h>

// Carries a drag between the panel's lists from its start to the refreshed lists. OnBeginDrag
// records the source list and then blocks in DoDragDrop; meanwhile the drop target asks
// AnswerDragOver as the mouse moves and calls Drop at the end. The answer travels in answer_,
// because OnDropFiles is given no drag result. The dropped file names are ignored: Drop takes the
// source list's selection, so it needs dragSourceList_ to be set. The drop refreshes the target
// side, and FinishDrag then refreshes the source side and forgets the drag.
wxDragResult TransferPanel::FileDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) {
    answer_ = panel_.AnswerDragOver(list_, wxPoint(x, y), proposed);
    return answer_;
}

bool TransferPanel::FileDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString&) {
    return panel_.Drop(list_, wxPoint(x, y), answer_);
}

ProjectListCtrl* TransferPanel::ProjectsOfSide(const ListCtrl* list) const {
    return IsArchiveSide(list) ? archiveProjects_ : deviceProjects_;
}

ScanListCtrl* TransferPanel::ScansOfSide(const ListCtrl* list) const {
    return IsArchiveSide(list) ? archiveScans_ : deviceScans_;
}

void TransferPanel::StartDrag(ListCtrl* list) {
    dragSourceList_ = list;
    dragSourceContainer_ = IsArchiveSide(list) ? &archiveContainer_ : &deviceContainer_;
}

void TransferPanel::FinishDrag(wxDragResult result) {
    // A move, or a target that did the move itself, leaves the source side
    // out of date.
    if (dragSourceList_ && (result == wxDragMove || result == wxDragNone)) {
        ProjectListCtrl* projects = ProjectsOfSide(dragSourceList_);
        ScanListCtrl* scans = ScansOfSide(dragSourceList_);
        if (dragSourceList_ == scans) {
            if (const auto project = FirstSelectedProject(projects)) {
                project->LoadScans(nullptr);
                RefillScanList(project, scans);
            }
        } else {
            // After a move the container is shown as it stands; only a result of none has it
            // loaded again first.
            if (result == wxDragNone)
                dragSourceContainer_->Load(nullptr);
            RefillProjectList(dragSourceContainer_, projects, scans);
        }
    }
    // Reset whatever the result was: AnswerDragOver and Drop take a set dragSourceList_ as the
    // sign of a running drag.
    dragSourceList_ = nullptr;
    dragSourceContainer_ = nullptr;
}

void TransferPanel::OnBeginDrag(wxListEvent& event) {
    auto* list = dynamic_cast<ListCtrl*>(event.GetEventObject());
    if (!list || list->GetSelectedItemCount() == 0)
        return;
    wxFileDataObject data;
    AddSelectedPaths(list, data);
    // Must come before DoDragDrop, which returns only when the drag is over: the target's
    // callbacks run inside it and read the source.
    StartDrag(list);
    wxDropSource source(data, list);
    FinishDrag(source.DoDragDrop(wxDrag_AllowMove));
}

wxDragResult TransferPanel::AnswerDragOver(ListCtrl& target, const wxPoint& point, wxDragResult proposed) {
    DragOver drag;
    // Files dragged in from elsewhere find no source list and are refused at once.
    drag.panelDrag = dragSourceList_ != nullptr;
    if (!drag.panelDrag)
        return wxDragNone;
    drag.ontoSourceList = &target == dragSourceList_;
    drag.otherSide =
        (IsArchiveSide(&target) ? &archiveContainer_ : &deviceContainer_) != dragSourceContainer_;
    drag.scans = dragSourceList_ == deviceScans_ || dragSourceList_ == archiveScans_;
    auto* projects = dynamic_cast<ProjectListCtrl*>(&target);
    drag.ontoProjects = projects != nullptr;
    drag.shift = wxGetKeyState(WXK_SHIFT);
    // Only scans over a project list need the row. The focus follows the mouse to mark the project
    // that would receive them, and equal paths tell that it is the one they come from.
    if (drag.scans && projects && !drag.ontoSourceList) {
        int flags = 0;
        const long row = projects->HitTest(point, flags);
        const auto project = projects->GetItem(row);
        drag.rowUnderMouse = project != nullptr;
        if (project) {
            projects->SetFocus();
            projects->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
            const auto source = FirstSelectedProject(ProjectsOfSide(dragSourceList_));
            drag.ontoOwnProject = source && source->GetPath() == project->GetPath();
        }
    }
    return DropAnswer(drag, proposed);
}

bool TransferPanel::Drop(ListCtrl& target, const wxPoint& point, wxDragResult answer) {
    if (!dragSourceList_ || answer == wxDragNone)
        return false;
    selectAfterPaths_.Clear();
    const bool move = answer == wxDragMove;
    if (dragSourceList_ == deviceScans_ || dragSourceList_ == archiveScans_)
        return DropScans(target, point, move);
    if (dynamic_cast<ProjectListCtrl*>(&target))
        DropProjects(target, move);
    return true;
}

// On a project list the row under the mouse names the target, and a drop beside the rows is
// refused. On a scan list the target is the project selected on that side.
bool TransferPanel::DropScans(ListCtrl& target, const wxPoint& point, bool move) {
    std::shared_ptr<Project> project;
    if (auto* projects = dynamic_cast<ProjectListCtrl*>(&target)) {
        int flags = 0;
        project = projects->GetItem(projects->HitTest(point, flags));
        if (!project)
            return false;
    } else {
        project = FirstSelectedProject(ProjectsOfSide(&target));
    }
    const bool targetIsArchive = IsArchiveSide(&target);
    const auto scans = SelectedItems(*static_cast<ScanListCtrl*>(dragSourceList_));
    auto controller = MakeController(false, scans.size() > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    {
        // The wait cursor ends with this block, before the list is refilled and errors are shown.
        wxBusyCursor cursor;
        controller->ShowBusyWhileCopying(move ? _("moving scan...") : _("copying scan..."), this);
        for (const auto& scan : scans)
            CopyScan(scan, project, move, targetIsArchive, transfer);
        controller->EndBusy();
    }
    FinishCopiedScans(ScansOfSide(&target), transfer, project);
    ShowTransfer(transfer);
    return true;
}

void TransferPanel::DropProjects(ListCtrl& target, bool move) {
    ProjectContainer* container = IsArchiveSide(&target) ? &archiveContainer_ : &deviceContainer_;
    const auto projects = SelectedItems(*static_cast<ProjectListCtrl*>(dragSourceList_));
    // CountScans below decides whether an answer for all scans is offered, so the scans are loaded
    // first.
    for (const auto& project : projects)
        project->LoadScans(nullptr);
    auto controller = MakeController(projects.size() > 1, CountScans(projects) > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    bool copied = false;
    {
        wxBusyCursor cursor;
        controller->ShowBusyWhileCopying(move ? _("moving project...") : CopyingProjectText(), this);
        // The call stands left of the || so that it runs for each project; the other way round,
        // the first success would skip the rest.
        for (const auto& project : projects)
            copied = CopyProject(project, container, move, transfer) || copied;
        controller->EndBusy();
    }
    selectAfterPaths_ = transfer.GetCopies();
    if (copied)
        RefillProjectList(container, ProjectsOfSide(&target), ScansOfSide(&target), &selectAfterPaths_);
    ShowTransfer(transfer);
}
