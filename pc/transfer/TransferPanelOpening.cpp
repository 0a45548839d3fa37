// Opening archive scans, their comments and the archive scan list's tool tips.

#include "base/project/Scan.h"
#include "common/Log.h"
#include "pc/transfer/ListSelection.h"
#include "pc/transfer/ProjectListCtrl.h"
#include "pc/transfer/TransferPanel.h"
#include "pc/transfer/TransferRules.h"
#include "pc/wx/FileDialog.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

namespace {

void LogOpenFailure(const wxString& text) { Log::Write(Log::error, "OpenScan", text.utf8_string()); }

// The one source of this text, since ClearDeviceScanHint recognises the hint by comparing the
// status bar with it.
wxString DeviceScanHint() {
    return _("Scans on the device are not opened directly: copy the scan to the archive to open it.");
}

// Null when the top-level window is no wxFrame or has no status bar, so callers test the result.
wxStatusBar* StatusBarOf(wxWindow* window) {
    auto* frame = wxDynamicCast(wxGetTopLevelParent(window), wxFrame);
    return frame ? frame->GetStatusBar() : nullptr;
}

} // namespace

// Schedules the tip one second after its text changes. Moves within the same row leave the running
// timer alone, so a restless mouse does not put the tip off for ever.
void TransferPanel::OnArchiveScanMotion(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const auto scan = archiveScans_->GetItem(archiveScans_->HitTest(event.GetPosition(), flags));
    if (!scan) {
        // Back over a row, its text is scheduled again.
        ClearArchiveToolTip();
        return;
    }
    const wxString text = ScanToolTip(scan->GetComment(), scan->GetDateTime(), HasLargePreviews());
    if (text == toolTipText_)
        return;
    toolTipText_ = text;
    toolTipTimer_.StartOnce(1000);
}

// The timer is stopped too, or a tip already scheduled would still come up after the mouse has
// left the row.
void TransferPanel::ClearArchiveToolTip() {
    toolTipTimer_.Stop();
    archiveScans_->UnsetToolTip();
    toolTipText_.clear();
}

void TransferPanel::OnScanActivated(wxListEvent&) { OpenSelectedScan(); }

// Scans are opened from the archive only, so that the device can be pulled
// while one is open; the user is told the way there.
void TransferPanel::OnDeviceScanActivated(wxListEvent&) { ShowDeviceScanHint(); }

void TransferPanel::ShowDeviceScanHint() {
    if (wxStatusBar* status = StatusBarOf(this))
        status->SetStatusText(DeviceScanHint());
}

// Clears the bar only while it still shows the hint, so that a message written there since then
// stays.
void TransferPanel::ClearDeviceScanHint() {
    if (wxStatusBar* status = StatusBarOf(this); status && status->GetStatusText() == DeviceScanHint())
        status->SetStatusText(wxEmptyString);
}

void TransferPanel::OpenSelectedScan() {
    const auto scans = SelectedItems(*archiveScans_);
    if (scans.empty())
        return;
    const std::shared_ptr<Scan>& scan = scans.front();
    ClearArchiveToolTip();
    ClearDeviceScanHint();
    const wxString path = scan->GetFullPath();
    switch (scan->GetKind()) {
    case 1: {
        wxFileName file(path);
        if (loadScan_)
            loadScan_(file);
        // The name is read back from file after the callback, so a change the callback makes to it
        // reaches the scan. For "/a/b.x" that is "b.x", without the folder.
        scan->SetFileName(file.GetFullName());
        break;
    }
    case 2:
        // The desktop's program gets the path as one argument; no shell
        // ever sees it.
        if (wx::HasOpenCommand(wxFileName(path))) {
            if (!wx::OpenWithDefaultProgram(wxFileName(path)))
                LogOpenFailure("Failed to open MIREL scan file : " + path);
        } else {
            const wxString message = wx::ShowNoProgramMessage(wxFileName(path).GetExt());
            LogOpenFailure(message);
            wxMessageBox(message, _("Error"), wxOK | wxICON_ERROR | wxCENTRE, this);
        }
        break;
    // The menu enables opening for kinds 1 and 2 only, but activating a row comes here without
    // that test.
    default:
        LogOpenFailure("Failed to open scan file with unknown source : " + path);
        break;
    }
}

void TransferPanel::EditComment() {
    const auto scans = SelectedItems(*archiveScans_);
    // Acts on the first selected scan. The row texts are refreshed only when the callback reports
    // true.
    if (scans.empty() || !scans.front()->IsEditable() || !editComment_)
        return;
    if (editComment_(this, scans.front()))
        UpdateItemTexts(archiveScans_);
}
