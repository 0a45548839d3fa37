/*
 * Binds the main window's menu items, timers and notifications to their handlers. Most commands
 * pair a handler that acts with an update handler that enables or ticks the menu item, and both
 * look at which notebook page is in front: index 0 is the project page, index 1 the analysis page.
 * Status texts are stored for these two pages, so a text set while another page is in front
 * appears on the next page change. The start-up timer prepares the window, runs the init script,
 * restores the settings and then opens the start-up file, in that order. At the end, the script
 * connector passes Lua's requests on to the frame.
 */
#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "common/Log.h"
#include "common/Progress.h"
#include "pc/app/App.h"
#include "pc/app/MainFrame.h"
#include "pc/shell/GUILogWriter.h"
#include "pc/shell/LogView.h"
#include "pc/shell/StartupRules.h"
#include "pc/shell/UserMessage.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/FileDialog.h"
#include "pc/wx/VtkWindowMixIn.h"
#include "pc/wx/WxLogView.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filehistory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_WINDOW_CREATE(MainFrame::OnWindowCreate)
    EVT_MENU(wxID_CLEAR, MainFrame::OnClearLog)
    EVT_UPDATE_UI(wxID_CLEAR, MainFrame::OnUpdateClearLog)
    EVT_MENU(wxID_OPEN, MainFrame::OnOpenScanFile)
    EVT_MENU(wxID_SAVE, MainFrame::OnSave)
    EVT_UPDATE_UI(wxID_SAVE, MainFrame::OnUpdateSaveAs)
    EVT_MENU(wxID_SAVEAS, MainFrame::OnSaveAs)
    EVT_UPDATE_UI(wxID_SAVEAS, MainFrame::OnUpdateSaveAs)
    EVT_MENU(MainFrame::ID_REVERT, MainFrame::OnRevert)
    EVT_UPDATE_UI(MainFrame::ID_REVERT, MainFrame::OnUpdateRevert)
    EVT_MENU(MainFrame::ID_EXECUTE_SCRIPT, MainFrame::OnExecuteScript)
    EVT_MENU(MainFrame::ID_REPORT_DOC, MainFrame::OnGenerateReport)
    EVT_MENU(MainFrame::ID_REPORT_HTML, MainFrame::OnGenerateReport)
    EVT_UPDATE_UI(MainFrame::ID_REPORT_DOC, MainFrame::OnUpdateGenerateReport)
    EVT_UPDATE_UI(MainFrame::ID_REPORT_HTML, MainFrame::OnUpdateGenerateReport)
    EVT_MENU(MainFrame::ID_EXPORT_3D, MainFrame::OnExport3D)
    EVT_UPDATE_UI(MainFrame::ID_EXPORT_3D, MainFrame::OnUpdateExport3D)
    EVT_MENU(MainFrame::ID_SETTINGS, MainFrame::OnSettings)
    EVT_MENU(MainFrame::ID_IMAGE_EXPORT, MainFrame::OnImageExport)
    EVT_UPDATE_UI(MainFrame::ID_IMAGE_EXPORT, MainFrame::OnUpdateImageExport)
    EVT_MENU(wxID_EXIT, MainFrame::OnQuit)
    EVT_MENU(wxID_CUT, MainFrame::OnCut)
    EVT_UPDATE_UI(wxID_CUT, MainFrame::OnUpdateCut)
    EVT_MENU(wxID_COPY, MainFrame::OnCopy)
    EVT_UPDATE_UI(wxID_COPY, MainFrame::OnUpdateCopy)
    EVT_MENU(wxID_PASTE, MainFrame::OnPaste)
    EVT_UPDATE_UI(wxID_PASTE, MainFrame::OnUpdatePaste)
    EVT_MENU(wxID_DELETE, MainFrame::OnDelete)
    EVT_UPDATE_UI(wxID_DELETE, MainFrame::OnUpdateDelete)
    EVT_MENU(MainFrame::ID_SELECT_ALL, MainFrame::OnSelectAll)
    EVT_UPDATE_UI(MainFrame::ID_SELECT_ALL, MainFrame::OnUpdateSelectAll)
    EVT_MENU(MainFrame::ID_INVERT_SELECTION, MainFrame::OnInvertSelection)
    EVT_UPDATE_UI(MainFrame::ID_INVERT_SELECTION, MainFrame::OnUpdateInvertSelection)
    EVT_MENU(MainFrame::ID_LARGE_PREVIEWS, MainFrame::OnLargePreviews)
    EVT_UPDATE_UI(MainFrame::ID_LARGE_PREVIEWS, MainFrame::OnUpdateLargePreviews)
    EVT_MENU(MainFrame::ID_2D_ONLY, MainFrame::On2DOnly)
    EVT_UPDATE_UI(MainFrame::ID_2D_ONLY, MainFrame::OnUpdate2DOnly)
    EVT_MENU(MainFrame::ID_3D_ONLY, MainFrame::On3DOnly)
    EVT_UPDATE_UI(MainFrame::ID_3D_ONLY, MainFrame::OnUpdate3DOnly)
    EVT_MENU(MainFrame::ID_LOG_OUTPUT, MainFrame::OnToggleLogOutput)
    EVT_UPDATE_UI(MainFrame::ID_LOG_OUTPUT, MainFrame::OnUpdateLogOutput)
    EVT_MENU(wxID_HELP_CONTENTS, MainFrame::OnHelp)
    EVT_NOTEBOOK_PAGE_CHANGED(MainFrame::ID_NOTEBOOK, MainFrame::OnPageChanged)
    EVT_HELP(wxID_ANY, MainFrame::OnContextHelp)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, MainFrame::OnRecentFile)
    EVT_TIMER(wxID_ANY, MainFrame::OnTimer)
    EVT_CLOSE(MainFrame::OnCloseWindow)
    EVT_COMMAND(wxID_ANY, KD_EVT_ARCHIVE_CHANGED, MainFrame::OnArchiveDirChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    void MainFrame::OnWindowCreate(wxWindowCreateEvent& event) {
    // Create events are command events and travel up from child windows too, so without this test
    // the sashes would be set again for children created later.
    if (event.GetWindow() == this)
        RestoreSashPositions();
    event.Skip();
}

void MainFrame::OnClearLog(wxCommandEvent&) { logView_->Clear(); }

// The item is greyed while the log grid has no rows.
void MainFrame::OnUpdateClearLog(wxUpdateUIEvent& event) { event.Enable(logView_->GetNumberRows() > 0); }

void MainFrame::OnUpdateRevert(wxUpdateUIEvent& event) { event.Enable(IsCurrentScanReadable()); }

// Serves both Save and Save As: the event table binds the two ids to this one rule.
void MainFrame::OnUpdateSaveAs(wxUpdateUIEvent& event) { event.Enable(session_->CanSaveAs()); }

void MainFrame::OnRevert(wxCommandEvent&) {
    // The busy cursor lasts until the handler returns, so it covers the whole revert.
    wxBusyCursor busy;
    Model::GetInstance()->RevertSettings();
}

void MainFrame::OnQuit(wxCommandEvent&) { Destroy(); }

// True when the page and its parents up to the top-level window are shown, so a page behind
// another tab does not count. A null page gives false, which lets callers write IsPageShown(p) &&
// p->... without a test of their own.
bool MainFrame::IsPageShown(wxWindow* page) const { return page && page->IsShownOnScreen(); }

// Compares with the notebook's selected page and, unlike IsPageShown, does not ask whether the
// window is on the screen. The null test matters for more than the call: an empty notebook returns
// a null current page, which would equal a null argument.
bool MainFrame::IsPageCurrent(wxWindow* page) const { return page && notebook_->GetCurrentPage() == page; }

void MainFrame::OnCut(wxCommandEvent&) {
    if (IsPageShown(transferPanel_))
        transferPanel_->Cut();
}

void MainFrame::OnUpdateCut(wxUpdateUIEvent& event) {
    // The page test stands first so that CanCut is not called on a panel that does not exist yet.
    event.Enable(IsPageShown(transferPanel_) && transferPanel_->CanCut());
}

void MainFrame::OnCopy(wxCommandEvent&) {
    if (IsPageShown(transferPanel_))
        transferPanel_->CopyToClipboard();
}

void MainFrame::OnUpdateCopy(wxUpdateUIEvent& event) {
    const bool shown = IsPageShown(transferPanel_);
    // The help text speaks of scans and projects, so it is set while the project page is shown;
    // otherwise the string set last stays.
    if (shown)
        GetMenuBar()->SetHelpString(wxID_COPY, _("Copy the selected scan or project to the clipboard"));
    event.Enable(shown && transferPanel_->CanCopy());
}

void MainFrame::OnPaste(wxCommandEvent&) {
    if (IsPageShown(transferPanel_))
        transferPanel_->Paste();
}

void MainFrame::OnUpdatePaste(wxUpdateUIEvent& event) {
    event.Enable(IsPageShown(transferPanel_) && transferPanel_->CanPaste());
}

void MainFrame::OnDelete(wxCommandEvent&) {
    if (IsPageCurrent(transferPanel_))
        transferPanel_->DeleteSelection();
}

void MainFrame::OnUpdateDelete(wxUpdateUIEvent& event) {
    event.Enable(IsPageCurrent(transferPanel_) && transferPanel_->HasSelection());
}

void MainFrame::OnSelectAll(wxCommandEvent&) {
    // Goes to the page in front; with neither of the two pages current the command does nothing.
    // OnUpdateSelectAll has to cover the same two pages, or the item would be enabled without
    // effect.
    if (IsPageCurrent(transferPanel_))
        transferPanel_->SelectAll();
    else if (IsPageCurrent(visuPanel_))
        visuPanel_->SelectAll();
}

void MainFrame::OnUpdateSelectAll(wxUpdateUIEvent& event) {
    event.Enable((IsPageCurrent(transferPanel_) && transferPanel_->HasActiveList()) ||
                 (IsPageCurrent(visuPanel_) && visuPanel_->CanSelectAll()));
}

void MainFrame::OnInvertSelection(wxCommandEvent&) { transferPanel_->InvertSelection(); }

void MainFrame::OnUpdateInvertSelection(wxUpdateUIEvent& event) {
    event.Enable(IsPageCurrent(transferPanel_) && transferPanel_->HasActiveList());
}

void MainFrame::OnLargePreviews(wxCommandEvent& event) {
    // IsChecked is the state the menu item has just changed to, so it is passed on as it is and
    // not inverted.
    transferPanel_->SetLargePreviews(event.IsChecked());
}

void MainFrame::OnUpdateLargePreviews(wxUpdateUIEvent& event) {
    // The tick is set whether or not the page is shown, so a greyed item still tells the current
    // choice.
    event.Check(transferPanel_->HasLargePreviews());
    event.Enable(IsPageShown(transferPanel_));
}

void MainFrame::On2DOnly(wxCommandEvent&) { visuPanel_->GetViewPanel()->SetViewMode(ViewMode::view2D); }

void MainFrame::OnUpdate2DOnly(wxUpdateUIEvent& event) {
    const ModelBase* model = Model::GetInstance();
    event.Enable(IsPageShown(visuPanel_));
    // The tick follows the model's two rendering flags, not the last command. With 2D on and 3D
    // off this item is ticked; with both on, neither this one nor the 3D item is.
    event.Check(model->Is2DRenderingEnabled() && !model->Is3DRenderingEnabled());
}

void MainFrame::On3DOnly(wxCommandEvent&) { visuPanel_->GetViewPanel()->SetViewMode(ViewMode::view3D); }

void MainFrame::OnUpdate3DOnly(wxUpdateUIEvent& event) {
    const ModelBase* model = Model::GetInstance();
    event.Enable(IsPageShown(visuPanel_));
    event.Check(model->Is3DRenderingEnabled() && !model->Is2DRenderingEnabled());
}

// Closes or opens the log pane below the content. logSash_ keeps the sash as a negative distance
// from the bottom edge, so the pane gets its height back even when the window was resized in
// between.
void MainFrame::ToggleLogPane() {
    if (splitter_->IsSplit()) {
        // Read before Unsplit, which drops the sash position. With a client height of 600 and the
        // sash at 520 this stores 520 - 600 = -80.
        logSash_ = splitter_->GetSashPosition() - splitter_->GetClientSize().y;
        splitter_->Unsplit(logView_);
    } else {
        // Unsplit hid the pane when it took it out, so it is shown again before it goes back in.
        logView_->Show();
        // Room for the newest rows as they are, some of which may be fitted
        // to texts of several lines.
        const int rows = logView_->GetNumberRows();
        // Starts with what takes height besides the rows: the column labels, a horizontal scroll
        // bar and the sash itself.
        int rowsHeight = logView_->GetColLabelSize() +
                         wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, logView_) + splitter_->GetSashSize();
        // Counts from the newest row backwards, and rows that do not exist yet count with the
        // default height. With 2 rows, i = 0 takes row 1, i = 1 takes row 0, and from i = 2 on the
        // default is used.
        for (int i = 0; i < MinimumLogRows; ++i)
            rowsHeight += i < rows ? logView_->GetRowSize(rows - 1 - i) : logView_->GetDefaultRowSize();
        splitter_->SplitHorizontally(contentPanel_, logView_,
                                     OpeningLogSash(logSash_, rowsHeight, splitter_->GetClientSize().y));
        // Rows that came while the pane was closed could not be scrolled to;
        // once it has its size the newest one is shown.
        logView_->CallAfter([view = logView_] {
            // The count is taken when the deferred call runs, so rows added meanwhile are
            // included; an empty grid has no cell to scroll to, and the index would be -1.
            if (view->GetNumberRows() > 0)
                view->MakeCellVisible(view->GetNumberRows() - 1, 0);
        });
    }
}

