#pragma once

#include "pc/shell/ProxyConfig.h"

#include <wx/dialog.h>

#include <optional>

class LanguageList;
class SecretStore;
class SettingsStore;
class wxCheckListBox;
class wxChoice;
class wxNotebook;
class wxStaticText;

// The user's language, unit system, optional modules and download proxy.
// Nothing is applied or stored before OK; Cancel leaves everything as it
// was, proxy edits included. A new language takes effect at the next start;
// units and modules at once, through their observers.
//
//     SettingsDialog dialog(mainFrame);
//     dialog.ShowModal();
//     dialog.Destroy();
class SettingsDialog : public wxDialog {
public:
    static constexpr wxWindowID kDialogId = 12000;
    static constexpr wxWindowID kNotebookId = 12001;
    static constexpr wxWindowID kPageId = 12002;
    static constexpr wxWindowID kLanguageId = 12003;
    static constexpr wxWindowID kUnitsId = 12004;
    static constexpr wxWindowID kProxyButtonId = 12005;
    static constexpr wxWindowID kModulesId = 12007;

    // Over the process-wide settings store, secret store and language list;
    // no window yet.
    SettingsDialog();
    // Over the given ones, which outlive the dialog; no window yet.
    SettingsDialog(SettingsStore& store, SecretStore& secrets, const LanguageList& languages);
    // An empty caption stands for the translated "LX9 Settings".
    explicit SettingsDialog(wxWindow* parent, wxWindowID id = kDialogId, const wxString& caption = wxString(),
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id = kDialogId, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void CreateControls();

    // Applies the unit system chosen with OK once the dialog has closed.
    int ShowModal() override;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnLanguageSelected(wxCommandEvent& event);
    void OnProxyButton(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    // Japanese texts assume metric lengths: that language fixes the units.
    void UpdateUnitsChoice();
    // The language id of the selected name; -1 for none or "none (English)".
    int SelectedLanguage() const;

    SettingsStore* store_;
    SecretStore* secrets_;
    const LanguageList* languages_;
    // The language chosen when the dialog opened: keeping it stores nothing.
    int shownLanguage_ = -1;
    wxNotebook* notebook_ = nullptr;
    wxChoice* language_ = nullptr;
    wxChoice* units_ = nullptr;
    // Chosen with OK, applied when the dialog has left the screen.
    std::optional<int> pendingUnits_;
    wxCheckListBox* modules_ = nullptr;
    wxStaticText* modulesLabel_ = nullptr;
    ProxyConfig proxy_;

    wxDECLARE_DYNAMIC_CLASS(SettingsDialog);
    wxDECLARE_EVENT_TABLE();
};
