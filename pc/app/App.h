#pragma once

#include <wx/app.h>
#include <wx/debugrpt.h>
#include <wx/intl.h>
#include <wx/string.h>

#include <memory>

class KeptTransformPlans;
class MainFrame;
class RunningMarker;
namespace Report {
class Generator;
}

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
    wxString GetLocaleCanonicalName() const { return locale_ ? locale_->GetCanonicalName() : wxString(); }
    // The numeric language of the locale; wxLANGUAGE_UNKNOWN before one is
    // chosen.
    int GetLanguage() const { return locale_ ? locale_->GetLanguage() : wxLANGUAGE_UNKNOWN; }
    wxString GetLanguageDir() const { return languageDir_; }
    // The file a crash report takes along: the open scan's.
    void SetCurrentScanPath(const wxString& path) { currentScanPath_ = path; }
    bool IsEmActive() const { return emActive_; }
    void ShowHelp(const wxString& section);
    void ShowInsufficientOpenGLMessage();
    wxString GetDefaultDocumentDir() const;
    // The one report generator, told which of the 2D and 3D views is shown.
    Report::Generator& GetReportGenerator();
    MainFrame* GetMainFrame() const { return mainFrame_; }

    // Chooses the language (the stored one, else the system's, else English)
    // whose catalogue loads from the locale folder, falling back to English
    // (UK) and then the system default; sets the language folder. Shows the
    // missing-catalogue box when a stored language or every fallback fails.
    void LoadTranslations(const wxString& localeFolder);

private:
    void OnFirmwareUpdateAvailable(wxCommandEvent& event);
    void OnSoftwareUpdateAvailable(wxCommandEvent& event);
    // Asks whether to update now and opens the About dialog on that page.
    void OfferUpdate(int page);

    std::unique_ptr<RunningMarker> runningMarker_;
    MainFrame* mainFrame_ = nullptr;
    std::unique_ptr<wxLocale> locale_;
    std::unique_ptr<Report::Generator> reportGenerator_;
    std::unique_ptr<KeptTransformPlans> transformPlans_;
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