void MainFrame::OnToggleLogOutput(wxCommandEvent&) { ToggleLogPane(); }

void MainFrame::OnUpdateLogOutput(wxUpdateUIEvent& event) { event.Check(splitter_->IsSplit()); }

// Looks for the page in the language folder first and then in the en_GB folder beside it. From
// .../de_DE the second try is .../en_GB/pravik_kd700_help/index.html.
void MainFrame::ShowHelpPage() {
    const wxFileName languageDir(wxGetApp().GetLanguageDir(), wxEmptyString);
    wxFileName page(languageDir.GetPath(), "index.html");
    page.AppendDir("pravik_kd700_help");
    if (!page.FileExists()) {
        wxFileName english(languageDir);
        english.RemoveLastDir();
        english.AppendDir("en_GB");
        english.AppendDir("pravik_kd700_help");
        english.SetFullName("index.html");
        // The page is replaced only by one that exists; if both are missing, the test below still
        // fails and the user gets the message.
        if (english.FileExists())
            page = english;
    }
    if (!page.FileExists()) {
        App::ShowMessage(_("Sorry, no help found!"), wxOK | wxICON_ERROR);
        return;
    }
    bool launched = false;
    {
        // The inner block ends the busy cursor before a failure box comes up.
        wxBusyCursor busy;
        launched = wx::OpenWithDefaultProgram(page);
    }
    if (!launched)
        App::ShowMessage(_("Failed to launch help viewer!"), wxOK | wxICON_ERROR);
}

