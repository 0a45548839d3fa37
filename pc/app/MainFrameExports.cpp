// The commands that lead out of the analysis page: scripts, reports, the 3D
// export and the settings dialog.

#include "base/lua/LuaEngine.h"
#include "base/lua/report/Generator.h"
#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "common/Log.h"
#include "pc/app/App.h"
#include "pc/app/MainFrame.h"
#include "pc/app/ScriptStopMessage.h"
#include "pc/settings/SettingsDialog.h"
#include "pc/shell/AppConfig.h"
#include "pc/shell/UserMessage.h"
#include "pc/workspace/ImageExportDialog.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/FileDialog.h"
#include "pc/wx/VtkWindowMixIn.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <optional>

namespace {

// A path chosen by the test's chooser when there is one, else by the dialog;
// empty for a cancel.
wxString ChoosePath(const MainFrame::PathChooser& chooser, wxFileDialog& dialog) {
    // The chooser gets the folder and name the dialog was built with, and the dialog is not shown.
    // Its own checks, such as the overwrite prompt or that the file must exist, therefore do not
    // apply to the chooser's answer.
    if (chooser)
        return chooser(dialog.GetDirectory(), dialog.GetFilename());
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

} // namespace

// Runs a Lua file chosen by the user and reports one of three outcomes: done, stopped or failed.
// Without an engine the command does nothing, and a cancel leaves the remembered folder as it was.
void MainFrame::OnExecuteScript(wxCommandEvent&) {
    if (!luaEngine_)
        return;
    wxFileDialog dialog(this, _("Select script file"), lastScriptPath_, wxEmptyString,
                        _("Lua script files (*.lua)|*.lua|All files (*.*)|*.*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    const wxString path = ChoosePath(chooseScriptPath_, dialog);
    if (path.empty())
        return;
    // The folder is kept without the file name: the next dialog opens there, and the engine gets
    // it as its extra script folder, replacing the one before, ahead of the run.
    lastScriptPath_ = wxFileName(path).GetPath();
    GetConfig().WriteConfigString("LastOpenScriptPath", lastScriptPath_);
    luaEngine_->extraScriptFolders = lastScriptPath_;
    bool ok = false;
    bool stopped = false;
    {
        // Lives for this block, so the stop message is gone before the result box appears. Stopped
        // has to be read inside the block for the same reason.
        const ScriptStopMessage stop(this);
        Log::Write(Log::info, "Lua", ">>> Execute script: " + path.utf8_string());
        ok = luaEngine_->RunFile(path, nullptr, nullptr);
        Log::Write(Log::info, "Lua", "<<< Finished executing script\n");
        stopped = stop.Stopped();
    }
    // Success is asked first: a script that ended well although a stop was requested counts as
    // executed. A stopped one fails in RunFile, and the second test keeps it from being shown as
    // an error.
    if (ok)
        App::ShowMessage(_("Script successfully executed."), wxOK | wxICON_INFORMATION | wxCENTRE);
    else if (stopped)
        App::ShowMessage(_("Script stopped."), wxOK | wxICON_INFORMATION | wxCENTRE);
    else
        App::ShowMessage(_("Failed to execute script!\n(Please see log output for details.)"),
                         wxOK | wxICON_ERROR | wxCENTRE);
}

// Static, so it reaches the generator, the main window and the model through the application.
// Success returns from inside the block; a failure is logged there and shown after it, once the
// stop message has gone.
bool MainFrame::GenerateReport(int format) {
    wxString failure;
    wxFileName report;
    {
        Report::Generator& generator = wxGetApp().GetReportGenerator();
        // The generator runs its scripts in the main window's engine.
        MainFrame* frame = wxGetApp().GetMainFrame();
        // Optional because a ScriptStopMessage needs the window: without a frame or an engine the
        // generator is still called, with no way to stop it on the screen.
        std::optional<ScriptStopMessage> stop;
        if (frame && frame->GetLuaEngine())
            stop.emplace(frame);
        const int known = Enum<Report::Generator::OutputFormat>::FromInt(format).ToInt();
        report = wxFileName(wxString::FromUTF8(generator.Generate(*Model::GetInstance(), "", known)));
        // The first step that fails picks the text: no file written, no program for its type, or a
        // program that did not start.
        if (report.GetFullName().empty() || !report.FileExists())
            failure = _("Failed to generate report!");
        else if (!wx::HasOpenCommand(report))
            failure = wx::ShowNoProgramMessage(report.GetExt());
        else if (wx::OpenWithDefaultProgram(report))
            return true;
        else
            failure = wxString::Format(_("Failed to open file: %s"), report.GetFullPath());
        Log::Write(Log::error, "MainFrame", failure.utf8_string());
    }
    // Asked again here because the failure text does not tell the cases apart. A report whose
    // program exists but did not start goes on to the plain error box.
    if (report.FileExists() && !wx::HasOpenCommand(report)) {
        // The report is there all the same: the user learns where, and its
        // folder opens in the file manager, which needs no file type.
        const wxString where =
            failure + "\n\n" +
            wxString::Format(_("The report was written to:\n%s\n\nOpen its folder?"), report.GetFullPath());
        // The folder opens only after a Yes. The result is false with either answer, since the
        // report itself was not opened.
        if (App::ShowMessage(where, wxYES_NO | wxICON_QUESTION | wxCENTRE) == wxYES &&
            !wx::OpenContainingFolder(report))
            App::ShowFailure(wxString::Format(_("Failed to open file: %s"), report.GetPath()), "MainFrame",
                             "xdg-open " + report.GetPath().utf8_string() + " did not start");
        return false;
    }
    wxMessageBox(failure, _("Error"), wxOK | wxICON_ERROR | wxCENTRE);
    return false;
}

void MainFrame::OnGenerateReport(wxCommandEvent& event) {
    // Both report commands end here and are told apart by id: ID_REPORT_DOC gives doc, the other
    // one html.
    GenerateReport(static_cast<int>(event.GetId() == ID_REPORT_DOC ? Report::Generator::OutputFormat::doc
                                                                   : Report::Generator::OutputFormat::html));
}

void MainFrame::OnUpdateGenerateReport(wxUpdateUIEvent& event) {
    event.Enable(IsPageShown(visuPanel_) && CanGenerateReport());
}

// Suggests the open scan's file name without folder and extension, so "/data/part7.ext" gives
// "part7"; without a scan the suggestion is empty. A cancel returns false with no message, a
// failed export returns false after an error box.
bool MainFrame::Export3D(wxWindow* parent) {
    wxString name;
    if (const auto scan = Model::GetInstance()->GetCurrentScan()) {
        wxFileName file(wxString::FromUTF8(scan->GetFileName()));
        file.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                       wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
        name = file.GetName();
    }
    wxString path;
    {
        wxFileDialog dialog(parent, _("Save as"), wxGetApp().GetDefaultDocumentDir(), name,
                            wx::MakeWildcard("Extensible 3D", "x3d"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        path = ChoosePath(chooseExportPath_, dialog);
    }
    if (path.empty())
        return false;
    bool exported = false;
    {
        // The block ends the busy cursor before the result box is shown.
        wxBusyCursor busy;
        VtkWindowMixIn* view = GetViewMixIn();
        // Without a render view the export counts as failed, so the user still gets an answer.
        exported = view != nullptr && view->ExportX3D(path);
    }
    if (exported)
        wxMessageBox(_("File successfully exported."), _("3D Export"), wxOK | wxICON_INFORMATION | wxCENTRE,
                     parent);
    else
        wxMessageBox(_("An error occured during file export."), _("3D Export"),
                     wxOK | wxICON_ERROR | wxCENTRE, parent);
    return exported;
}

void MainFrame::OnExport3D(wxCommandEvent&) { Export3D(this); }

void MainFrame::OnUpdateExport3D(wxUpdateUIEvent& event) {
    event.Enable(IsPageShown(visuPanel_) && Is3DViewShown());
}

// Looks at the file on the disk anew with each call, so the menu item follows a file that was
// removed while its scan is open. The scan objects may be null, which counts as no data.
bool MainFrame::CanExportImages() const {
    const ModelBase* model = Model::GetInstance();
    const auto scan = model->GetCurrentScan();
    if (!scan)
        return false;
    const wxFileName file(wxString::FromUTF8(scan->GetFileName()));
    const ModelBase::ScanObjects* objects = model->GetScanObjectsX();
    return file.FileExists() && file.IsFileReadable() && objects != nullptr && objects->HasData();
}

void MainFrame::ShowImageExportDialog() {
    ModelBase* model = Model::GetInstance();
    // Declared before the dialog and so destroyed after it: the guard is held for as long as the
    // dialog exists.
    auto batch = model->GuardRenderBatch();
    ImageExportDialog dialog(this, std::make_shared<ImageFactory>(model), model->Is3DRenderingEnabled());
    // The dialog object answers whether off-screen rendering works, so it is built in both cases
    // and shown in one.
    if (dialog.IsOffscreenSupported()) {
        dialog.ShowModal();
        // What the dialog covered is painted again before the batch's render,
        // which takes a while for a large scan.
        BusyMessage::PaintSettled();
    } else {
        wxGetApp().ShowInsufficientOpenGLMessage();
    }
}

void MainFrame::OnImageExport(wxCommandEvent&) { ShowImageExportDialog(); }

void MainFrame::OnUpdateImageExport(wxUpdateUIEvent& event) {
    event.Enable(IsPageShown(visuPanel_) && CanExportImages());
}

// One of the two renderings is enough: 2D on and 3D off gives true, both off gives false even with
// a scan open.
bool MainFrame::CanGenerateReport() const {
    const ModelBase* model = Model::GetInstance();
    return model->GetCurrentScan() && (model->Is2DRenderingEnabled() || model->Is3DRenderingEnabled());
}

void MainFrame::OnSettings(wxCommandEvent&) {
    SettingsDialog dialog(this, SettingsDialog::kDialogId, _("LX9 Settings"));
    dialog.ShowModal();
    // The dialog's result is not looked at, so the view is refreshed after a cancel too; without
    // the analysis page there is nothing to redraw.
    if (!visuPanel_)
        return;
    visuPanel_->Refresh(true);
    // The scene is drawn anew in what the settings now say.
    if (VtkWindowMixIn* mixIn = visuPanel_->GetViewPanel()->GetMixIn())
        mixIn->Render();
}
