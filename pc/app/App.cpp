#include "pc/app/App.h"
#include "pc/shell/UserMessage.h"

#include "base/lua/LuaEngine.h"
#include "base/lua/report/Generator.h"
#include "base/lua/report/MessageBoxes.h"
#include "base/model/Model.h"
#include "base/project/Mr50Kernel.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanVersions.h"
#include "base/vis/KeptTransformPlans.h"
#include "base/vis/gl/GLInfo.h"
#include "base/vis/gl/VtkOpenGLOffscreenRenderWindow.h"
#include "common/AppModule.h"
#include "common/AppModules.h"
#include "common/Log.h"
#include "common/LogBufferedWriter.h"
#include "common/LogMsg.h"
#include "common/LogWriter.h"
#include "common/OptionMap.h"
#include "pc/app/AboutDlg.h"
#include "pc/app/DisclaimerDlg.h"
#include "pc/app/DownloadProgressDlg.h"
#include "pc/app/MainFrame.h"
#include "pc/app/StartUpdateChkThread.h"
#include "pc/shell/AppConfig.h"
#include "pc/shell/LanguageList.h"
#include "pc/shell/StartupRules.h"
#include "pc/wx/GuiHelpers.h"
#include "pc/wx/WindowSystem.h"
#include "rebar/core/RZKernel.h"

#include <wx/cmdline.h>
#include <wx/debugrpt.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/stdpaths.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kCatalogueName = "KD700PCSW";

// Copies a file to a new file only its owner may read, made exclusively so
// that nothing planted at the target's name is followed or written through.
bool CopyOwnerOnly(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::ifstream in(source, std::ios::binary);
    bool ok = static_cast<bool>(in);
    char buffer[65536];
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize n = in.gcount();
        ok = n == 0 || ::write(fd, buffer, static_cast<std::size_t>(n)) == n;
    }
    ok = ::close(fd) == 0 && ok && in.eof();
    if (!ok)
        std::filesystem::remove(target, ignored);
    return ok;
}

// The report generator's failures as error boxes of their own.
class ReportMessageBoxes : public Report::MessageBoxes {
public:
    void ShowError(const std::string& text) override {
        App::ShowMessage(wxGetTranslation(wxString::FromUTF8(text)), wxOK | wxICON_ERROR | wxCENTRE);
    }
};

// Adds the program's catalogue. Its texts are declared to be in no known
// language, so that the library loads a real file even for an English
// locale, where it would otherwise take the texts themselves for the
// translation and report success.
bool AddProgramCatalogue(wxLocale& locale) {
    return locale.AddCatalog(kCatalogueName, wxLANGUAGE_UNKNOWN, wxString());
}

// Whether the language's catalogue loads, tried on a locale that goes at once.
// A system without the C library's locale of that name still gets the
// translation: only the catalogue decides.
bool CatalogueLoads(int language) {
    wxLocale trial;
    trial.Init(language, wxLOCALE_DONT_LOAD_DEFAULT);
    return AddProgramCatalogue(trial);
}

} // namespace

KD700PCSWApp::KD700PCSWApp() {
    Log::SetWriter(std::make_shared<Log::BufferedWriter>(), false);
    if (curl_global_init(CURL_GLOBAL_ALL) != 0)
        Log::Write(Log::error, "cURL", "curl_global_init() failed");
    if (!wxSocketBase::Initialize())
        Log::Write(Log::error, "wx", "wxSocketBase::Initialize() failed");
    runningMarker_ = std::make_unique<RunningMarker>("TalvoPravikKD700IsRunning.lock");
    wxHandleFatalExceptions(true);
    Mr50Kernel::Instance().CreateDefaultModules();
}

KD700PCSWApp::~KD700PCSWApp() {
    if (wxSocketBase::IsInitialized())
        wxSocketBase::Shutdown();
    curl_global_cleanup();
}

wxString KD700PCSWApp::GetExecutablePath() {
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetFullPath();
}

void KD700PCSWApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    AddProgramOptions(parser);
}

bool KD700PCSWApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    ApplyProgramOptions(parser, startupFile_);
    return wxApp::OnCmdLineParsed(parser);
}