void MainFrame::OnHelp(wxCommandEvent&) { ShowHelpPage(); }

void MainFrame::OnContextHelp(wxHelpEvent&) { wxGetApp().ShowHelp(wxEmptyString); }

// A page already selected returns at once, without a yield. After a real change the yield handles
// the pending events, so the new page can paint before the caller goes on, while user input is
// kept out.
void MainFrame::SelectPage(int page) {
    if (notebook_->GetSelection() == page)
        return;
    notebook_->SetSelection(page);
    wxSafeYield(nullptr, false);
}

// Stores the text for page 0 or 1 and shows it at once when that page is selected. Other page
// numbers and negative fields are ignored.
void MainFrame::SetPageStatusText(int page, const wxString& text, int field) {
    if (page < 0 || page > 1 || field < 0)
        return;
    std::vector<wxString>& texts = pageStatusTexts_[page];
    // Grows the list up to the field: field 2 on an empty list gives three entries, the first two
    // empty.
    if (texts.size() < static_cast<std::size_t>(field) + 1)
        texts.resize(field + 1);
    texts[field] = text;
    if (notebook_->GetSelection() == page)
        GetStatusBar()->SetStatusText(text, field);
}

void MainFrame::OnPageChanged(wxBookCtrlEvent& event) {
    const int selection = event.GetSelection();
    // Selections 1 and 2 share the analysis texts. Another value, such as the -1 of no selection,
    // leaves the pointer null, and the loop below does not run.
    const std::vector<wxString>* texts = selection == 0                       ? &pageStatusTexts_[0]
                                         : (selection == 1 || selection == 2) ? &pageStatusTexts_[1]
                                                                              : nullptr;
    // Comes before the loop because the loop's end is the number of fields: with one field on page
    // 0 nothing is written, otherwise fields 1 and 2 are. Field 0 is left alone.
    FitStatusFields(selection);
    wxStatusBar* status = GetStatusBar();
    for (int field = 1; texts && field < status->GetFieldsCount(); ++field)
        status->SetStatusText(static_cast<std::size_t>(field) < texts->size() ? (*texts)[field] : wxString(),
                              field);
    // Coming to the project page saves the open scan first, so that the refresh after it meets the
    // file as saved.
    if (IsPageCurrent(transferPanel_)) {
        SaveScan();
        transferPanel_->RefreshArchiveScans();
    }
    event.Skip();
}

