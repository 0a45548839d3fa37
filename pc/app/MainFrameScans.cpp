#include "base/model/Model.h"
#include "base/project/RawScanConversion.h"
#include "base/project/ScanNames.h"
#include "base/project/ScanSaveAs.h"
#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanVersions.h"
#include "common/AppModules.h"
#include "common/DirObserver.h"
#include "common/Log.h"
#include "pc/app/App.h"
#include "pc/app/MainFrame.h"
#include "pc/app/SaveWaitMessage.h"
#include "pc/shell/AppConfig.h"
#include "pc/shell/StartupRules.h"
#include "pc/shell/UserMessage.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/FileDialog.h"

#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include <optional>
#include <vector>

namespace {

// The starting folder of the Save As dialog for this run.
wxString lastSaveAsFolder;

// Makes the path absolute without expanding anything in it: a file name
// may hold "$".
wxFileName Normalised(const wxString& path) {
    wxFileName file(path);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG |
                   wxPATH_NORM_SHORTCUT);
    return file;
}

// The reader's own message names a library call ("H5Fopen failed"): it goes
// to the log, and the box says what it means for the user.
std::string CauseOf(const Exception& e) { return e.HasMessage() ? std::string(e.what()) : std::string(); }

wxString NotAScanFile(const wxFileName& file) {
    if (!file.Exists(wxFILE_EXISTS_ANY))
        return wxString::Format(_("The file %s was not found."), file.GetFullPath());
    // The readers refuse these at once: a pipe would wait for a writer.
    if (!file.FileExists())
        return wxString::Format(_("%s is a folder, a pipe or a device, not a scan file."),
                                file.GetFullPath());
    return _("The selected file is not a valid Talvo Measuring file") + "\n\n" +
           _("The file is damaged or not a KD 700 scan file.");
}

wxString SaveFailure(const HDF::Scan& scan) {
    return wxString::Format(_("The settings could not be saved in \"%s\"."),
                            wxString::FromUTF8(scan.GetFileName())) +
           "\n\n" + wxString::FromUTF8(scan.writeFailure);
}

template <typename Version> wxString HighestVersion() {
    return wxString::FromUTF8(Enum<Version>::ToString(Enum<Version>::Last()));
}

enum class ChangedScanChoice { Overwrite, GiveUp, SaveAs };

// Leaving (for another scan or out), giving the changes up keeps the other
// writer's; else the scan is opened again to show them. Esc is Save As,
// which can still be cancelled: no key drops the changes.
ChangedScanChoice AskAboutChangedScan(wxWindow* parent, const wxString& path, bool leaving) {
    wxMessageDialog box(parent,
                        wxString::Format(_("\"%s\" was saved by another program or window since this window "
                                           "opened or saved it."),
                                         path) +
                            "\n\n" +
                            (leaving ? _("Overwrite it with this window's changes, discard them and keep the "
                                         "other changes, or save this window's state as another file?")
                                     : _("Overwrite it with this window's changes, open it again to see the "
                                         "other changes (this window's changes are lost), or save this "
                                         "window's state as another file?")),
                        _("Save"), wxYES_NO | wxCANCEL | wxICON_WARNING);
    box.SetYesNoCancelLabels(_("Over&write"), leaving ? _("&Discard My Changes") : _("&Open Again"),
                             _("Save &As..."));
    switch (box.ShowModal()) {
    case wxID_YES:
        return ChangedScanChoice::Overwrite;
    case wxID_NO:
        return ChangedScanChoice::GiveUp;
    default:
        return ChangedScanChoice::SaveAs;
    }
}

} // namespace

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
    lastScanFolder_ = file.GetPath();
    GetConfig().WriteConfigString("LastOpenScanPath", lastScanFolder_);
    // Only a file that opened is offered again, and it is stored at once.
    if (LoadScan(file, false)) {
        fileHistory_->AddFileToHistory(file.GetFullPath());
        GetConfig().SaveFileHistory(*fileHistory_);
    }
}

