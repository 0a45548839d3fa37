/*
 * Builds the program's main window, restores its stored state and takes it down again. Init makes
 * the script engine and the scan session; Create adds menus, panels and processing settings and
 * leaves the window disabled. PrepareFirstShow then places and enables it, and RestoreSettings
 * reads the rest once it is visible. A close goes through OnCloseWindow to Destroy, which may
 * refuse, and otherwise stores the layout. Callbacks that capture the window are handed to
 * long-lived services, so Destroy and the destructor take them back.
 */
#include "pc/app/MainFrame.h"
#include "pc/shell/UserMessage.h"

#include "base/device/SystemEventManager.h"
#include "base/lua/LuaEngine.h"
#include "base/model/Model.h"
#include "common/Log.h"
#include "common/LogWriter.h"
#include "common/Progress.h"
#include "common/UnitsSelector.h"
#include "common/UserFiles.h"
#include "pc/app/App.h"
#include "pc/app/ScanSessionBoxes.h"
#include "pc/app/ScriptStopMessage.h"
#include "pc/shell/AppConfig.h"
#include "pc/shell/GUILogWriter.h"
#include "pc/shell/SettingsStore.h"
#include "pc/shell/StartupRules.h"
#include "pc/workspace/ScanInfo.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/workspace/WorkspaceCommands.h"
#include "pc/wx/FileDialog.h"
#include "pc/wx/GuiHelpers.h"
#include "pc/wx/WindowSystem.h"
#include "pc/wx/WxLogView.h"
#include "src/Imaging/Logger.h"

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <deque>
#include <filesystem>

// The timers get separate ids so that their events can be told apart. This constructor stops after
// Init, so Create has to follow before the panels are used: Destroy, for one, reads splitter_
// without a test.
MainFrame::MainFrame()
    : startupTimer_(this, wxNewId()), removedScanTimer_(this, wxNewId()), closeTimer_(this, wxNewId()) {
    Init();
}

MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style)
    : startupTimer_(this, wxNewId()), removedScanTimer_(this, wxNewId()), closeTimer_(this, wxNewId()) {
    Init();
    Create(parent, id, title, position, size, style);
}

// Makes the parts that don't need the window to exist yet. The order matters: the engine takes the
// connector's pointer, and the session is built from the boxes, so connector and boxes come first.
void MainFrame::Init() {
    fileHistory_ = std::make_unique<wxFileHistory>(9, wxID_FILE1);
    luaConnector_ = std::make_unique<LuaGuiConnector>(this);
    Lua::GlobalGuiConnector = luaConnector_.get();
    luaEngine_ = std::make_shared<LuaEngine>(luaConnector_.get());
    // The default stays in force unless the settings hold a limit of their own.
    int timeLimit = LuaEngine::kDefaultTimeLimit;
    if (GetConfig().ReadConfigInt("Lua/RunTimeLimit", timeLimit))
        luaEngine_->SetTimeLimit(timeLimit);
    // Each write of the settings flushes; while the disk stays full they all
    // fail, and the user hears of it once.
    SettingsStore::GetInstance().SetFailureNotice([this](const std::string& why) {
        const wxString text =
            wxString::Format(_("The settings could not be saved in \"%s\"."),
                             wxString::FromUTF8(SettingsStore::GetInstance().File().string())) +
            "\n\n" + wxString::FromUTF8(why);
        // A download thread stores its proxy setting too: boxes open on the
        // GUI thread.
        if (wxIsMainThread())
            App::ShowMessage(text, wxOK | wxICON_ERROR, this);
        else
            CallAfter([this, text] { App::ShowMessage(text, wxOK | wxICON_ERROR, this); });
    });
    sessionBoxes_ = std::make_unique<ScanSessionBoxes>(static_cast<ScanSessionWindow&>(*this));
    session_ = std::make_unique<ScanSession>(*Model::GetInstance(), *sessionBoxes_, *sessionBoxes_);
    sessionWrites_ = std::make_unique<OpenScanWriter::InPlace>(*session_);
}