bool KD700PCSWApp::OnInit() {
    Log::RegisterLevels();
    App::RegisterModuleIds();
    HDF::RegisterEnums();
    // A rejected command line has had its usage message; start-up goes on
    // without options.
    wxApp::OnInit();
    wx::WidenMessageBoxesToTheirTitles();

    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxImage::AddHandler(new wxICOHandler);
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    App::Modules& modules = App::Modules::GetInstance();
    modules.SetAvailable(App::ModuleId::KD700_EM_DATA, true);
    const GLInfo glInfo;
    SetAppName("Talvo Pravik KD 700");
    const wxString localeFolder = wxFileName(GetExecutablePath()).GetPath() + wxFILE_SEP_PATH + "locale";
    languageDir_ = localeFolder;
    {
        // Locales the system lacks would each leave a message.
        wxLogNull quiet;
        LanguageList::Instance().Build(kCatalogueName, localeFolder);
    }
    CacheFolder();
    transformPlans_ = std::make_unique<KeptTransformPlans>(KeptTransformPlans::UserFile());

    AppConfig config = GetConfig();
    bool storedEmActive = false;
    config.ReadConfigBool("EMSensorActive", storedEmActive);
    emActive_ = ::IsEmActive(storedEmActive);
    modules.SetAvailable(App::ModuleId::KD700_EM_DATA, emActive_);
    // The archive lists follow folders and scans that other programs add;
    // a stored switch read below may turn the watcher off.
    modules.SetAvailable(App::ModuleId::KD700_FILESYSTEM_OBSERVER, true);
    modules.SetEnabled(App::ModuleId::KD700_FILESYSTEM_OBSERVER, true);

    LoadTranslations(localeFolder);
    Model::GetInstance()->SetUILanguage(LanguageList::ToLegacyLanguageId(GetLanguage()));

    std::ostringstream options;
    for (const char* name : {"dev_mode", "emsensor", "noglcheck"})
        if (OptionMap::IsSet(name))
            options << name << " : " << OptionMap::Get(name) << "\n";
    if (!options.str().empty())
        Log::Write(Log::info, "Options", options.str());
    for (App::Module& entry : modules)
        config.ReadModuleStates("Modules", entry);
    std::string report;
    Log::Write(Log::info, "OpenGL", glInfo.GetReport(report));
    if (!OptionMap::IsSet("noglcheck") && !IsOpenGLSufficient(glInfo))
        ShowInsufficientOpenGLMessage();
    if (!AllowsFramebufferObjects(glInfo))
        FramebufferObjectsAllowed = false;

    bool noDisclaimer = false;
    config.ReadConfigBool("NoDisclaimer", noDisclaimer);
    if (!noDisclaimer) {
        auto* disclaimer =
            new DisclaimerDlg(nullptr, DisclaimerDlg::ID_DIALOG, _("Disclaimer"), wxDefaultPosition,
                              wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
        disclaimer->SetLanguageDir(languageDir_);
        const int answer = disclaimer->ShowModal();
        disclaimer->Destroy();
        if (answer != wxID_OK)
            return false;
    }

    mainFrame_ = new MainFrame(nullptr, MainFrame::ID_FRAME, wxGetTranslation("Talvo Pravik KD 700"),
                               wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
    // The program file carries no icon of its own here: it comes from the
    // resource archive.
    mainFrame_->SetIcon(GetResourceIcon("res/kd700pravik.ico"));
    if (!IsDevMode())
        mainFrame_->RemoveDeveloperMenus();
    if (!startupFile_.empty())
        mainFrame_->SetStartupFile(wxFileName(startupFile_));
    mainFrame_->ShowAtStoredPlace();

    mainFrame_->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { AboutDlg::ShowModal(mainFrame_, languageDir_, -1); },
        wxID_ABOUT);
    DownloadProgressDlg::InstallAsDownloadView();
    Bind(EVT_FIRMWARE_UPDATE_AVAILABLE, &KD700PCSWApp::OnFirmwareUpdateAvailable, this);
    Bind(EVT_SOFTWARE_UPDATE_AVAILABLE, &KD700PCSWApp::OnSoftwareUpdateAvailable, this);
    if (!StartUpdateChkThread::GetInstance().Run(this))
        Log::Write(Log::error, "Updater", "Couldn't run updater thread!");
    return true;
}

void KD700PCSWApp::OnFirmwareUpdateAvailable(wxCommandEvent&) { OfferUpdate(AboutDlg::PAGE_DEVICE); }

void KD700PCSWApp::OnSoftwareUpdateAvailable(wxCommandEvent&) { OfferUpdate(AboutDlg::PAGE_SOFTWARE); }

void KD700PCSWApp::OfferUpdate(int page) {
    // The check's thread never looks at windows; whether the main window is
    // up is decided here, on the GUI thread.
    if (mainFrame_ == nullptr || GetTopWindow() != mainFrame_)
        return;
    if (App::ShowMessage(
            _("A new version of Pravik KD 700 / KD 700 / LX 20 software is available.\nWould you like to "
              "update now?"),
            wxYES_NO | wxICON_INFORMATION, mainFrame_) != wxYES)
        return;
    AboutDlg::ShowModal(mainFrame_, languageDir_, page);
}

void KD700PCSWApp::LoadTranslations(const wxString& localeFolder) {
    // The library's own complaints about missing system locales stay out of
    // sight; the catalogue's absence has its own box below.
    std::optional<wxLogNull> quiet(std::in_place);
    int language = wxLANGUAGE_ENGLISH;
    bool showMessage = false;
    const int stored = GetConfig().ReadLanguage();
    if (stored != -1) {
        language = stored;
    } else {
        const int system = wxLocale::GetSystemLanguage();
        if (system != wxLANGUAGE_UNKNOWN)
            language = system;
    }
    wxLocale::AddCatalogLookupPathPrefix(localeFolder);
    if (!CatalogueLoads(language)) {
        showMessage = stored != -1;
        language = CatalogueLoads(wxLANGUAGE_ENGLISH_UK) ? wxLANGUAGE_ENGLISH_UK : wxLANGUAGE_DEFAULT;
    }
    // A locale object can be initialised once only.
    locale_.reset();
    locale_ = std::make_unique<wxLocale>();
    locale_->Init(language, wxLOCALE_DONT_LOAD_DEFAULT);
    if (!AddProgramCatalogue(*locale_))
        showMessage = true;
    languageDir_ = localeFolder + wxFILE_SEP_PATH + locale_->GetCanonicalName();
    quiet.reset();
    if (showMessage)
        wxMessageBox("Translation file has not been found. Default wording will be used.",
                     wxGetTranslation("Talvo Pravik KD 700"), wxOK | wxICON_INFORMATION);
}

int KD700PCSWApp::OnExit() {
    StartUpdateChkThread::GetInstance().Stop();
    if (reportGenerator_)
        reportGenerator_->Cleanup();
    // The model goes while the libraries it renders with are still whole,
    // not among the process's exit handlers.
    Model::DeleteInstance();
    transformPlans_.reset();
    return wxApp::OnExit();
}

void KD700PCSWApp::ShowHelp(const wxString&) {
    if (mainFrame_)
        mainFrame_->ShowHelpPage();
}

void KD700PCSWApp::ShowInsufficientOpenGLMessage() {
    wxMessageBox(
        wxGetTranslation("Requirements") +
            ":\nOpenGL 3.0\r\nor\r\nOpenGL 2.1 with GL_ARB_framebuffer_object or GL_EXT_framebuffer_object",
        wxGetTranslation("Insufficient OpenGL profile"), wxOK | wxICON_ERROR | wxCENTRE);
}

wxString KD700PCSWApp::GetDefaultDocumentDir() const {
    if (const auto scan = Model::GetInstance()->GetCurrentScan()) {
        wxFileName file(wxString::FromUTF8(scan->GetFileName()));
        file.MakeAbsolute();
        return file.GetPath(wxPATH_GET_VOLUME);
    }
    return wxStandardPaths::Get().GetDocumentsDir();
}

Report::Generator& KD700PCSWApp::GetReportGenerator() {
    ModelBase* model = Model::GetInstance();
    if (!reportGenerator_) {
        const wxString scriptFolder = mainFrame_ ? mainFrame_->GetScriptFolder() : wxString();
        reportGenerator_ = std::make_unique<Report::Generator>(
            mainFrame_ ? mainFrame_->GetLuaEngine() : std::make_shared<LuaEngine>(nullptr),
            scriptFolder.utf8_string(), wxFileName(GetExecutablePath()).GetPath().utf8_string(),
            GetLocaleCanonicalName().utf8_string(), true, false, std::make_shared<ReportMessageBoxes>());
    }
    const bool show2D = model->Is2DRenderingEnabled();
    reportGenerator_->SetShow2D(show2D);
    reportGenerator_->SetShow3D(!show2D);
    return *reportGenerator_;
}

int KD700PCSWApp::FilterEvent(wxEvent& event) {
    if (event.GetEventType() != wxEVT_KEY_DOWN || mainFrame_ == nullptr || GetTopWindow() != mainFrame_)
        return Event_Skip;
    auto& key = static_cast<wxKeyEvent&>(event);
    mainFrame_->OnKeyDown(key);
    return key.GetSkipped() ? Event_Skip : Event_Processed;
}

void KD700PCSWApp::OnFatalException() {
    DebugReport report;
    report.AddAll(wxDebugReport::Context_Exception);
    if (!currentScanPath_.empty() && wxFileExists(currentScanPath_))
        report.AddFile(currentScanPath_, "current scan");
    if (wxDebugReportPreviewStd().Show(report))
        report.Process();
}

bool DebugReport::DoProcess() {
    // The library would write its zip beside the report folder, under the
    // very name of the copy, which would then replace it with nothing; inside
    // the private report folder it goes with the report.
    SetCompressedFileDirectory(GetDirectory());
    if (!wxDebugReportCompress::DoProcess())
        return false;
    const wxString zip = GetCompressedFileName();
    const wxString copy = GetDirectory() + ".zip";
    if (!CopyOwnerOnly(std::filesystem::path(zip.utf8_string()), std::filesystem::path(copy.utf8_string())))
        return false;
    copyPath_ = copy;
    return true;
}