void MainFrame::FitStatusFields(int page) {
    // A negative width takes the space the fixed fields leave: in a bar 1200 pixels wide, borders
    // aside, field 0 gets 1200 - 450 - 100 = 650.
    const int scanFields[] = {-1, 450, 100};
    if (page == 0)
        GetStatusBar()->SetFieldsCount(1);
    else
        GetStatusBar()->SetFieldsCount(3, scanFields);
}

void MainFrame::ResetTitle() {
    SetTitle(_("Talvo Pravik KD 700"));
    // The fields go through the stored texts, so the old scan's name and mark do not come back
    // when the user returns to the analysis page.
    SetPageStatusText(1, wxEmptyString, 1);
    SetPageStatusText(1, wxEmptyString, 2);
}

// Sets the window title and the analysis page's file name and read-only mark from the session;
// without a scan it falls back to ResetTitle.
void MainFrame::UpdateTitle() {
    const auto scan = Model::GetInstance()->GetCurrentScan();
    if (!scan) {
        ResetTitle();
        return;
    }
    const wxFileName file = session_->File();
    const bool writable = session_->SettingsWritable();
    SetTitle(MakeWindowTitle(MakeDisplayName(wxString::FromUTF8(scan->GetScanName()), file.GetFullPath()),
                             writable));
    SetPageStatusText(1, file.GetFullName(), 1);
    // The empty text is needed for a writable scan: it clears the mark left by a read-only one
    // before it.
    SetPageStatusText(1, writable ? wxString() : _("Read-Only"), 2);
}

