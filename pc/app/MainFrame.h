#pragma once

#include "base/lua/GuiConnector.h"
#include "base/scan/Scan.h"
#include "base/session/ScanSession.h"
#include "pc/app/ScanSessionWindow.h"
#include "pc/transfer/TransferPanel.h"

#include <wx/bookctrl.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

class GUILogWriter;
class LuaEngine;
class ScanSessionBoxes;
class VisuPanel;
class VtkWindowMixIn;
class WxLogView;
class wxFileHistory;
class wxNotebook;
class wxPanel;
class wxSplitterWindow;

// The program's one top-level window: menus, status bar, header, the notebook
// with the project-management and analysis pages above the hidden log pane.
// It owns the script engine, the recent-file history and the start-up timer,
// and it is where scans are opened into the model and saved.
class MainFrame : public wxFrame, private ScanSessionWindow {
public:
    // Window and command ids.
    enum : int {
        ID_FRAME = 11001,
        ID_REPORT_DOC = 11004,
        ID_REPORT_HTML = 11005,
        ID_STATUSBAR = 11008,
        ID_REVERT = 11010,
        ID_EXECUTE_SCRIPT = 11011,
        ID_EXPORT_3D = 11012,
        ID_SELECT_ALL = 11013,
        ID_INVERT_SELECTION = 11014,
        ID_LARGE_PREVIEWS = 11015,
        ID_2D_ONLY = 11016,
        ID_3D_ONLY = 11017,
        ID_IMAGE_EXPORT = 11018,
        ID_SETTINGS = 11019,
        ID_LOG_OUTPUT = 11020,
        ID_HEADER = 11021,
        ID_HEADER_FILLER = 11022,
        ID_SPLITTER = 11023,
        ID_CONTENT = 11024,
        ID_NOTEBOOK = 11025,
        ID_TRANSFER_PANEL = 11026,
        ID_VISU_PANEL = 11052,
        ID_LOG_VIEW = 11085,
    };

    MainFrame();
    MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
              const wxSize& size, long style);
    ~MainFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                const wxSize& size, long style);
    bool Destroy() override;

    void RemoveDeveloperMenus();
    // Shows the window once, as it stays: at its stored place and size with
    // its sashes, laid out, its pages as the start-up file needs them and
    // enabled. Shown first and placed by the start-up timer, it would appear
    // disabled at the default place and stay half drawn while the start-up
    // file opens.
    void ShowAtStoredPlace();
    // What the start-up timer restores besides the placement.
    void RestoreSettings();
    void RestoreSashPositions();
    void SetStartupFile(const wxFileName& file) { startupFile_ = file; }

    // Opening and saving.
    // Whether the model holds the file now; a failure was shown to the user.
    bool LoadScan(const wxFileName& file, bool convert);
    // The Open command with the file chosen in its dialog.
    void OpenScanFile(const wxFileName& file);
    // Writes the open scan's settings into its file; when another program
    // or window saved the file since this window read or wrote it, the user
    // chooses what happens to the changes.
    void SaveScan();
    bool SaveScanAs();
    bool IsCurrentScanReadable() const;
    // The open scan's file, absolute; none without a scan.
    wxFileName GetOpenScanFile() const { return session_->File(); }

    void SelectPage(int page);
    void SetPageStatusText(int page, const wxString& text, int field);
    void UpdateTitle() override;
    void ResetTitle() override;
    // Says once that the open scan's file was removed; the scan and its
    // changes stay.
    void CheckCurrentScanExists();
    void OnKeyDown(wxKeyEvent& event);
    // Opens the help page of the language in use, else the English one.
    void ShowHelpPage();

    VtkWindowMixIn* GetViewMixIn() const;
    bool Is3DViewShown() const;
    VisuPanel* GetVisuPanel() const { return visuPanel_; }
    TransferPanel* GetTransferPanel() const { return transferPanel_; }
    wxNotebook* GetNotebook() const { return notebook_; }
    std::shared_ptr<LuaEngine> GetLuaEngine() const { return luaEngine_; }
    // The report scripts' folder from the settings ("ScriptDir"); empty for
    // the program folder.
    wxString GetScriptFolder() const { return scriptFolder_; }
    WxLogView* GetLogView() const { return logView_; }

    // The script, report and export commands; the analysis page's tools call
    // them too.
    // Writes a report of the open scan in the format (a
    // Report::Generator::OutputFormat number) and opens it with the desktop's
    // program for it; false with an error box otherwise.
    static bool GenerateReport(int format);
    // Exports the analysis page's scene as an X3D file chosen by the user.
    bool Export3D(wxWindow* parent);
    // A scan is open whose file is still readable and whose data is loaded.
    bool CanExportImages() const;
    // The image export dialog for the open scan, modal; without off-screen
    // rendering the missing OpenGL capability is reported instead.
    void ShowImageExportDialog();
    // A scan is open and the analysis page renders one of its views.
    bool CanGenerateReport() const;
    // Answers in place of the file dialogs of the script and 3D-export
    // commands: the chosen path, or empty for a cancel. Unset, the dialogs
    // ask.
    using PathChooser = std::function<wxString(const wxString& folder, const wxString& name)>;
    void SetScriptPathChooser(PathChooser chooser) { chooseScriptPath_ = std::move(chooser); }
    void SetExportPathChooser(PathChooser chooser) { chooseExportPath_ = std::move(chooser); }

    // Save As copies the open scan file with this; a test may put a failing
    // copy in its place.
    using FileCopier = ScanSession::FileCopier;
    void SetFileCopier(FileCopier copier);
    // Answers in place of the save dialog of Save As: the chosen path, or
    // empty for a cancel. Unset, the dialog asks.
    using SavePathChooser = ScanSessionWindow::SavePathChooser;
    void SetSavePathChooser(SavePathChooser chooser) { chooseSavePath_ = std::move(chooser); }

