#pragma once

#include <wx/app.h>
#include <wx/debugrpt.h>
#include <wx/string.h>

#include <memory>

class MainFrame;
class RunningMarker;

// The program's application object: start-up and shut-down, and the
// process-wide services the windows ask for (program path, language folder,
// help, the scan opened last, the default folder of save dialogs).
class KD700PCSWApp : public wxApp {
public:
    KD700PCSWApp();
    ~KD700PCSWApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnFatalException() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    int FilterEvent(wxEvent& event) override;

    static wxString GetExecutablePath();
    wxString GetLocaleCanonicalName() const { return canonicalName_; }
    wxString GetLanguageDir() const { return languageDir_; }
    wxString GetCurrentScanPath() const { return currentScanPath_; }
    void SetCurrentScanPath(const wxString& path) { currentScanPath_ = path; }
    bool IsEmActive() const { return emActive_; }
    void ShowHelp(const wxString& section);
    void ShowInsufficientOpenGLMessage();
    wxString GetDefaultDocumentDir() const;

    // The translation catalogue of the program folder's "locale" folder; sets
    // the language folder. Shows the missing-catalogue box when it fails.
    void LoadTranslations();

private:
    std::unique_ptr<RunningMarker> runningMarker_;
    MainFrame* mainFrame_ = nullptr;
    wxString canonicalName_;
    wxString languageDir_;
    wxString startupFile_;
    wxString currentScanPath_;
    bool emActive_ = false;
};

wxDECLARE_APP(KD700PCSWApp);

// The crash report: besides the library's own packing, a copy of the zip
// file beside the report folder, which outlives the report.
class DebugReport : public wxDebugReportCompress {
public:
    // The copy made by the last DoProcess; empty before.
    const wxString& GetCopyPath() const { return copyPath_; }

protected:
    bool DoProcess() override;

private:
    wxString copyPath_;
};
