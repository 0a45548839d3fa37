#include "AboutDlg.h"
#include "pc/shell/UserMessage.h"

#include "StartUpdateChkThread.h"
#include "base/device/SystemEventManager.h"
#include "base/project/PathText.h"
#include "base/project/StagedCopy.h"
#include "base/scan/ScanVersions.h"
#include "base/vis/gl/GLInfo.h"
#include "common/Enum.h"
#include "common/Version.h"
#include "pc/app/App.h"
#include "pc/app/MainFrame.h"
#include "pc/shell/StartupRules.h"
#include "pc/shell/UpdateCheck.h"
#include "pc/wx/FontLabel.h"
#include "pc/wx/GuiHelpers.h"
#include "pc/wx/StandardDialog.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

namespace {

enum {
    ID_VERSION = 11101,
    ID_NOTEBOOK,
    ID_ONLINE_PAGE,
    ID_MAKER_BUTTON,
    ID_PORTAL_BUTTON,
    ID_SOFTWARE_PAGE,
    ID_CHECK_SOFTWARE,
    ID_SOFTWARE_HEADING,
    ID_SOFTWARE_TITLE,
    ID_SOFTWARE_NOTES_HEADING,
    ID_SOFTWARE_NOTES,
    ID_INSTALL_SOFTWARE,
    ID_DEVICE_PAGE,
    ID_CHECK_DEVICE,
    ID_DEVICE_HEADING,
    ID_DEVICE_TITLE,
    ID_DEVICE_NOTES_HEADING,
    ID_DEVICE_NOTES,
    ID_DOWNLOAD_DEVICE,
    ID_PREPARE_STICK,
    ID_COPYRIGHT_PAGE,
    ID_LICENCE_TEXT,
    ID_DISCLAIMER_PAGE,
    ID_COMPATIBILITY_PAGE,
    ID_COMPATIBILITY_REPORT,
};

void Inform(const wxString& text, long icon) { App::ShowMessage(text, wxOK | icon); }

wxStaticText* Heading(wxWindow* parent, wxWindowID id, const wxString& text, int points) {
    return CreateFontLabel(parent, text,
                           wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD), id);
}

bool IsNewer(const wxString& remote, const wxString& local) {
    int remoteNumber = 0;
    int localNumber = 0;
    return ParseVersionNumber(remote, remoteNumber) && ParseVersionNumber(local, localNumber) &&
           remoteNumber > localNumber;
}

wxString BuildNumber() { return wxString::FromUTF8(GetBuildNumber()); }

