/*
 * Asks the session's questions in message boxes and shows its steps and results in the window
 * behind window_. While a step works, Around holds a busy message and runs the work inside it;
 * ShowOpened, ShowSavedAs and ShowRemoval then turn a result into title, page state and boxes. The
 * answers go back to the session as return values, and the saving and loading happen there. The
 * Save As folder is shared by all instances: ChooseTarget sets it and ShowSavedAs reads it to
 * refresh the archive lists.
 */
#include "pc/app/ScanSessionBoxes.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanVersions.h"
#include "common/AppModules.h"
#include "common/DirObserver.h"
#include "common/Log.h"
#include "pc/app/App.h"
#include "pc/app/SaveWaitMessage.h"
#include "pc/app/ScanSessionWindow.h"
#include "pc/shell/UserMessage.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/FileDialog.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

// The starting folder of the Save As dialog for this run.
wxString lastSaveAsFolder;

// Picks the reason from the file as it is on the disk now. Existence is asked first because
// FileExists is also false for a missing file: a folder passes the first test and fails the
// second, so it gets the second text.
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

// The reason arrives as UTF-8 and goes below the translated sentence as it is.
wxString SaveFailure(const wxString& path, const std::string& why) {
    return wxString::Format(_("The settings could not be saved in \"%s\"."), path) + "\n\n" +
           wxString::FromUTF8(why);
}

// Names the last enumerator of Version, so the text is right only while the newest version stands
// last in the enumeration.
template <typename Version> wxString HighestVersion() {
    return wxString::FromUTF8(Enum<Version>::ToString(Enum<Version>::Last()));
}

using ChangedAnswer = ScanSession::Questions::ChangedAnswer;

// Leaving (for another scan or out), giving the changes up keeps the other
// writer's, and the user may also stay; else the scan is opened again to
// show them. Enter and Esc are Save As, which can still be cancelled: no key
// drops the changes.
ChangedAnswer AskAboutChangedScan(wxWindow* parent, const wxString& path, ScanSession::Way leaving) {
    // An empty leaving means the scan stays open after the save. Only then does the No button mean
    // opening the scan again, and only with a value does the box get its fourth button.
    wxMessageDialog box(parent,
                        wxString::Format(_("\"%s\" was saved by another program or window since this window "
                                           "opened or saved it."),
                                         path) +
                            "\n\n" +
                            (leaving ? _("Overwrite it with this window's changes, discard them and keep the "
                                         "other changes, save this window's state as another file, or stay?")
                                     : _("Overwrite it with this window's changes, open it again to see the "
                                         "other changes (this window's changes are lost), or save this "
                                         "window's state as another file?")),
                        _("Save"),
                        wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | (leaving ? wxHELP : 0));
    box.SetYesNoCancelLabels(_("Over&write"), leaving ? _("&Discard My Changes") : _("&Open Again"),
                             _("Save &As..."));
    // The Help button serves as the fourth answer, since Yes, No and Cancel are taken.
    if (leaving)
        box.SetHelpLabel(_("&Stay"));
    switch (box.ShowModal()) {
    case wxID_YES:
        return ChangedAnswer::overwrite;
    case wxID_NO:
        return ChangedAnswer::giveUp;
    case wxID_HELP:
        return ChangedAnswer::stay;
    // Cancel, Esc and a closed box all land here, so an unclear answer leads to Save As and not to
    // a loss.
    default:
        return ChangedAnswer::saveAs;
    }
}

} // namespace

ScanSessionBoxes::ChangedAnswer ScanSessionBoxes::ChangedElsewhere(const wxString& path,
                                                                   ScanSession::Way leaving) {
    return AskAboutChangedScan(window_.BoxParent(), path, leaving);
}

// True tells the session to go on without the changes, false to stay. When nothing is being left
// there is no such choice, so the failure is only reported and the answer is false.
bool ScanSessionBoxes::SaveFailed(const wxString& path, const std::string& why, ScanSession::Way leaving) {
    if (!leaving) {
        App::ShowMessage(SaveFailure(path, why), wxOK | wxICON_ERROR, window_.BoxParent());
        return false;
    }
    // Reading the value is allowed only here, after the empty case has returned.
    const bool toNextScan = *leaving == ScanSession::Leaving::toNextScan;
    wxMessageDialog box(window_.BoxParent(),
                        SaveFailure(path, why) + "\n\n" +
                            (toNextScan
                                 ? _("Stay on this scan to save your changes elsewhere with \"Save Scan File "
                                     "As...\", or open the next scan without them?")
                                 : _("Stay in the program to save your changes elsewhere with \"Save Scan "
                                     "File As...\", or close it without them?")),
                        App::ProgramCaption(), wxYES_NO | wxICON_ERROR);
    // Yes is the staying answer and also the default button, so pressing Enter keeps the changes.
    box.SetYesNoLabels(_("&Stay on this scan"),
                       toNextScan ? _("&Open without the changes") : _("&Close without the changes"));
    // Only the explicit choice drops the changes; a box closed otherwise stays.
    return box.ShowModal() == wxID_NO;
}