void MainFrame::OnRecentFile(wxCommandEvent& event) {
    const std::size_t index = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    if (index >= fileHistory_->GetCount())
        return;
    const wxString path = fileHistory_->GetHistoryFile(index);
    if (wxFileExists(path)) {
        LoadScan(wxFileName(path), false);
        return;
    }
    fileHistory_->RemoveFileFromHistory(index);
    GetConfig().SaveFileHistory(*fileHistory_);
}

bool MainFrame::LoadScan(const wxFileName& requested, bool convert) {
    ModelBase* model = Model::GetInstance();
    // The views hear of the new scan when the batch ends, before any box of
    // the opening: a box takes the focus, and a field that loses it must
    // show the scan the model holds by then, not the one before.
    std::optional<ModelBase::ChangesGuard> changes(std::in_place, model);
    visuPanel_->CommitPendingEdits();
    if (!SaveOnLeaving(Leaving::toNextScan)) {
        // The user stays to save the scan elsewhere: it is shown as it was.
        if (notebook_->GetPageCount() > 1)
            SelectPage(1);
        return false;
    }
    const std::shared_ptr<HDF::Scan> previousScan = model->GetCurrentScan();
    ResetTitle();
    KD700PCSWApp& app = wxGetApp();
    // A failed load keeps the model's scan, so the path goes back to it.
    const wxString previousPath = app.GetCurrentScanPath();
    wxFileName file = Normalised(requested.GetFullPath());
    app.SetCurrentScanPath(file.GetFullPath());
    if (notebook_->GetPageCount() < 2)
        notebook_->AddPage(visuPanel_, _("Analysis"), false, 1);
    SelectPage(1);

    bool success = true;
    bool writable = false;
    wxString failure;
    std::string cause;
    try {
        const BusyMessage busy(_("Preparing scan data for rendering. Please wait..."), this);
        HDF::Scan probe;
        probe.Open(file.GetFullPath().utf8_string(), true, true);
        if (convert && IsRawScanFile(file.GetFullPath())) {
            if (wxFileName::IsDirWritable(file.GetPath())) {
                file = wxFileName(ConvertRawScanFile(file.GetFullPath()));
                app.SetCurrentScanPath(file.GetFullPath());
                writable = true;
            }
        } else {
            writable = file.IsFileWritable() && probe.settingsWritable;
        }
        model->OpenScan(file.GetFullPath().utf8_string(), !writable);
        visuPanel_->ResetCamera();
    } catch (const InconsistentDataException& e) {
        failure = _("The loaded data is inconsistent");
        cause = CauseOf(e);
    } catch (const InvalidParameterException& e) {
        failure = _("An internal error has occurred");
        cause = CauseOf(e);
    } catch (const InvalidHdfFileVersionException& e) {
        failure = wx::ShowUnsupportedVersionMessage("Pravik KD 700", "KD 700 zscan",
                                                    wxString::FromUTF8(e.GetVersion()),
                                                    HighestVersion<ScanFileVersion>(), true);
    } catch (const InvalidScannerFileVersionException& e) {
        failure = wx::ShowUnsupportedVersionMessage("Pravik KD 700", "KD 700 zm",
                                                    wxString::FromUTF8(e.GetVersion()),
                                                    HighestVersion<ZemfFileVersion>(), true);
    } catch (const Exception& e) {
        failure = NotAScanFile(file);
        cause = CauseOf(e);
    }
    changes.reset();
    if (!failure.empty()) {
        success = false;
        if (const auto scan = model->GetCurrentScan())
            app.SetCurrentScanPath(Normalised(wxString::FromUTF8(scan->GetFileName())).GetFullPath());
        else
            app.SetCurrentScanPath(previousPath);
        UpdateTitle();
        App::ShowFailure(failure, "LoadScan", file.GetFullPath().utf8_string() + ": " + cause);
    }
    UpdateTitle();
    // A failure can leave the model without a scan or with the half-opened
    // one: what was typed into the page then would belong to no scan the
    // user knows and stay in the model for the next one.
    const std::shared_ptr<HDF::Scan> heldScan = model->GetCurrentScan();
    visuPanel_->Enable(heldScan && (success || heldScan == previousScan));
    if (!success)
        return false;
    GetConfig().SaveFileHistory(*fileHistory_);
    if (!writable && file.IsFileWritable() && ScanSaveAs::KeepsSettings(file, false))
        // The file itself could be written: it is its format that is only read.
        App::ShowMessage(_("This file format is opened read-only: settings will not be saved within this "
                           "file.\nTo keep your changes, save the scan with \"Save Scan File As...\"."),
                         wxOK | wxICON_EXCLAMATION);
    else if (!writable && file.IsFileWritable())
        // Save As copies such a file as it is.
        App::ShowMessage(_("This file format is opened read-only: settings will not be saved within this "
                           "file, nor within a copy saved with \"Save Scan File As...\"."),
                         wxOK | wxICON_EXCLAMATION);
    else if (!writable)
        App::ShowMessage(
            _("The selected scan file is not writable.\nSettings will not be saved within this file."),
            wxOK | wxICON_EXCLAMATION);
    if (!model->HasEMData() && App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA))
        App::ShowMessage(_("EM data not available. EM sensor was defect."), wxOK | wxICON_EXCLAMATION);
    return true;
}