bool MainFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size, long style) {
    wxFrame::Create(parent, id, title, position, size, style);
    wx::FillUncoveredWithBackground(*this);
    CreateControls();
    Centre(wxBOTH);
    // Starting positions for a window without stored ones; RestoreSashPositions may replace some
    // of them later. An id that finds no splitter is skipped.
    const std::pair<int, int> sashes[] = {{ID_SPLITTER, -1},
                                          {TransferPanel::kDeviceSplitterId, 250},
                                          {TransferPanel::kArchiveSplitterId, 250},
                                          {VisuPanel::kCommentSplitterId, 300}};
    for (const auto& [splitterId, sash] : sashes)
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(FindWindow(splitterId)))
            splitter->SetSashPosition(sash, true);
    transferPanel_->AddListener(&transferListener_);
    transferPanel_->SetScanLoader([this](wxFileName& file) {
        // A converted raw file has a new name beside the old one; a failed
        // load keeps another scan, whose name the archive scan must not take.
        if (const ScanSession::Opened opened = session_->Open(file, true); opened.Succeeded())
            file = opened.file;
    });
    transferPanel_->SetOpenScanFile([this] { return session_->File(); });
    transferPanel_->SetCommentEditor([](wxWindow* parent, const std::shared_ptr<Scan>& scan) {
        ScanInfo dialog(scan.get(), parent);
        return dialog.ShowModal() == wxID_OK;
    });
    transferPanel_->SelectDevice(wxEmptyString);
    // init.lua runs from the start-up timer, over the shown window, so that
    // its stop message is seen.
    startupTimer_.StartOnce(100);
    removedScanTimer_.Start(1000);
    // The window takes no input until PrepareFirstShow enables it, after the placement is
    // restored.
    Enable(false);
    return true;
}

// RemoveDeveloperMenus and RestoreSettings depend on this layout: they look for the File and View
// titles, expect File at index 0, and count on a separator standing directly before Log Output.
void MainFrame::CreateMenus() {
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, _("&Open Scan File...\tCtrl-O"));
    file->Append(wxID_SAVE, _("&Save Scan File\tCtrl-S"));
    file->Append(wxID_SAVEAS, _("Save Scan File &As..."));
    file->Append(ID_REVERT, _("&Revert Changes"));
    file->AppendSeparator();
    // The title is put together from the translated phrase, so one catalogue entry serves both
    // report formats and the help text. In English the item reads "Generate Report (doc)...", with
    // d as its access key.
    file->Append(ID_REPORT_DOC, wxString::Format(_("%s (&doc)..."), _("Generate Report")),
                 _("Generate Report"));
    file->Append(ID_REPORT_HTML, wxString::Format(_("%s (&html)..."), _("Generate Report")),
                 _("Generate Report"));
    file->AppendSeparator();
    file->Append(ID_EXECUTE_SCRIPT, _("&Execute Script...\tCtrl-E"), _("Execute a Lua script file"));
    file->Append(ID_EXPORT_3D, wxString::Format(_("&%s..."), _("3D Export")), _("3D Export"));
    file->Append(ID_IMAGE_EXPORT, wxString::Format(_("&%s"), _("Image Export...")));
    file->AppendSeparator();
    file->Append(wxID_EXIT, _("E&xit\tAlt-F4"));

    auto* edit = new wxMenu;
    edit->Append(wxID_CUT, _("C&ut\tCtrl+X"), _("Cut the selected scan to the clipboard"));
    edit->Append(wxID_COPY, _("&Copy\tCtrl+C"), _("Copy the actual visualization image to the clipboard"));
    edit->Append(wxID_PASTE, _("&Paste\tCtrl+V"), _("Paste a scan from the clipboard"));
    edit->Append(wxID_DELETE, _("&Delete\tDel"), _("Delete the selected scan or project"));
    edit->AppendSeparator();
    edit->Append(ID_SELECT_ALL, _("&Select all\tCtrl+A"), _("Select all projects or scans"));
    edit->Append(ID_INVERT_SELECTION, _("Invert Selection"));

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_LARGE_PREVIEWS, _("Show Large Preview &Icons"));
    view->AppendRadioItem(ID_2D_ONLY, _("&2D Only\tCtrl+2"));
    view->AppendRadioItem(ID_3D_ONLY, _("&3D Only\tCtrl+3"));
    view->AppendSeparator();
    view->Append(ID_SETTINGS, _("&Settings..."));
    view->AppendSeparator();
    view->AppendCheckItem(ID_LOG_OUTPUT, _("&Log Output\tCtrl+L"));
    view->Check(ID_LOG_OUTPUT, true);

    auto* help = new wxMenu;
    help->Append(wxID_HELP_CONTENTS, _("&Help Contents\tF1"));
    help->AppendSeparator();
    help->Append(wxID_ABOUT, _("&About..."));

    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
}

