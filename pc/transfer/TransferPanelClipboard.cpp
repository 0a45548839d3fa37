// The transfer panel's clipboard: copy, cut, and paste with moves.

#include "base/project/Project.h"
#include "base/project/ProjectTransfer.h"
#include "base/project/Scan.h"
#include "pc/transfer/ProjectListCtrl.h"
#include "pc/transfer/ProjectOperationController.h"
#include "pc/transfer/TransferPanel.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

// Continues the search from the last row found; -1 starts it and also marks its end. A row without
// an item is passed over, so the action gets no null. It reads the live selection, which the
// action must therefore leave alone.
template <typename List, typename Action> void ForSelected(const List& list, Action action) {
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const auto item = list.GetItem(row))
            action(item);
}

// Needs the clipboard open already; both callers hold a wxClipboardLocker. The flag tells a
// clipboard without a file list from one whose list is empty, as the returned array is empty in
// both cases.
wxArrayString ClipboardFiles(bool& offered) {
    wxArrayString paths;
    offered = false;
    wxFileDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_FILENAME) && wxTheClipboard->GetData(data)) {
        offered = true;
        paths = data.GetFilenames();
    }
    return paths;
}

} // namespace

// The list's dynamic type picks how its items give their paths; a list of neither kind adds
// nothing.
void TransferPanel::AddSelectedPaths(ListCtrl* list, wxFileDataObject& data) const {
    if (auto* projects = dynamic_cast<ProjectListCtrl*>(list))
        ForSelected(*projects, [&](const auto& project) { projects->AddPathToDataObject(*project, data); });
    else if (auto* scans = dynamic_cast<ScanListCtrl*>(list))
        ForSelected(*scans, [&](const auto& scan) { scans->AddPathToDataObject(*scan, data); });
}

bool TransferPanel::CanCopy() const { return IsShownOnScreen() && HasSelection(); }

// Ends a pending cut even when no list is active or the clipboard cannot be opened, so that a
// later paste copies instead of moving.
void TransferPanel::CopyToClipboard() {
    if (activeList_) {
        wxClipboardLocker lock;
        // The locker offers only operator!, hence the double negation.
        if (!!lock) {
            auto* data = new wxFileDataObject;
            AddSelectedPaths(activeList_, *data);
            // The clipboard takes ownership of the data object, so it is not deleted here.
            wxTheClipboard->SetData(data);
        }
    }
    cutPaths_.Clear();
}

