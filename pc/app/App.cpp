#include "pc/app/App.h"

#include "base/model/Model.h"
#include "base/project/Mr50Kernel.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanVersions.h"
#include "base/vis/gl/GLInfo.h"
#include "common/AppModule.h"
#include "common/AppModules.h"
#include "common/Log.h"
#include "common/LogBufferedWriter.h"
#include "common/LogMsg.h"
#include "common/LogWriter.h"
#include "common/OptionMap.h"
#include "pc/app/MainFrame.h"
#include "pc/shell/AppConfig.h"
#include "pc/shell/StartupRules.h"
#include "rebar/core/RZKernel.h"

#include <wx/cmdline.h>
#include <wx/debugrpt.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
    CacheFolder();

    AppConfig config = GetConfig();
    bool storedEmActive = false;
    config.ReadConfigBool("EMSensorActive", storedEmActive);
    emActive_ = ::IsEmActive(storedEmActive);
    modules.SetAvailable(App::ModuleId::KD700_EM_DATA, emActive_);

    LoadTranslations();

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

    mainFrame_ = new MainFrame(nullptr, MainFrame::ID_FRAME, wxGetTranslation("Talvo Pravik KD 700"),
                               wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
    mainFrame_->Show();
    if (!IsDevMode())
        mainFrame_->RemoveDeveloperMenus();
    if (!startupFile_.empty())
        mainFrame_->SetStartupFile(wxFileName(startupFile_));
    return true;
}

void KD700PCSWApp::LoadTranslations() {
    const wxFileName program(GetExecutablePath());
    const wxString localeFolder = program.GetPath() + wxFILE_SEP_PATH + "locale";
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(localeFolder);
    // The catalogue is chosen by its language alone: the C library need not
    // have a locale of that name installed.
    translations->SetLanguage(wxLANGUAGE_ENGLISH_UK);
    canonicalName_ = wxUILocale::GetLanguageCanonicalName(wxLANGUAGE_ENGLISH_UK);
    languageDir_ = localeFolder + wxFILE_SEP_PATH + canonicalName_;
    if (!translations->AddCatalog(kCatalogueName, wxLANGUAGE_UNKNOWN))
        wxMessageBox("Translation file has not been found. Default wording will be used.",
                     wxGetTranslation("Talvo Pravik KD 700"), wxOK | wxICON_INFORMATION);
}

int KD700PCSWApp::OnExit() {
    // The model goes while the libraries it renders with are still whole,
    // not among the process's exit handlers.
    Model::DeleteInstance();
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
    if (!wxDebugReportCompress::DoProcess())
        return false;
    const wxString zip = GetCompressedFileName();
    const wxString copy = GetDirectory() + ".zip";
    if (!CopyOwnerOnly(std::filesystem::path(zip.utf8_string()), std::filesystem::path(copy.utf8_string())))
        return false;
    copyPath_ = copy;
    return true;
}