// Builds the window from the outside in, then connects the services that need finished panels. The
// log writer comes before the processing configuration, whose failure box sends the user to the
// log.
void MainFrame::CreateControls() {
    CreateMenus();
    SetStatusBar(new wxStatusBar(this, ID_STATUSBAR, wxSTB_DEFAULT_STYLE | wxNO_BORDER));

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(frameSizer);
    auto* header =
        new wxPanel(this, ID_HEADER, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* headerSizer = new wxBoxSizer(wxHORIZONTAL);
    header->SetSizer(headerSizer);
    frameSizer->Add(header, 0, wxEXPAND, 5);
    // A missing resource archive leaves the pictures' places empty.
    headerSizer->Add(new wxStaticBitmap(header, wxID_STATIC, GetResourceBitmap("res/Header-Talvo.png"),
                                        wxDefaultPosition, wxSize(106, 24)),
                     0, wxALIGN_CENTER_VERTICAL, 5);
    auto* filler =
        new wxPanel(header, ID_HEADER_FILLER, wxDefaultPosition, wxSize(5, 5), wxTAB_TRAVERSAL | wxNO_BORDER);
    filler->SetBackgroundColour(wxColour(255, 0, 0));
    headerSizer->Add(filler, 1, wxEXPAND);
    headerSizer->Add(new wxStaticBitmap(header, wxID_STATIC, GetResourceBitmap("res/Header-Title.png"),
                                        wxDefaultPosition, wxSize(198, 24)),
                     0, wxALIGN_CENTER_VERTICAL);

    splitter_ = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                     wxSP_3DSASH | wxSP_LIVE_UPDATE | wxNO_BORDER, "splitter");
    // With a minimum of 0 a pane can be dragged shut, which removes it from the split.
    splitter_->SetMinimumPaneSize(0);
    // Most of a height change goes to the upper pane: of 100 extra pixels the content gets 90 and
    // the log 10.
    splitter_->SetSashGravity(0.9);
    contentPanel_ = new wxPanel(splitter_, ID_CONTENT, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    auto* contentSizer = new wxBoxSizer(wxHORIZONTAL);
    contentPanel_->SetSizer(contentSizer);
    notebook_ = new wxNotebook(contentPanel_, ID_NOTEBOOK);
    auto* pageImages = new wxImageList(16, 16, true, 2);
    for (const char* member : {"res/project_management_1.png", "res/analysis.png"}) {
        const wxBitmap picture = GetResourceBitmap(member);
        // An empty place keeps the second page's picture index right.
        pageImages->Add(picture.IsOk() ? picture : wxBitmap(16, 16));
    }
    // AssignImageList hands the list to the notebook, which deletes it; SetImageList would have
    // left that to this class.
    notebook_->AssignImageList(pageImages);

    transferPanel_ = new TransferPanel(notebook_, ID_TRANSFER_PANEL);
    notebook_->AddPage(transferPanel_, _("Project Management"), false, 0);
    // The analysis page's tools take the report and export roads of this
    // window.
    WorkspaceCommands::Set({
        [](int format) { return GenerateReport(format); },
        [this](wxWindow* parent) { return Export3D(parent); },
        [this] { ShowImageExportDialog(); },
        [this] { return Is3DViewShown(); },
        [this] { return CanExportImages(); },
        [this] { return CanGenerateReport(); },
        [this] { return GetViewMixIn(); },
    });
    visuPanel_ = new VisuPanel(notebook_, ID_VISU_PANEL);
    notebook_->AddPage(visuPanel_, _("Analysis"), false, 1);
    contentSizer->Add(notebook_, 1, wxEXPAND | wxALL, 5);

    logView_ = new WxLogView(splitter_, ID_LOG_VIEW);
    logView_->Hide();
    splitter_->SplitHorizontally(contentPanel_, logView_, -1);
    frameSizer->Add(splitter_, 1, wxEXPAND);
    // Unsplit hides the log pane without deleting it, so the window starts with the content alone
    // while logView_ stays valid for a later split.
    splitter_->Unsplit(logView_);

    visuPanel_->CreateControls();
    FitStatusFields(notebook_->GetSelection());

    AppConfig config = GetConfig();
    int units = 0;
    if (config.ReadUnits(units))
        UnitsSelector::GetInstance().SetUnitSystem(units);

    logWriter_ = std::make_shared<GUILogWriter>(this);
    // The handler is bound before Log receives the writer, so it is ready for the first messages.
    Bind(KD_EVT_LOG_MESSAGES, &MainFrame::OnLogMessages, this);
    // Outside developer mode the writer is still created, but Log isn't connected to it.
    if (IsDevMode())
        Log::SetWriter(logWriter_, true);
    else
        Log::ResetWriter();

    LoadProcessingConfiguration();
    SystemEventManager::GetInstance().Start();
    visuPanel_->GetViewPanel()->SetViewMode(ViewMode::view2D);
}

// Loads the user's or the program folder's kernel.cfg, then has the model read its configuration
// and gathers the complaints of that second step into one box. A missing file isn't an error: the
// load is skipped and ReadConfig still runs. A failed load is reported and doesn't stop the
// re-read either.
void MainFrame::LoadProcessingConfiguration() {
    ModelBase* model = Model::GetInstance();
    const std::filesystem::path programFolder =
        std::filesystem::path(KD700PCSWApp::GetExecutablePath().utf8_string()).parent_path();
    const std::filesystem::path file = FindUserFile("kernel.cfg", programFolder);
    if (!file.empty() && !model->LoadConfigFile(file.string()))
        App::ShowMessage(_("Failed to load kernel config file!\n(Please see log output for details.)"),
                         wxOK | wxICON_ERROR);
    // Only the re-read's own complaints are shown: the load reported its own.
    TPX::Logger& logger = TPX::Logger::GetInstance();
    logger.ClearErrorList();
    model->ReadConfig();
    if (!logger.HasErrors())
        return;
    wxString message = _("Errors occurred during reading the kernel config:");
    int number = 0;
    // The list is copied, so the text is built from a fixed set of errors. They are numbered from
    // 1, one to a line, as in "1: ..." and "2: ...".
    const std::deque<std::string> errors = logger.GetErrorList();
    for (const std::string& error : errors)
        message += wxString::Format("\n%d: ", ++number) + wxString::FromUTF8(error);
    // Emptied once more, so that errors already shown don't turn up in a later check of the
    // logger.
    logger.ClearErrorList();
    App::ShowMessage(message, wxOK | wxICON_ERROR);
}

// Runs init.lua if one is found; having none is normal and passes without a message.
void MainFrame::RunInitScript() {
    const std::filesystem::path programFolder =
        std::filesystem::path(KD700PCSWApp::GetExecutablePath().utf8_string()).parent_path();
    const std::filesystem::path script = FindUserFile("init.lua", programFolder);
    if (!luaEngine_ || script.empty())
        return;
    bool ok = false;
    {
        const ScriptStopMessage stop(this);
        Log::Write(Log::info, "Lua", ">>> Execute init script: " + script.string());
        ok = luaEngine_->RunFile(wxString::FromUTF8(script.string()), nullptr, nullptr);
        Log::Write(Log::info, "Lua", "<<< Finished init executing script");
    }
    if (!ok)
        App::ShowMessage(_("Failed to execute init script!\n(Please see log output for details.)"),
                         wxOK | wxICON_ERROR);
}

// Takes out Execute Script and Log Output. The menus are found by their translated titles, so the
// language must be the one CreateMenus used. A second call does no harm: it returns at the first
// item it no longer finds.
void MainFrame::RemoveDeveloperMenus() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    const int fileIndex = bar->FindMenu(_("&File"));
    if (fileIndex == wxNOT_FOUND)
        return;
    wxMenu* file = bar->GetMenu(fileIndex);
    if (!file->FindItem(ID_EXECUTE_SCRIPT))
        return;
    file->Destroy(ID_EXECUTE_SCRIPT);
    const int viewIndex = bar->FindMenu(_("&View"));
    if (viewIndex == wxNOT_FOUND)
        return;
    wxMenu* view = bar->GetMenu(viewIndex);
    if (!view->FindItem(ID_LOG_OUTPUT))
        return;
    view->Destroy(ID_LOG_OUTPUT);
    // The separator before Log Output would now end the menu. CreateMenus gives View seven
    // entries; without Log Output six are left, the one at position 5 is the separator, and
    // removing it leaves Settings last.
    const size_t count = view->GetMenuItemCount();
    if (count > 0 && view->FindItemByPosition(count - 1)->IsSeparator())
        view->Destroy(view->FindItemByPosition(count - 1));
}