// Returns the full path to write, or an empty string when the user cancels.
wxString ScanSessionBoxes::ChooseTarget(const wxFileName& source) {
    if (lastSaveAsFolder.empty())
        lastSaveAsFolder = wxGetApp().GetDefaultDocumentDir();
    wxString chosen;
    // A chooser set in the window replaces the dialog and gets the same folder and name.
    if (const auto& answer = window_.GetSavePathChooser()) {
        chosen = answer(lastSaveAsFolder, source.GetName());
    } else {
        // The name is proposed without its extension, because the copy is a zscan whatever the
        // source was: "wall.zm" is offered as "wall".
        wxFileDialog dialog(window_.BoxParent(), _("Save as"), lastSaveAsFolder, source.GetName(),
                            wx::MakeWildcard("KD 700 zscan", "zscan"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK)
            chosen = dialog.GetPath();
    }
    // A cancelled dialog leaves the folder alone. After "/data/out/wall.zscan" the next dialog
    // starts in "/data/out".
    if (!chosen.empty())
        lastSaveAsFolder = wxFileName(chosen).GetPath();
    return chosen;
}

void ScanSessionBoxes::CommitEdits() { window_.CommitPendingEdits(); }

// Runs work exactly once, on the calling thread, with the step's message alive around it. The
// result is false only when the user gave up waiting in one of the save steps of the default
// branch. The messages are local objects, so they also go away when work throws.
bool ScanSessionBoxes::Around(Step step, const std::function<void()>& work) {
    switch (step) {
    case Step::open: {
        window_.ResetTitle();
        // The analysis page stays disabled and blank until the scan is read:
        // it comes only under the message, which a busy window manager may
        // take a while to put on the screen.
        const BusyMessage busy(_("Preparing scan data for rendering. Please wait..."), window_.BoxParent());
        // The message must exist before the page comes to the front, and the work starts last,
        // after both have been painted.
        window_.ShowAnalysisPage();
        BusyMessage::PaintSettled();
        work();
        return true;
    }
    case Step::saveAs: {
        // The archive lists are refreshed for the target once it is whole.
        const Filesystem::DirObserver::ScopedSuspend suspend(window_.GetArchiveObserver());
        // Shown only once the copy reports a step, such as a wait for the
        // target's lock.
        const BusyMessage busy(wxString(), window_.BoxParent(), BusyMessage::Renders::held,
                               BusyMessage::ShortWork());
        // The locals are destroyed in reverse order: the message goes first, then the archive
        // observer resumes, both after the copy has ended.
        work();
        return true;
    }
    default: {
        // Saving before the next scan has a text and so shows its message at once. The other steps
        // pass an empty text, and their message waits until the save has taken longer than a
        // moment.
        const SaveWaitMessage wait(window_.BoxParent(), step == Step::saveBeforeNextScan
                                                            ? wxString(_("Saving the previous scan…"))
                                                            : wxString());
        work();
        // Asked after the work but while the message still lives, since the message holds the
        // answer.
        return !wait.GaveUp();
    }
    }
}

void ScanSessionBoxes::FrameOpened() { window_.ResetAnalysisCamera(); }

// Brings the window in line with the result of an open: first the program's current path, then the
// title, the failure box and the page, and for a success the notes on what the scan cannot do.
void ScanSessionBoxes::ShowOpened(const ScanSession::Opened& opened) {
    using Result = ScanSession::Opened::Result;
    using Access = ScanSession::Opened::Access;
    if (opened.result == Result::stayed) {
        // The user stays to save the scan elsewhere: it is shown as it was.
        window_.SelectAnalysisPage();
        // Returns before the path and the title are touched, as both still belong to the scan that
        // stayed.
        return;
    }
    KD700PCSWApp& app = wxGetApp();
    const wxString path = opened.file.GetFullPath();
    // The current path must name the scan the model holds. After a failure with no scan in the
    // model it is left unchanged.
    if (opened.Succeeded()) {
        app.SetCurrentScanPath(path);
    } else if (const auto scan = Model::GetInstance()->GetCurrentScan()) {
        // A failed load keeps the model's scan, so the path goes back to it.
        wxFileName held(wxString::FromUTF8(scan->GetFileName()));
        // The scan's name may be relative to the working directory, while the program's path is
        // kept absolute here.
        held.MakeAbsolute();
        app.SetCurrentScanPath(held.GetFullPath());
    }
    // Stays empty for a success and for each result without a case below, and then no failure box
    // comes up.
    wxString failure;
    switch (opened.result) {
    case Result::inconsistent:
        failure = _("The loaded data is inconsistent");
        break;
    case Result::internalError:
        failure = _("An internal error has occurred");
        break;
    case Result::newerScanVersion:
        // Shows the file's own version next to the highest one this program knows, so the user
        // sees how far apart they are.
        failure = wx::ShowUnsupportedVersionMessage("Pravik KD 700", "KD 700 zscan",
                                                    wxString::FromUTF8(opened.version),
                                                    HighestVersion<ScanFileVersion>(), true);
        break;
    case Result::newerRawVersion:
        failure = wx::ShowUnsupportedVersionMessage("Pravik KD 700", "KD 700 zm",
                                                    wxString::FromUTF8(opened.version),
                                                    HighestVersion<ZemfFileVersion>(), true);
        break;
    case Result::notAScan:
        failure = NotAScanFile(opened.file);
        break;
    default:
        break;
    }
    window_.UpdateTitle();
    if (!failure.empty())
        App::ShowFailure(failure, "LoadScan", path.utf8_string() + ": " + opened.cause);
    // Follows what is on the page and not whether this open succeeded, so it must come before the
    // return for failures.
    window_.EnableAnalysisPage(opened.scanShown);
    if (!opened.Succeeded())
        return;
    if (opened.access == Access::rawFormat)
        // The file itself could be written: it is its format that is only read.
        App::ShowMessage(_("This file format is opened read-only: settings will not be saved within this "
                           "file.\nTo keep your changes, save the scan with \"Save Scan File As...\"."),
                         wxOK | wxICON_EXCLAMATION);
    else if (opened.access == Access::readOnlyFormat)
        // Save As copies such a file as it is.
        App::ShowMessage(_("This file format is opened read-only: settings will not be saved within this "
                           "file, nor within a copy saved with \"Save Scan File As...\"."),
                         wxOK | wxICON_EXCLAMATION);
    else if (opened.access == Access::readOnlyFile)
        App::ShowMessage(
            _("The selected scan file is not writable.\nSettings will not be saved within this file."),
            wxOK | wxICON_EXCLAMATION);
    // Independent of the access notes above, so this box can follow one of them. It appears only
    // where the module is enabled, as its absence matters to nobody else.
    if (!Model::GetInstance()->HasEMData() &&
        App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA))
        App::ShowMessage(_("EM data not available. EM sensor was defect."), wxOK | wxICON_EXCLAMATION);
}