// The open scan's settings go into its file before another scan replaces it
// or the program ends; at the readers' cap that writes a large file anew, a
// step of its own before the next scan.
bool MainFrame::SaveOnLeaving(Leaving leaving) {
    const auto scan = Model::GetInstance()->GetCurrentScan();
    if (!scan || !scan->settingsWritable)
        return true;
    {
        const SaveWaitMessage wait(
            this, leaving == Leaving::toNextScan ? wxString(_("Saving the previous scan…")) : wxString());
        if (WriteScanSettings(HDF::Scan::SaveKind::OnLeaving))
            return true;
    }
    // The boxes come without the message, which would cover them.
    if (scan->changedElsewhere && ResolveChangedScan(*scan, true))
        return true;
    wxMessageDialog box(
        this,
        SaveFailure(*scan) + "\n\n" +
            (leaving == Leaving::toNextScan
                 ? _("Stay on this scan to save your changes elsewhere with \"Save Scan File "
                     "As...\", or open the next scan without them?")
                 : _("Stay in the program to save your changes elsewhere with \"Save Scan File "
                     "As...\", or close it without them?")),
        App::ProgramCaption(), wxYES_NO | wxICON_ERROR);
    box.SetYesNoLabels(_("&Stay on this scan"), leaving == Leaving::toNextScan
                                                    ? _("&Open without the changes")
                                                    : _("&Close without the changes"));
    // Only the explicit choice drops the changes; a box closed otherwise stays.
    return box.ShowModal() == wxID_NO;
}

bool MainFrame::WriteScanSettings(HDF::Scan::SaveKind kind) {
    ModelBase* model = Model::GetInstance();
    model->StoreSettingToJson(ModelBase::All);
    return model->GetCurrentScan()->WriteUserSettings(kind);
}

bool MainFrame::ResolveChangedScan(HDF::Scan& scan, bool leaving) {
    const wxString path = wxString::FromUTF8(scan.GetFileName());
    for (;;) {
        switch (AskAboutChangedScan(this, path, leaving)) {
        case ChangedScanChoice::Overwrite:
            return scan.WriteUserSettings(HDF::Scan::SaveKind::Overwrite);
        case ChangedScanChoice::GiveUp:
            // Nothing of this document is written any more, also not by the
            // open that replaces it.
            scan.settingsWritable = false;
            if (!leaving)
                LoadScan(wxFileName(path), false);
            return true;
        case ChangedScanChoice::SaveAs:
            // A Save As cancelled on the way out asks again.
            if (SaveScanAs() || !leaving)
                return true;
        }
    }
}