// Placement and layout come before Show, so the window doesn't appear in one place and then jump
// to another.
void MainFrame::ShowAtStoredPlace() {
    PrepareFirstShow();
    Layout();
    Show();
}

void MainFrame::PrepareFirstShow() {
    if (preparedForShow_)
        return;
    // Set before the work, so a further call returns at once and can't undo a placement the user
    // has changed since.
    preparedForShow_ = true;
    RestorePlacement();
    // Without a start-up file there is no scan to analyse yet, so the Analysis page is taken off.
    // RemovePage, unlike DeletePage, keeps the page's window alive, and visuPanel_ stays valid.
    if ((!startupFile_.IsOk() || startupFile_.GetFullName().empty()) && notebook_->GetPageCount() > 1)
        notebook_->RemovePage(1);
    Enable(true);
}

// Applies the stored rectangle as ChooseFramePlacement judges it against the first display's
// usable area; with nothing stored it receives an empty optional. The result may carry a full
// rectangle, just a size, or neither, and then the present size stays.
void MainFrame::RestorePlacement() {
    wx::TellFrameExtents(*this);
    SetMinSize(wxSize(800, 600));
    AppConfig config = GetConfig();
    wxRect stored;
    const FramePlacement placement =
        ChooseFramePlacement(config.ReadMainFrameRect(stored) ? std::optional(stored) : std::nullopt,
                             wxDisplay(0u).GetClientArea().GetSize());
    if (placement.rect)
        SetSize(*placement.rect, wxSIZE_AUTO);
    else if (placement.size)
        SetSize(*placement.size);
    bool maximized = false;
    // Maximizing comes after the size is set, so that un-maximizing returns to that size. A
    // placement that asks for it wins over the stored flag, which is then not read.
    if (placement.maximize)
        Maximize(true);
    else if (config.ReadMaximized(maximized))
        Maximize(maximized);
    RestoreSashPositions();
}