void MainFrame::CheckCurrentScanExists() {
    // Only from the window's own event loop, not into long work or over a
    // box: the next check tells it then.
    const wxEventLoopBase* loop = wxTheApp->GetMainLoop();
    // A modal box runs an event loop of its own, so while one is open the active loop differs from
    // the main loop. The null test covers the time when the main loop does not exist.
    if (Progress::WorkRunning() || !loop || wxEventLoopBase::GetActive() != loop)
        return;
    session_->TellRemoval();
}

// Ctrl+Shift+C on the project page copies paths. The modifiers are compared for equality, so a
// further one such as Alt does not match, and the event is skipped in either case so that other
// handlers still get the key.
void MainFrame::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == 'c' || key == 'C') && event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT) &&
        IsPageShown(transferPanel_))
        transferPanel_->CopyPathsToClipboard();
    event.Skip();
}

// The event serves as a signal: its content is not read, the messages come from the log writer.
void MainFrame::OnLogMessages(wxThreadEvent&) { ShowLogMessages(logWriter_.get(), logView_); }

// The table binds one handler for every timer id, so the ids are compared here; what follows the
// return belongs to the start-up timer alone.
void MainFrame::OnTimer(wxTimerEvent& event) {
    if (event.GetId() == removedScanTimer_.GetId())
        CheckCurrentScanExists();
    // Close sends a close event, so a delayed close goes through OnCloseWindow like one by the
    // user.
    if (event.GetId() == closeTimer_.GetId())
        Close();
    if (event.GetId() != startupTimer_.GetId())
        return;
    wxBusyCursor busy;
    PrepareFirstShow();
    // The window is whole on the screen before the script's stop message
    // goes over it.
    Refresh();
    BusyMessage::PaintSettled(this);
    RunInitScript();
    RestoreSettings();
    // A path that names a folder but no file does not count as a start-up file.
    if (startupFile_.IsOk() && !startupFile_.GetFullName().empty()) {
        // The window is whole on the screen before the file's message goes
        // over it; the message keeps input out while the file opens.
        Refresh();
        BusyMessage::PaintSettled(this);
        LoadScan(startupFile_, false);
        // Cleared after the attempt, whether or not it succeeded, so the file is not opened a
        // second time from here.
        startupFile_.Clear();
    }
}