void MainFrame::SaveScan() {
    const auto scan = Model::GetInstance()->GetCurrentScan();
    if (!scan || !scan->settingsWritable)
        return;
    {
        const SaveWaitMessage wait(this);
        // A wait the user gave up wrote nothing, as the message said.
        if (WriteScanSettings(HDF::Scan::SaveKind::Requested) || wait.GaveUp())
            return;
    }
    if (scan->changedElsewhere && ResolveChangedScan(*scan, false))
        return;
    // The changes stay in the program only: the user must learn that the
    // file did not take them (a full stick, say) before closing it.
    App::ShowMessage(SaveFailure(*scan), wxOK | wxICON_ERROR, this);
}

bool MainFrame::IsCurrentScanReadable() const {
    const auto scan = Model::GetInstance()->GetCurrentScan();
    return scan && wxFileName::IsFileReadable(wxString::FromUTF8(scan->GetFileName()));
}

void MainFrame::OnSave(wxCommandEvent&) {
    if (!IsCurrentScanReadable())
        return;
    if (Model::GetInstance()->GetCurrentScan()->settingsWritable)
        SaveScan();
    else
        SaveScanAs();
}

void MainFrame::OnSaveAs(wxCommandEvent&) { SaveScanAs(); }

bool MainFrame::SaveScanAs() {
    ModelBase* model = Model::GetInstance();
    auto scan = model->GetCurrentScan();
    if (!scan)
        return false;
    // The archive lists are refreshed for the target once it is whole.
    const Filesystem::DirObserver::ScopedSuspend suspend(transferPanel_->GetArchiveObserver());
    wxFileName source = Normalised(wxString::FromUTF8(scan->GetFileName()));
    if (lastSaveAsFolder.empty())
        lastSaveAsFolder = wxGetApp().GetDefaultDocumentDir();
    wxString chosen;
    if (chooseSavePath_) {
        chosen = chooseSavePath_(lastSaveAsFolder, source.GetName());
    } else {
        wxFileDialog dialog(this, _("Save as"), lastSaveAsFolder, source.GetName(),
                            wx::MakeWildcard("KD 700 zscan", "zscan"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK)
            chosen = dialog.GetPath();
    }
    if (chosen.empty())
        return false;
    lastSaveAsFolder = wxFileName(chosen).GetPath();
    source = Normalised(wxString::FromUTF8(scan->GetFileName()));
    const wxFileName target = Normalised(chosen);
    ScanSaveAs saveAs(source, target, copyFile_);
    const bool keepsSettings = ScanSaveAs::KeepsSettings(source, scan->settingsWritable);
    bool result = false;
    {
        wxBusyCursor busy;
        result = saveAs.Run([&](ScanSaveAs::Written how) {
            if (how != ScanSaveAs::Written::InPlace) {
                scan->TakeFile(target.GetFullPath().utf8_string());
                scan->settingsWritable = keepsSettings;
            }
            // Opening the converted file first saves what was changed on the
            // raw scan into it.
            if (how == ScanSaveAs::Written::Converted)
                LoadScan(target, false);
            SaveScan();
        });
        transferPanel_->RefreshArchiveForFile(target);
        UpdateTitle();
    }
    const std::vector<wxString>& errors = saveAs.GetErrors();
    const wxFileName& backup = saveAs.GetBackup();
    wxString text;
    if (!errors.empty()) {
        text = _("Errors occurred while saving") + ":\n\n";
        for (const wxString& error : errors)
            text += error + "\n";
    } else if (!result) {
        text = _("Errors occurred while saving") + ".\n\n";
    }
    if (!result || !errors.empty()) {
        text += "Source file:\n" + source.GetFullPath() + "\nTarget file:\n" + target.GetFullPath() +
                "\nBackup file:\n" + (backup.IsOk() ? backup.GetFullPath() : wxString()) + "\n";
        Log::Write(Log::error, "SaveAs", text.utf8_string());
    }
    if (!result) {
        wxMessageBox(text, _("Save as"), wxOK | wxICON_ERROR, this);
        return false;
    }
    transferPanel_->RefreshArchiveForFile(wxFileName(lastSaveAsFolder, wxEmptyString));
    if (!keepsSettings)
        wxMessageBox(_("The scan was saved as it was opened, without your changes: settings are not saved "
                       "within this file."),
                     _("Save as"), wxOK | wxICON_EXCLAMATION, this);
    return true;
}
