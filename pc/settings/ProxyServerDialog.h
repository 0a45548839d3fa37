#pragma once

#include "pc/shell/ProxyConfig.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

// Edits a copy of the proxy record: the caller assigns the record, shows the
// dialog modally and reads the record back after OK. Nothing is stored here.
class ProxyServerDialog : public wxDialog {
public:
    static constexpr wxWindowID kDialogId = 13300;
    static constexpr wxWindowID kEnableId = 13301;
    static constexpr wxWindowID kServerId = 13302;
    static constexpr wxWindowID kPortId = 13303;
    static constexpr wxWindowID kUserId = 13304;
    static constexpr wxWindowID kPasswordId = 13305;

    ProxyServerDialog() = default;
    // An empty caption stands for the translated "Proxy Server Settings".
    explicit ProxyServerDialog(wxWindow* parent, wxWindowID id = kDialogId,
                               const wxString& caption = wxString(), const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxSize(400, 300),
                               long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id = kDialogId, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void CreateControls();

    const ProxyConfig& GetProxyConfig() const { return config_; }
    // Before ShowModal: the fields show the record when the dialog starts.
    void SetProxyConfig(const ProxyConfig& config) { config_ = config; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnEnableClicked(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnPortChar(wxKeyEvent& event);
    // Keeps the flag in the record; the labels stay enabled.
    void EnableFields(bool enable);

    wxCheckBox* enable_ = nullptr;
    wxTextCtrl* server_ = nullptr;
    wxTextCtrl* port_ = nullptr;
    wxTextCtrl* user_ = nullptr;
    wxTextCtrl* password_ = nullptr;
    ProxyConfig config_;

    wxDECLARE_DYNAMIC_CLASS(ProxyServerDialog);
    wxDECLARE_EVENT_TABLE();
};