void MainFrame::OnArchiveDirChanged(wxCommandEvent& event) {
    // The watcher names the folder that changed.
    transferPanel_->RefreshArchiveForFile(wxFileName::DirName(event.GetString()));
}

void MainFrame::LuaGuiConnector::Print(const wxString& text) {
    Log::Write(Log::debug, "Lua", text.utf8_string());
}

// Goes through SelectPage, whose yield lets the page paint before the script's next step.
void MainFrame::LuaGuiConnector::SwitchToVisuPanel() { frame_->SelectPage(1); }

void MainFrame::LuaGuiConnector::SwitchToTransferPanel() { frame_->SelectPage(0); }

std::string MainFrame::LuaGuiConnector::GetApplicationPath() {
    return KD700PCSWApp::GetExecutablePath().utf8_string();
}

ModelBase* MainFrame::LuaGuiConnector::GetModel() { return Model::GetInstance(); }

// The connector is its own 3D view, handed out only while the frame has a render view. The methods
// below ask the frame for that view anew on each call, so it may change or vanish between two
// script calls.
Lua::View3D* MainFrame::LuaGuiConnector::GetView3D() { return frame_->GetViewMixIn() ? this : nullptr; }

vtkRenderer* MainFrame::LuaGuiConnector::GetRenderer() {
    VtkWindowMixIn* view = frame_->GetViewMixIn();
    return view ? view->GetRenderer() : nullptr;
}

void MainFrame::LuaGuiConnector::Render() {
    if (VtkWindowMixIn* view = frame_->GetViewMixIn())
        view->Render();
}

// Gives an invalid image without a view or when the grab fails. The IsOk test is needed because an
// invalid bitmap must not be converted.
wxImage MainFrame::LuaGuiConnector::GrabImage(unsigned antialiasFrames) {
    VtkWindowMixIn* view = frame_->GetViewMixIn();
    if (!view)
        return wxImage();
    const wxBitmap picture = view->GrabImage(antialiasFrames);
    return picture.IsOk() ? picture.ConvertToImage() : wxImage();
}

// A change in the project page's content may have removed the open scan's file, so it is checked
// now and not at the timer's next tick.
void MainFrame::TransferPanelListener::OnContentChanged() { frame_->CheckCurrentScanExists(); }

void MainFrame::TransferPanelListener::OnOpenScanDeleted() { frame_->session_->ForgetRemoval(); }
