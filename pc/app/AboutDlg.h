#pragma once

#include "pc/shell/WebUpdater.h"

#include <wx/dialog.h>

#include <memory>

class wxHtmlWindow;
class wxNotebook;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

// The program's identity, and where updates happen: the desktop program is
// checked, downloaded, verified and handed to the desktop; a firmware package
// is downloaded and copied onto a stick.
class AboutDlg : public wxDialog {
public:
    enum { ID_DIALOG = 11100, PAGE_SOFTWARE = 1, PAGE_DEVICE = 2 };

    AboutDlg() { Init(); }
    AboutDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
             long style);
    ~AboutDlg() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void Init();
    void CreateControls();
    void LoadLanguageFiles(const wxString& folder);
    wxNotebook* GetNotebook() const { return notebook_; }

    // Opens the dialog modally over parent, on the given page when that
    // exists.
    static void ShowModal(wxWindow* parent, const wxString& languageDir, int page);

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOpenMakerPage(wxCommandEvent& event);
    void OnOpenProductPortal(wxCommandEvent& event);
    void OnCheckSoftwareUpdate(wxCommandEvent& event);
    void OnInstallSoftwareUpdate(wxCommandEvent& event);
    void OnUpdateInstallSoftwareUpdate(wxUpdateUIEvent& event);
    void OnCheckDeviceUpdate(wxCommandEvent& event);
    void OnDownloadDeviceUpdate(wxCommandEvent& event);
    void OnUpdateDownloadDeviceUpdate(wxUpdateUIEvent& event);
    void OnPrepareUpdateStick(wxCommandEvent& event);
    void OnUpdatePrepareUpdateStick(wxUpdateUIEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCompatibilityKeyDown(wxKeyEvent& event);

    void ClearUpdateInfo();
    void ShowSoftwareUpdateInfo();
    void ShowDeviceUpdateInfo();
    static void ShowUpdateInfo(const WebUpdater& updater, wxStaticText* title, wxHtmlWindow* notes,
                               wxStaticText* heading);
    // False, with the checksum box, when the package does not match its
    // digest; the package is deleted then.
    bool VerifyPackage(WebUpdater& updater);
    // Copies the package onto the stick's root; false when it failed.
    bool CopyToStick(const wxString& package, const wxString& folder);
    wxString BuildCompatibilityReport() const;

    wxStaticText* versionText_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    wxStaticText* softwareHeading_ = nullptr;
    wxStaticText* softwareTitle_ = nullptr;
    wxHtmlWindow* softwareNotes_ = nullptr;
    wxStaticText* deviceHeading_ = nullptr;
    wxStaticText* deviceTitle_ = nullptr;
    wxHtmlWindow* deviceNotes_ = nullptr;
    wxTextCtrl* licenceText_ = nullptr;
    wxStaticBitmap* disclaimerPicture_ = nullptr;
    wxHtmlWindow* compatibilityReport_ = nullptr;
    std::unique_ptr<WebUpdater> softwareUpdater_;
    std::unique_ptr<WebUpdater> deviceUpdater_;
    wxString softwareFeed_;
    wxString deviceFeed_;

    wxDECLARE_DYNAMIC_CLASS(AboutDlg);
    wxDECLARE_EVENT_TABLE();
};