private:
    // Scripts reach the analysis page's 3D render view through the connector.
    class LuaGuiConnector : public Lua::GuiConnector, public Lua::View3D {
    public:
        explicit LuaGuiConnector(MainFrame* frame) : frame_(frame) {}
        void Print(const wxString& text) override;
        void SwitchToVisuPanel() override;
        void SwitchToTransferPanel() override;
        std::string GetApplicationPath() override;
        ModelBase* GetModel() override;
        Lua::View3D* GetView3D() override;
        vtkRenderer* GetRenderer() override;
        void Render() override;
        wxImage GrabImage(unsigned antialiasFrames) override;

    private:
        MainFrame* frame_;
    };

    class TransferPanelListener : public TransferPanel::Listener {
    public:
        explicit TransferPanelListener(MainFrame* frame) : frame_(frame) {}
        void OnContentChanged() override;
        void OnScanRenamed() override { frame_->UpdateTitle(); }
        void OnOpenScanDeleted() override;

    private:
        MainFrame* frame_;
    };

    // The open scan's steps show in this window.
    wxWindow* BoxParent() override { return this; }
    void CommitPendingEdits() override;
    void ShowAnalysisPage() override;
    void SelectAnalysisPage() override;
    void ResetAnalysisCamera() override;
    void EnableAnalysisPage(bool enable) override;
    void RefreshArchiveForFile(const wxFileName& file) override;
    std::shared_ptr<Filesystem::DirObserver> GetArchiveObserver() override;
    const SavePathChooser& GetSavePathChooser() const override { return chooseSavePath_; }

    void Init();
    void CreateControls();
    void CreateMenus();
    void LoadProcessingConfiguration();
    void RunInitScript();
    bool IsPageShown(wxWindow* page) const;
    bool IsPageCurrent(wxWindow* page) const;
    void ToggleLogPane();
    // Places the window, keeps the analysis page only for a start-up file
    // and enables the window; once.
    void PrepareFirstShow();
    void RestorePlacement();

    // Commands and update rules.
    void OnWindowCreate(wxWindowCreateEvent& event);
    void OnClearLog(wxCommandEvent& event);
    void OnUpdateClearLog(wxUpdateUIEvent& event);
    void OnOpenScanFile(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnRevert(wxCommandEvent& event);
    void OnUpdateRevert(wxUpdateUIEvent& event);
    void OnUpdateSaveAs(wxUpdateUIEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnUpdateCut(wxUpdateUIEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnUpdateCopy(wxUpdateUIEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnUpdatePaste(wxUpdateUIEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUpdateDelete(wxUpdateUIEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnUpdateSelectAll(wxUpdateUIEvent& event);
    void OnInvertSelection(wxCommandEvent& event);
    void OnUpdateInvertSelection(wxUpdateUIEvent& event);
    void OnLargePreviews(wxCommandEvent& event);
    void OnUpdateLargePreviews(wxUpdateUIEvent& event);
    void On2DOnly(wxCommandEvent& event);
    void OnUpdate2DOnly(wxUpdateUIEvent& event);
    void On3DOnly(wxCommandEvent& event);
    void OnUpdate3DOnly(wxUpdateUIEvent& event);
    void OnExecuteScript(wxCommandEvent& event);
    void OnGenerateReport(wxCommandEvent& event);
    void OnUpdateGenerateReport(wxUpdateUIEvent& event);
    void OnExport3D(wxCommandEvent& event);
    void OnUpdateExport3D(wxUpdateUIEvent& event);
    void OnImageExport(wxCommandEvent& event);
    void OnUpdateImageExport(wxUpdateUIEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnToggleLogOutput(wxCommandEvent& event);
    void OnUpdateLogOutput(wxUpdateUIEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    // The project page writes nothing into the scan's fields of the status
    // bar: there its hints have the bar's whole width.
    void FitStatusFields(int page);
    void OnContextHelp(wxHelpEvent& event);
    void OnLogMessages(wxThreadEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnArchiveDirChanged(wxCommandEvent& event);

    wxSplitterWindow* splitter_ = nullptr;
    wxPanel* contentPanel_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    TransferPanel* transferPanel_ = nullptr;
    VisuPanel* visuPanel_ = nullptr;
    WxLogView* logView_ = nullptr;
    int logSash_ = -80;
    std::shared_ptr<GUILogWriter> logWriter_;
    std::unique_ptr<wxFileHistory> fileHistory_;
    std::shared_ptr<LuaEngine> luaEngine_;
    TransferPanelListener transferListener_{this};
    std::unique_ptr<ScanSessionBoxes> sessionBoxes_;
    std::unique_ptr<ScanSession> session_;
    // The project page's name and comment of the open scan go through it.
    std::unique_ptr<OpenScanWriter::InPlace> sessionWrites_;
    std::vector<wxString> pageStatusTexts_[2];
    wxString lastScanFolder_;
    wxString lastScriptPath_;
    std::unique_ptr<LuaGuiConnector> luaConnector_;
    wxString scriptFolder_;
    wxTimer startupTimer_;
    // Another program, window or file manager may remove the open scan's
    // file at any time: looked at every second.
    wxTimer removedScanTimer_;
    // A close that came during long work, carried out once it has ended.
    wxTimer closeTimer_;
    wxFileName startupFile_;
    bool preparedForShow_ = false;
    SavePathChooser chooseSavePath_;
    PathChooser chooseScriptPath_;
    PathChooser chooseExportPath_;

    wxDECLARE_EVENT_TABLE();
};