// An update page: check button, heading, title, release notes and a row of
// download buttons filled by the caller.
wxBoxSizer* AddUpdatePage(wxNotebook* notebook, wxWindowID pageId, const wxString& pageTitle,
                          wxWindowID checkId, wxWindowID headingId, const wxString& headingText,
                          wxStaticText*& heading, wxStaticText*& title, wxHtmlWindow*& notes,
                          wxPanel*& page) {
    page = new wxPanel(notebook, pageId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    sizer->Add(new wxButton(page, checkId, _("Check for update now...")), 0, wxALL, 5);
    heading = Heading(page, headingId, headingText, 10);
    sizer->Add(heading, 0, wxALL, 5);
    title = new wxStaticText(page, headingId + 1, wxString());
    sizer->Add(title, 0, wxALL | wxEXPAND, 5);
    sizer->Add(Heading(page, headingId + 2, _("Release Notes:"), 10), 0, wxALL, 5);
    notes = new wxHtmlWindow(page, headingId + 3, wxDefaultPosition, wxSize(-1, 200),
                             wxHW_SCROLLBAR_AUTO | wxBORDER_THEME);
    sizer->Add(notes, 1, wxALL | wxEXPAND, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 0);
    notebook->AddPage(page, pageTitle);
    return buttons;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(AboutDlg, wxDialog);

wxBEGIN_EVENT_TABLE(AboutDlg, wxDialog) EVT_INIT_DIALOG(AboutDlg::OnInitDialog)
    EVT_BUTTON(ID_MAKER_BUTTON, AboutDlg::OnOpenMakerPage) EVT_BUTTON(ID_PORTAL_BUTTON,
                                                                      AboutDlg::OnOpenProductPortal)
        EVT_BUTTON(ID_CHECK_SOFTWARE, AboutDlg::OnCheckSoftwareUpdate)
            EVT_BUTTON(ID_INSTALL_SOFTWARE, AboutDlg::OnInstallSoftwareUpdate)
                EVT_UPDATE_UI(ID_INSTALL_SOFTWARE, AboutDlg::OnUpdateInstallSoftwareUpdate)
                    EVT_BUTTON(ID_CHECK_DEVICE, AboutDlg::OnCheckDeviceUpdate)
                        EVT_BUTTON(ID_DOWNLOAD_DEVICE, AboutDlg::OnDownloadDeviceUpdate)
                            EVT_UPDATE_UI(ID_DOWNLOAD_DEVICE, AboutDlg::OnUpdateDownloadDeviceUpdate)
                                EVT_BUTTON(ID_PREPARE_STICK, AboutDlg::OnPrepareUpdateStick)
                                    EVT_UPDATE_UI(ID_PREPARE_STICK, AboutDlg::OnUpdatePrepareUpdateStick)
                                        EVT_BUTTON(wxID_CANCEL, AboutDlg::OnClose) wxEND_EVENT_TABLE()

                                            AboutDlg::AboutDlg(wxWindow* parent, wxWindowID id,
                                                               const wxString& caption, const wxPoint& pos,
                                                               const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

AboutDlg::~AboutDlg() = default;

void AboutDlg::Init() {
    softwareUpdater_ = std::make_unique<WebUpdater>(this);
    deviceUpdater_ = std::make_unique<WebUpdater>(this);
    softwareFeed_ = StartUpdateChkThread::SoftwareFeed();
    deviceFeed_ = StartUpdateChkThread::FirmwareFeed();
    // A cached program feed no newer than this build is of no use any more.
    if (!softwareFeed_.empty() && softwareUpdater_->LoadCachedAppCast(softwareFeed_)) {
        int cached = 0;
        int build = 0;
        if (ParseVersionNumber(softwareUpdater_->GetVersion(), cached) &&
            ParseVersionNumber(BuildNumber(), build) && build >= cached) {
            softwareUpdater_->ClearCache();
            softwareUpdater_->LoadCachedAppCast(softwareFeed_);
        }
    }
    if (!deviceFeed_.empty())
        deviceUpdater_->LoadCachedAppCast(deviceFeed_);
}

bool AboutDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style) {
    return CreateStandardDialog(*this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void AboutDlg::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    sizer->Add(new wxStaticBitmap(this, wxID_STATIC, GetResourceBitmap("res/About-Header.png"),
                                  wxDefaultPosition, wxSize(650, 47)),
               0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddSpacer(5);
    auto* identity = new wxFlexGridSizer(1, 2, 0, 0);
    auto* version = new wxBoxSizer(wxHORIZONTAL);
    version->Add(Heading(this, wxID_STATIC, _("Version"), 9), 0, wxALL, 5);
    versionText_ = Heading(this, ID_VERSION, wxString::FromUTF8(GetFullVersionString()), 9);
    version->Add(versionText_, 0, wxALL, 5);
    identity->Add(version, 0, wxALIGN_LEFT);
    identity->Add(new wxStaticText(this, wxID_STATIC, _("Copyright (c) Talvo. All rights reserved.")), 0,
                  wxALL | wxALIGN_RIGHT, 5);
    identity->AddGrowableCol(1);
    sizer->Add(identity, 0, wxEXPAND);

    notebook_ = new wxNotebook(this, ID_NOTEBOOK);
    sizer->Add(notebook_, 1, wxEXPAND | wxALL, 5);

    auto* online = new wxPanel(notebook_, ID_ONLINE_PAGE);
    auto* onlineSizer = new wxBoxSizer(wxVERTICAL);
    online->SetSizer(onlineSizer);
    const auto addLink = [&](const wxString& heading, wxWindowID button, const wxString& description) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(Heading(online, wxID_STATIC, heading, 10), 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        row->Add(new wxButton(online, button, _("Go online")), 0, wxALL, 5);
        onlineSizer->Add(row, 0, wxEXPAND);
        onlineSizer->Add(new wxStaticLine(online, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
        onlineSizer->Add(new wxStaticText(online, wxID_STATIC, description), 0, wxALL, 5);
    };
    addLink(_("go to Talvo online"), ID_MAKER_BUTTON, _("Get Talvo online information and resources."));
    addLink(_("Talvo detection online"), ID_PORTAL_BUTTON, _("Learn about Talvo detection solutions."));
    notebook_->AddPage(online, _("Talvo online"));

    wxPanel* page = nullptr;
    wxBoxSizer* buttons = AddUpdatePage(
        notebook_, ID_SOFTWARE_PAGE, _("Update Pravik KD 700"), ID_CHECK_SOFTWARE, ID_SOFTWARE_HEADING,
        _("A new update is available:"), softwareHeading_, softwareTitle_, softwareNotes_, page);
    buttons->Add(new wxButton(page, ID_INSTALL_SOFTWARE, _("Download and install update...")), 0, wxALL, 5);
    buttons = AddUpdatePage(notebook_, ID_DEVICE_PAGE, _("Update KD 700 / LX 20"), ID_CHECK_DEVICE,
                            ID_DEVICE_HEADING, _("Latest update package available:"), deviceHeading_,
                            deviceTitle_, deviceNotes_, page);
    buttons->Add(new wxButton(page, ID_DOWNLOAD_DEVICE, _("Download update...")), 0, wxALL, 5);
    buttons->Add(new wxButton(page, ID_PREPARE_STICK, _("Prepare USB stick for KD 700 / LX 20...")), 0, wxALL,
                 5);

    auto* copyright = new wxPanel(notebook_, ID_COPYRIGHT_PAGE);
    copyright->SetSizer(new wxBoxSizer(wxVERTICAL));
    licenceText_ = new wxTextCtrl(copyright, ID_LICENCE_TEXT, wxString(), wxDefaultPosition, wxSize(-1, 200),
                                  wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    copyright->GetSizer()->Add(licenceText_, 1, wxEXPAND | wxALL, 5);
    notebook_->AddPage(copyright, _("Copyright"));

    auto* disclaimer = new wxPanel(notebook_, ID_DISCLAIMER_PAGE);
    disclaimer->SetSizer(new wxBoxSizer(wxVERTICAL));
    disclaimer->GetSizer()->Add(Heading(disclaimer, wxID_STATIC, _("Disclaimer"), 11), 0, wxALL, 5);
    disclaimerPicture_ = new wxStaticBitmap(disclaimer, wxID_STATIC, GetResourceBitmap("res/disclaimer.png"));
    disclaimer->GetSizer()->Add(disclaimerPicture_, 1, wxEXPAND | wxALL, 5);
    notebook_->AddPage(disclaimer, _("Disclaimer"));

    auto* close = new wxButton(this, wxID_CANCEL, _("&Close"));
    sizer->Add(close, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    versionText_->SetLabel(wxString::FromUTF8(GetFullVersionString()));
    wxString licences = ReadResourceText("licenses.txt");
    if (licences.empty()) {
        const wxString beside = wxFileName(KD700PCSWApp::GetExecutablePath()).GetPath() + "/licenses.txt";
        if (wxFileExists(beside))
            licenceText_->LoadFile(beside);
    } else {
        licenceText_->SetValue(licences);
    }
    if (!IsDevMode())
        return;
    auto* compatibility = new wxPanel(notebook_, ID_COMPATIBILITY_PAGE);
    compatibility->SetSizer(new wxBoxSizer(wxVERTICAL));
    compatibilityReport_ =
        new wxHtmlWindow(compatibility, ID_COMPATIBILITY_REPORT, wxDefaultPosition, wxSize(200, 150));
    compatibility->GetSizer()->Add(compatibilityReport_, 1, wxEXPAND | wxALL, 5);
    notebook_->AddPage(compatibility, "Compatibility");
    compatibilityReport_->SetPage(BuildCompatibilityReport());
    compatibilityReport_->Bind(wxEVT_KEY_DOWN, &AboutDlg::OnCompatibilityKeyDown, this);
}

namespace {

// One line per registered version in name order: "2.1.0.0 ( 0x2010000 )".
template <typename Version> wxString VersionLines() {
    wxString lines;
    for (const auto& [name, value] : Enum<Version>::Entries())
        lines += wxString::FromUTF8(name) + wxString::Format(" ( 0x%x )<br />", static_cast<unsigned>(value));
    return lines;
}

} // namespace

wxString AboutDlg::BuildCompatibilityReport() const {
    HDF::RegisterEnums();
    wxString html = "<html><body><h3>File versions</h3><br />";
    html += "<h5>HDF file versions (.zscan)</h5><br />" + VersionLines<ScanFileVersion>();
    html += "<h5>ZEMF file versions (.zm)</h5><br />" + VersionLines<ZemfFileVersion>();
    html += "<h6>KD700 FPGA versions:</h6><br />" + VersionLines<FpgaVersion>();
    const GLInfo gl;
    html += "<h3>Local OpenGL</h3><table><tbody>";
    html += "<tr><td><b>Version : </b></td><td>" + wxString::FromUTF8(gl.GetVersionString()) + "</td></tr>";
    html += "<tr><td><b>Vendor : </b></td><td>" + wxString::FromUTF8(gl.GetVendor()) + "</td></tr>";
    html += "<tr><td><b>Renderer : </b></td><td>" + wxString::FromUTF8(gl.GetRenderer()) + "</td></tr>";
    html += "<tr><td valign=\"top\"><b>Extensions : </b></td><td>";
    for (const std::string& extension : gl.GetExtensions())
        html += wxString::FromUTF8(extension) + "<br />";
    return html + "</td></tr></tbody></table></body></html>";
}

void AboutDlg::LoadLanguageFiles(const wxString& folder) {
    const wxString picture = folder + "/disclaimer.png";
    if (wxFileExists(picture)) {
        const wxImage image(picture, wxBITMAP_TYPE_PNG);
        if (image.IsOk()) {
            disclaimerPicture_->SetBitmap(wxBitmap(image));
            GetSizer()->Fit(this);
        }
    }
    const wxString licences = folder + "/licenses.txt";
    if (wxFileExists(licences))
        licenceText_->LoadFile(licences);
}

void AboutDlg::ShowModal(wxWindow* parent, const wxString& languageDir, int page) {
    auto* dialog = new AboutDlg(parent, ID_DIALOG, _("About"), wxDefaultPosition, wxSize(400, 300),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    dialog->LoadLanguageFiles(languageDir);
    if (page >= 0 && static_cast<size_t>(page) < dialog->notebook_->GetPageCount())
        dialog->notebook_->SetSelection(static_cast<size_t>(page));
    dialog->wxDialog::ShowModal();
    dialog->Destroy();
}

void AboutDlg::OnInitDialog(wxInitDialogEvent& event) {
    ClearUpdateInfo();
    ShowSoftwareUpdateInfo();
    ShowDeviceUpdateInfo();
    event.Skip();
}

void AboutDlg::ClearUpdateInfo() {
    for (auto [title, notes, heading] : {std::tuple(softwareTitle_, softwareNotes_, softwareHeading_),
                                         std::tuple(deviceTitle_, deviceNotes_, deviceHeading_)}) {
        title->SetLabel(wxString());
        notes->SetPage(wxString());
        heading->Hide();
    }
}

void AboutDlg::ShowUpdateInfo(const WebUpdater& updater, wxStaticText* title, wxHtmlWindow* notes,
                              wxStaticText* heading) {
    title->SetLabel(updater.GetTitle());
    if (updater.GetReleaseNotesFile().empty())
        notes->SetPage(wxString());
    else
        notes->LoadFile(wxFileName(updater.GetReleaseNotesFile()));
    notes->Refresh();
    heading->Show(updater.HasUpdate());
    heading->GetParent()->Layout();
}

void AboutDlg::ShowSoftwareUpdateInfo() {
    ShowUpdateInfo(*softwareUpdater_, softwareTitle_, softwareNotes_, softwareHeading_);
}

void AboutDlg::ShowDeviceUpdateInfo() {
    ShowUpdateInfo(*deviceUpdater_, deviceTitle_, deviceNotes_, deviceHeading_);
}

void AboutDlg::OnOpenMakerPage(wxCommandEvent&) {
    wxLaunchDefaultBrowser(wxGetTranslation(KD_MAKER_PAGE_URL));
}

void AboutDlg::OnOpenProductPortal(wxCommandEvent&) {
    wxLaunchDefaultBrowser(wxGetTranslation(KD_PRODUCT_PORTAL_URL));
}

void AboutDlg::OnCheckSoftwareUpdate(wxCommandEvent&) {
    wxBusyCursor busy;
    wxString version;
    if (!softwareUpdater_->GetLatestVersion(softwareFeed_, version))
        return;
    if (!IsNewer(version, BuildNumber())) {
        Inform(_("Your application is up to date."), wxICON_INFORMATION);
        return;
    }
    softwareUpdater_->ClearCache();
    ShowSoftwareUpdateInfo();
    if (softwareUpdater_->DownloadUpdateInfo(softwareFeed_) && softwareUpdater_->HasUpdate()) {
        ShowSoftwareUpdateInfo();
        Inform(_("A new version is available for download."), wxICON_INFORMATION);
    }
}

bool AboutDlg::VerifyPackage(WebUpdater& updater) {
    bool good = false;
    {
        wxBusyCursor busy;
        good = updater.VerifyMd5();
    }
    if (!good) {
        Inform(_("Checksum error for downloaded file! Please restart the download."), wxICON_ERROR);
        updater.DeletePackage();
    }
    return good;
}

void AboutDlg::OnInstallSoftwareUpdate(wxCommandEvent&) {
    if (!softwareUpdater_->IsPackageDownloaded() &&
        (!softwareUpdater_->DownloadUpdate() || !softwareUpdater_->IsPackageDownloaded()))
        return;
    if (!VerifyPackage(*softwareUpdater_))
        return;
    if (App::ShowMessage(_("The update has been loaded. Start installation now?"),
                         wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    // The package goes to the desktop's handler for its type; this program
    // never runs what it downloaded.
    if (!wxLaunchDefaultApplication(softwareUpdater_->GetPackageFile())) {
        Inform(_("Failed to start updater!"), wxICON_ERROR);
        return;
    }
    EndModal(wxID_CLOSE);
    if (MainFrame* frame = wxGetApp().GetMainFrame())
        frame->Close(true);
}

void AboutDlg::OnUpdateInstallSoftwareUpdate(wxUpdateUIEvent& event) {
    event.Enable(softwareUpdater_->HasUpdate());
}

void AboutDlg::OnCheckDeviceUpdate(wxCommandEvent&) {
    wxBusyCursor busy;
    const wxString shown = deviceUpdater_->GetVersion();
    wxString version;
    if (!deviceUpdater_->GetLatestVersion(deviceFeed_, version))
        return;
    if (!shown.empty() && !IsNewer(version, shown)) {
        Inform(_("There's no newer update package available."), wxICON_INFORMATION);
        return;
    }
    deviceUpdater_->ClearCache();
    ShowDeviceUpdateInfo();
    if (deviceUpdater_->DownloadUpdateInfo(deviceFeed_) && deviceUpdater_->HasUpdate()) {
        ShowDeviceUpdateInfo();
        Inform(_("A new update package is available for download."), wxICON_INFORMATION);
    }
}

void AboutDlg::OnDownloadDeviceUpdate(wxCommandEvent&) {
    if (deviceUpdater_->DownloadUpdate())
        VerifyPackage(*deviceUpdater_);
}

void AboutDlg::OnUpdateDownloadDeviceUpdate(wxUpdateUIEvent& event) {
    event.Enable(deviceUpdater_->HasUpdate() && !deviceUpdater_->IsPackageDownloaded());
}

bool AboutDlg::CopyToStick(const wxString& package, const wxString& folder) {
    const wxString name = wxFileName(package).GetFullName();
    const std::filesystem::path target = ToPath(folder) / ToPath(name);
    if (std::filesystem::exists(target) &&
        !App::ConfirmDestruction(wxString::Format(_("The device already holds \"%s\". Replace it?"), name)))
        return false;
    wxProgressDialog progress(_("Prepare USB stick for KD 700 / LX 20..."), name, 100, nullptr,
                              wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_APP_MODAL);
    // The device reads the package it finds under its name, so only a whole,
    // verified copy takes that name.
    return CopyFileVerified(ToPath(package), target, [&](std::uint64_t done, std::uint64_t total) {
        return progress.Update(std::min(static_cast<int>(done * 100 / total), 99));
    });
}

void AboutDlg::OnPrepareUpdateStick(wxCommandEvent&) {
    if (App::ShowMessage(
            _("A removable device (USB stick) needs to be prepared as an update stick for KD 700 and/or LX "
              "20. Please plug-in an appropriate USB stick and select it in the following selection "
              "dialog.\n\nProceed now?"),
            wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    if (!VerifyPackage(*deviceUpdater_))
        return;
    wxDirDialog chooser(this, _("Please select the USB stick to be prepared for device update."), wxString(),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    while (chooser.ShowModal() == wxID_OK) {
        const wxString path = chooser.GetPath();
        if (!SystemEventManager::GetInstance().IsRemovableRoot(path.utf8_string())) {
            Inform(_("Only removable devices can be prepared. Please select another device."), wxICON_ERROR);
            continue;
        }
        if (path.empty() || !wxDirExists(path) || !wxFileName::IsDirWritable(path)) {
            Inform(_("Sorry - the selected device can't be used as an update device. Please select another "
                     "one."),
                   wxICON_ERROR);
            continue;
        }
        bool copied = false;
        {
            wxBusyCursor busy;
            copied = CopyToStick(deviceUpdater_->GetPackageFile(), path);
        }
        wxYield();
        if (copied)
            Inform(_("Successfuly prepared the selected device. It can now be used to update a KD 700 and/or "
                     "a LX "
                     "20."),
                   wxICON_INFORMATION);
        else
            Inform(_("Failed to prepare the selected update device!"), wxICON_ERROR);
        return;
    }
}

void AboutDlg::OnUpdatePrepareUpdateStick(wxUpdateUIEvent& event) {
    event.Enable(deviceUpdater_->IsPackageDownloaded());
}

void AboutDlg::OnClose(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void AboutDlg::OnCompatibilityKeyDown(wxKeyEvent& event) {
    if (event.ControlDown() && event.GetKeyCode() == 'A')
        compatibilityReport_->SelectAll();
}