// Read once the window is shown: the transfer panel may have to say that its
// archive folder went.
void MainFrame::RestoreSettings() {
    AppConfig config = GetConfig();
    // The history fills the menus it already knows when it loads, so the File menu, index 0, has
    // to be attached first.
    fileHistory_->UseMenu(GetMenuBar()->GetMenu(0));
    config.LoadFileHistory(*fileHistory_);
    transferPanel_->LoadSettings(config);
    config.ReadConfigString("LastOpenScanPath", lastScanFolder_);
    config.ReadConfigString("LastOpenScriptPath", lastScriptPath_);
    config.ReadConfigString("ScriptDir", scriptFolder_);
    ModelBase* model = Model::GetInstance();
    bool dedicatedContrast = false;
    if (config.ReadConfigBool("UseDedicatedContrastOnRawCutplane", dedicatedContrast))
        model->SetUseDedicatedContrastOnRawCutplane(dedicatedContrast);
    // Both lengths are stored in hundredths: the starting values 10 and 50 reach the model as 0.1
    // and 0.5.
    int lineWidth = 10;
    int barLength = 50;
    config.ReadConfigInt("UnscannedAreaLineWidth", lineWidth);
    config.ReadConfigInt("UnscannedAreaBarLength", barLength);
    model->SetUnscannedAreaStyle(lineWidth / 100.0, barLength / 100.0);
}