// The checks run in a fixed order: a lost recording, a cancelled choice, a failed write, and last
// a copy without the settings. Each of the first three ends the method.
void ScanSessionBoxes::ShowSavedAs(const ScanSession::SavedAs& done) {
    if (done.recordingLost) {
        wxMessageBox(
            wxString::Format(_("\"%s\" is gone, and this window holds no whole copy of the recording: "
                               "the scan cannot be saved as another file."),
                             done.source.GetFullPath()) +
                "\n\n" + _("Your changes are kept in this window."),
            _("Save as"), wxOK | wxICON_ERROR, window_.BoxParent());
        return;
    }
    // The user cancelled the dialog, so there is nothing to report or refresh.
    if (!done.chosen)
        return;
    // Done for a failed write too, because the attempt may have changed what is on the disk.
    window_.RefreshArchiveForFile(done.target);
    window_.UpdateTitle();
    // A text can accompany a copy that was written; it then goes to the log only. The error box
    // needs written to be false.
    const wxString text = done.Failure();
    if (!text.empty())
        Log::Write(Log::error, "SaveAs", text.utf8_string());
    if (!done.written) {
        wxMessageBox(text, _("Save as"), wxOK | wxICON_ERROR, window_.BoxParent());
        return;
    }
    // An empty name makes this stand for the folder itself, the one ChooseTarget recorded last.
    window_.RefreshArchiveForFile(wxFileName(lastSaveAsFolder, wxEmptyString));
    if (!done.keepsSettings)
        wxMessageBox(_("The scan was saved as it was opened, without your changes: settings are not saved "
                       "within this file."),
                     _("Save as"), wxOK | wxICON_EXCLAMATION, window_.BoxParent());
}

void ScanSessionBoxes::ShowRemoval(const ScanSession::Removal& removal) {
    wxString text =
        wxString::Format(_("The file of the open scan, \"%s\", was removed."), removal.file.GetFullPath());
    // Without unsaved changes the notice stops at the first sentence. With them it names Save As
    // only where that can still work, and otherwise says how long the changes last.
    if (removal.changesKept)
        text += "\n\n" + (removal.canSaveAs ? _("Your changes are kept in the program: save them in another "
                                                "file with \"Save Scan File As...\".")
                                            : _("Your changes are kept in the program until another scan is "
                                                "opened."));
    App::ShowMessage(text, wxOK | wxICON_EXCLAMATION, window_.BoxParent());
}