void TransferPanel::CopyPathsToClipboard() {
    if (!activeList_)
        return;
    wxString text;
    if (auto* projects = dynamic_cast<ProjectListCtrl*>(activeList_))
        ForSelected(*projects, [&](const auto& project) { projects->AppendPathToText(*project, text); });
    else if (auto* scans = dynamic_cast<ScanListCtrl*>(activeList_))
        ForSelected(*scans, [&](const auto& scan) { scans->AppendPathToText(*scan, text); });
    wxClipboardLocker lock;
    if (!!lock)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

// Archive projects can be cut whenever they can be copied. For the other lists CanCutScans
// decides: over the selected scans of a scan list, or over all scans held by the selected device
// projects.
bool TransferPanel::CanCut() const {
    if (!CanCopy())
        return false;
    if (activeList_ == archiveProjects_)
        return true;
    std::vector<std::shared_ptr<Scan>> scans;
    if (auto* list = dynamic_cast<ScanListCtrl*>(activeList_))
        ForSelected(*list, [&](const auto& scan) { scans.push_back(scan); });
    else
        ForSelected(*deviceProjects_, [&](const auto& project) {
            for (int index = 0; index < project->GetScanCount(); ++index)
                scans.push_back(project->GetScanAt(index));
        });
    return CanCutScans(scans);
}

// With a scan list active only the scans of the first selected project are listed again. With a
// project list active both lists of the side are refilled, as the scans shown depend on the
// project.
void TransferPanel::RefillActiveSide(const wxArrayString* select) {
    const bool archive = IsArchiveSide(activeList_);
    ProjectListCtrl* projects = archive ? archiveProjects_ : deviceProjects_;
    ScanListCtrl* scans = archive ? archiveScans_ : deviceScans_;
    if (activeList_ == scans)
        RefillScanList(FirstSelectedProject(projects), scans, select);
    else
        RefillProjectList(archive ? &archiveContainer_ : &deviceContainer_, projects, scans, select);
}

void TransferPanel::Cut() {
    // Must come before the paths are collected: it clears cutPaths_, and in the other order the
    // next paste would copy instead of move.
    CopyToClipboard();
    if (auto* projects = dynamic_cast<ProjectListCtrl*>(activeList_))
        ForSelected(*projects, [&](const auto& project) { projects->CollectPath(*project, cutPaths_); });
    else if (auto* scans = dynamic_cast<ScanListCtrl*>(activeList_))
        ForSelected(*scans, [&](const auto& scan) { scans->CollectPath(*scan, cutPaths_); });
    // No file has moved yet; that waits for Paste. The list is only built again with the new
    // cutPaths_ in place.
    RefillActiveSide(nullptr);
}

void TransferPanel::CancelCut() {
    if (cutPaths_.empty() || !activeList_)
        return;
    // The paths are saved before the cut list is cleared, so that the refill runs without a cut
    // and still selects the items that were cut.
    selectAfterPaths_ = cutPaths_;
    cutPaths_.Clear();
    RefillActiveSide(&selectAfterPaths_);
}

bool TransferPanel::CanPaste() const {
    if (!IsShownOnScreen() || !activeList_)
        return false;
    wxClipboardLocker lock;
    if (!lock)
        return false;
    bool offered = false;
    const wxArrayString paths = ClipboardFiles(offered);
    if (!offered)
        return false;
    const bool archive = IsArchiveSide(activeList_);
    const bool scanMode = activeList_ == archiveScans_ || activeList_ == deviceScans_;
    // The count is of the projects selected on the side pasted into, because PasteScans takes its
    // target from there. Paste asks the same question with the same arguments, so both agree.
    return AcceptsPastedPaths(paths, scanMode,
                              (archive ? archiveProjects_ : deviceProjects_)->GetSelectedItemCount());
}

void TransferPanel::Paste() {
    if (!activeList_)
        return;
    // Held until the method returns, since the clipboard is read here and may be cleared at the
    // very end.
    wxClipboardLocker lock;
    if (!lock)
        return;
    bool offered = false;
    const wxArrayString paths = ClipboardFiles(offered);
    const bool targetIsArchive = IsArchiveSide(activeList_);
    const bool scanList = activeList_ == archiveScans_ || activeList_ == deviceScans_;
    if (!offered || paths.empty() ||
        !AcceptsPastedPaths(paths, scanList,
                            (targetIsArchive ? archiveProjects_ : deviceProjects_)->GetSelectedItemCount()))
        return;
    // A single path that is an existing file makes this a scan paste, even with a project list
    // active. Folders alone, pasted on a project list, are projects.
    const bool scans = scanList || std::any_of(paths.begin(), paths.end(),
                                               [](const wxString& path) { return wxFileExists(path); });
    // Copy and cut put the same file list on the clipboard; only a filled cutPaths_ tells a move.
    const bool move = !cutPaths_.empty();
    PasteSources sources({&deviceContainer_, &archiveContainer_});
    // Both containers are searched, as the paths may come from either side. The answer matters for
    // a move alone: a copy pasted where it came from still goes ahead.
    const bool samePlace = sources.LieAt(
        paths, scans, FirstSelectedProject(targetIsArchive ? archiveProjects_ : deviceProjects_),
        targetIsArchive ? archiveContainer_ : deviceContainer_);
    if (move && samePlace) {
        // Cut and pasted where it was: nothing moves and the cut ends.
        CancelCut();
    } else {
        wxBusyCursor cursor;
        if (scans)
            PasteScans(paths, sources, targetIsArchive, move);
        else
            PasteProjects(paths, sources, targetIsArchive, move);
    }
    // Once moved, the paths no longer name the items, so a second paste of them must not be
    // offered. A cut that ended in place is cleared likewise.
    if (move)
        wxTheClipboard->Clear();
}

void TransferPanel::PasteScans(const wxArrayString& paths, PasteSources& sources, bool targetIsArchive,
                               bool move) {
    // An answer for all scans is offered from two paths on: one path gives false, two give true.
    // No project is copied here, so the first argument is false.
    auto controller = MakeController(false, paths.size() > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    const auto target = FirstSelectedProject(targetIsArchive ? archiveProjects_ : deviceProjects_);
    controller->ShowBusyWhileCopying(move ? _("moving scan...") : _("copying scan..."), this);
    // A path that leads to no scan is skipped, and without a selected target project nothing is
    // copied. One transfer collects the outcome of the whole loop, so its messages appear together
    // at the end.
    for (const wxString& path : paths)
        if (const auto scan = sources.FindScan(path); scan && target)
            CopyScan(scan, target, move, targetIsArchive, transfer);
    controller->EndBusy();
    FinishCopiedScans(targetIsArchive ? archiveScans_ : deviceScans_, transfer, target);
    // A move can take scans away from the opposite side, whose lists would otherwise still show
    // them.
    if (move)
        ReloadSide(!targetIsArchive);
    ShowTransfer(transfer);
}

void TransferPanel::PasteProjects(const wxArrayString& paths, PasteSources& sources, bool targetIsArchive,
                                  bool move) {
    int scanCount = 0;
    for (const wxString& path : paths) {
        // Only whether there is more than one scan matters, so loading stops at two. Projects with
        // 1, 3 and 5 scans count 1, then 4, and the third is not loaded. LoadScans has to precede
        // GetScanCount; a project that fails to load adds nothing.
        if (const auto project = sources.FindProject(path);
            project && scanCount < 2 && project->LoadScans(nullptr))
            scanCount += project->GetScanCount();
    }
    auto controller = MakeController(paths.size() > 1, scanCount > 1);
    ProjectTransfer transfer = MakeTransfer(*controller);
    ProjectContainer* target = targetIsArchive ? &archiveContainer_ : &deviceContainer_;
    controller->ShowBusyWhileCopying(move ? _("moving project...") : CopyingProjectText(), this);
    for (const wxString& path : paths)
        if (const auto source = sources.FindProject(path))
            CopyProject(source, target, move, transfer);
    controller->EndBusy();
    // Kept in the member before the lists are rebuilt, so that the refill below selects the new
    // copies.
    selectAfterPaths_ = transfer.GetCopies();
    if (move)
        ReloadSide(!targetIsArchive);
    RefillProjectList(target, targetIsArchive ? archiveProjects_ : deviceProjects_,
                      targetIsArchive ? archiveScans_ : deviceScans_, &selectAfterPaths_);
    ShowTransfer(transfer);
}
