/*
 * Opens, saves and shows scans for the main window by handing the work to session_, visuPanel_,
 * notebook_ and transferPanel_. The file dialog goes through OpenScanFile, which remembers the
 * folder and the file, while the recent list calls LoadScan directly and changes neither on
 * success. Both end in the session's Open, whose outcome comes back as a bool.
 */
#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "pc/app/App.h"
#include "pc/app/MainFrame.h"
#include "pc/shell/AppConfig.h"
#include "pc/workspace/VisuPanel.h"

#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/notebook.h>

void MainFrame::OnOpenScanFile(wxCommandEvent&) {
    wxFileDialog dialog(
        this, _("Select scan file"), lastScanFolder_, wxEmptyString,
        _("All supported files (*.zscan, *.zm)|*.zscan;*.zm|KD700 HDF5 files (*.zscan)|*.zscan|"
          "KD700 Scanner files (*.zm)|*.zm|All files (*.*)|*.*"),
        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        OpenScanFile(wxFileName(dialog.GetPath()));
}

void MainFrame::OpenScanFile(const wxFileName& file) {
    // The folder is stored before the load, so the next dialog starts there even when this file
    // fails to open.
    lastScanFolder_ = file.GetPath();
    GetConfig().WriteConfigString("LastOpenScanPath", lastScanFolder_);
    // Only a file that opened is offered again, and it is stored at once.
    if (LoadScan(file, false))
        GetConfig().AddToFileHistory(*fileHistory_, file.GetFullPath());
}

void MainFrame::OnRecentFile(wxCommandEvent& event) {
    // The menu ids run on from wxID_FILE1, so wxID_FILE1 + 2 is entry 2, the third. An id below it
    // wraps to a huge unsigned value and fails the range check.
    const std::size_t index = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    if (index >= fileHistory_->GetCount())
        return;
    const wxString path = fileHistory_->GetHistoryFile(index);
    if (wxFileExists(path)) {
        LoadScan(wxFileName(path), false);
        return;
    }
    // Reached only for a file that is gone; one that exists but fails to load stays in the list.
    GetConfig().RemoveFromFileHistory(*fileHistory_, path);
}

bool MainFrame::LoadScan(const wxFileName& file, bool convert) {
    return session_->Open(file, convert).Succeeded();
}

void MainFrame::SaveScan() { session_->SaveSettings(); }

bool MainFrame::SaveScanAs() { return session_->SaveAs().written; }

void MainFrame::SetFileCopier(FileCopier copier) { session_->SetFileCopier(std::move(copier)); }

bool MainFrame::IsCurrentScanReadable() const {
    const auto scan = Model::GetInstance()->GetCurrentScan();
    return scan && wxFileName::IsFileReadable(wxString::FromUTF8(scan->GetFileName()));
}

void MainFrame::OnSave(wxCommandEvent&) { session_->Save(); }

void MainFrame::OnSaveAs(wxCommandEvent&) { SaveScanAs(); }

void MainFrame::CommitPendingEdits() { visuPanel_->CommitPendingEdits(); }

void MainFrame::ShowAnalysisPage() {
    // The analysis page is index 1, so two pages mean it is already there and must not be added
    // again.
    if (notebook_->GetPageCount() < 2)
        notebook_->AddPage(visuPanel_, _("Analysis"), false, 1);
    SelectPage(1);
}

void MainFrame::SelectAnalysisPage() {
    if (notebook_->GetPageCount() > 1)
        SelectPage(1);
}

void MainFrame::ResetAnalysisCamera() { visuPanel_->ResetCamera(); }

void MainFrame::EnableAnalysisPage(bool enable) { visuPanel_->Enable(enable); }

void MainFrame::RefreshArchiveForFile(const wxFileName& file) { transferPanel_->RefreshArchiveForFile(file); }

std::shared_ptr<Filesystem::DirObserver> MainFrame::GetArchiveObserver() {
    return transferPanel_->GetArchiveObserver();
}