// The comment sash is moved if a position was stored, whereas the project page's is set in either
// case, starting from 200. The log position is just kept in logSash_, because that pane isn't
// split off yet.
void MainFrame::RestoreSashPositions() {
    AppConfig config = GetConfig();
    int sash = 0;
    if (visuPanel_ && config.ReadVisuCommentSash(sash))
        visuPanel_->SetSashPosition(sash);
    if (transferPanel_) {
        int containerSash = 200;
        config.ReadConfigInt("Positions/PrjMgmntContainerSash", containerSash);
        transferPanel_->SetSashPosition(containerSash);
    }
    config.ReadConfigInt("Positions/LogSash", logSash_);
}

void MainFrame::OnCloseWindow(wxCloseEvent& event) {
    // The window manager's close can reach the window between the paints of
    // long work, whose message keeps the user's input for after it: the close
    // is carried out then, from the timer, which no such paint runs.
    if (Progress::WorkRunning() && event.CanVeto()) {
        event.Veto();
        // Starting a running timer restarts it, so several close requests during the work end in
        // one pending attempt.
        closeTimer_.StartOnce(250);
        return;
    }
    Destroy();
}

// Returns false, with the window untouched, while work runs or when the session won't be left.
// Nothing before those two tests may have an effect, because the user goes on working after a
// refusal. From there on the order is: stop the sources of events, store the layout, drop the
// failure notice, and let wxWidgets delete the window.
bool MainFrame::Destroy() {
    // A close asked for while long work runs (the window manager's, between
    // the work's paints) is dropped as the user's other input then is: its
    // save and its box must not run inside the work, under its message.
    if (Progress::WorkRunning())
        return false;
    if (!session_->Leave(ScanSession::Leaving::program))
        return false;
    removedScanTimer_.Stop();
    // No drive scan may reach the panels while they go.
    SystemEventManager::GetInstance().Stop();
    // An open log pane is folded away first, and logSash_ is read for storing after that.
    if (splitter_->IsSplit())
        ToggleLogPane();
    AppConfig config = GetConfig();
    // A negative sash position counts from the bottom edge: -150 gives the lower pane 150 pixels.
    // A value of 0 or more isn't written, and the stored position remains as it was.
    if (logSash_ < 0)
        config.WriteConfigInt("Positions/LogSash", logSash_);
    // A maximized or minimized window's rectangle isn't its normal place, so the one stored
    // earlier is kept for RestorePlacement. The maximized flag is written in both cases.
    if (!IsMaximized() && !IsIconized())
        config.WriteMainFrameRect(GetRect());
    config.WriteMaximized(IsMaximized());
    config.WriteVisuCommentSash(visuPanel_->GetSashPosition());
    config.WriteConfigInt("Positions/PrjMgmntContainerSash", transferPanel_->GetSashPosition());
    transferPanel_->SaveSettings(config);
    // No box without the window it belongs to.
    SettingsStore::GetInstance().SetFailureNotice({});
    // The deletion is normally put off until pending events are handled, so the destructor runs
    // some time after this returns.
    return wxTopLevelWindowBase::Destroy();
}

// Log loses its writer first, because that writer was given this window's pointer.
MainFrame::~MainFrame() {
    Log::ResetWriter();
    // Scripts must not reach the window through a connector that is gone.
    if (Lua::GlobalGuiConnector == luaConnector_.get())
        Lua::GlobalGuiConnector = nullptr;
    WorkspaceCommands::Set({});
    // The model outlives the window; its views go with their panels.
}

// Gives null until the analysis panel and its view panel exist, so callers have to test the
// result.
VtkWindowMixIn* MainFrame::GetViewMixIn() const {
    if (!visuPanel_ || !visuPanel_->GetViewPanel())
        return nullptr;
    return visuPanel_->GetViewPanel()->GetMixIn();
}

// Answers false, rather than failing, while the panels are still missing.
bool MainFrame::Is3DViewShown() const {
    return visuPanel_ && visuPanel_->GetViewPanel() &&
           visuPanel_->GetViewPanel()->GetViewMode() == ViewMode::view3D;
}
