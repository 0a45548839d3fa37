/*
 * Edits the proxy settings held in config_. The controls are built once in Create, filled from
 * config_ when the dialog is initialised, and read back in OnOk after the port has been accepted.
 * The check box decides through EnableFields whether the four text fields take input. The port is
 * guarded twice: OnPortChar filters the keys, and OnOk checks the finished text.
 */
#include "pc/settings/ProxyServerDialog.h"

#include "pc/wx/StandardDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Five digits hold every port; a sixth key is refused by the field itself.
constexpr unsigned long kPortLength = 5;
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ProxyServerDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ProxyServerDialog, wxDialog)
    EVT_INIT_DIALOG(ProxyServerDialog::OnInitDialog)
    EVT_CHECKBOX(ProxyServerDialog::kEnableId, ProxyServerDialog::OnEnableClicked)
    EVT_BUTTON(wxID_OK, ProxyServerDialog::OnOk)
wxEND_EVENT_TABLE()
    // clang-format on

    ProxyServerDialog::ProxyServerDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                         const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool ProxyServerDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    // The controls are built by a callback, so CreateStandardDialog decides when that happens
    // during creation. An empty caption is replaced by the standard title.
    return CreateStandardDialog(*this, parent, id, caption.empty() ? _("Proxy Server Settings") : caption,
                                pos, size, style, [this] { CreateControls(); });
}

void ProxyServerDialog::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    enable_ = new wxCheckBox(this, kEnableId, _("Enable Proxy Server"));
    enable_->SetValue(false);
    column->Add(enable_, 0, wxALL, 5);

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxEmptyString), wxVERTICAL);
    column->Add(box, 0, wxEXPAND | wxALL, 5);
    // Four columns hold two pairs of label and field. Address and port share the first row; only
    // column 1, that of the wide fields, grows with the dialog.
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    grid->AddGrowableCol(1);
    box->Add(grid, 0, wxEXPAND);

    const auto addLabel = [&](const wxString& text) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, text), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    const auto addField = [&](wxTextCtrl* field) { grid->Add(field, 1, wxEXPAND | wxALL, 5); };
    // Fills the two cells right of a lone pair. Without them the password label would land beside
    // the user name instead of starting a new row.
    const auto addSpacers = [&] {
        grid->Add(5, 5);
        grid->Add(5, 5);
    };
    // Controls inside a static box sizer are children of the box itself, not of the dialog.
    wxWindow* parent = box->GetStaticBox();
    server_ = new wxTextCtrl(parent, kServerId, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
    port_ = new wxTextCtrl(parent, kPortId, wxEmptyString, wxDefaultPosition, wxSize(50, -1));
    port_->SetMaxLength(kPortLength);
    // Bound on the field because character events do not travel up to the parent, so an entry in
    // the dialog's event table would not see them.
    port_->Bind(wxEVT_CHAR, &ProxyServerDialog::OnPortChar, this);
    user_ = new wxTextCtrl(parent, kUserId);
    password_ =
        new wxTextCtrl(parent, kPasswordId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);

    addLabel(_("Server address:"));
    addField(server_);
    addLabel(_("Port:"));
    addField(port_);
    addLabel(_("Username:"));
    addField(user_);
    addSpacers();
    addLabel(_("Password:"));
    addField(password_);
    addSpacers();

    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
}

void ProxyServerDialog::OnInitDialog(wxInitDialogEvent& event) {
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    server_->ChangeValue(config_.GetServer());
    port_->ChangeValue(wxString::Format("%u", static_cast<unsigned>(config_.GetPort())));
    user_->ChangeValue(config_.GetUserName());
    password_->ChangeValue(config_.GetPassword());
    enable_->SetValue(config_.IsEnabled());
    EnableFields(config_.IsEnabled());
    // A disabled field cannot take the focus, so with the proxy off it goes to the check box.
    if (config_.IsEnabled())
        server_->SetFocus();
    else
        enable_->SetFocus();
    // Lets the default handling of the initialisation event run as well.
    event.Skip();
}

void ProxyServerDialog::OnEnableClicked(wxCommandEvent& event) { EnableFields(event.IsChecked()); }

void ProxyServerDialog::EnableFields(bool enable) {
    config_.SetEnabled(enable);
    for (wxTextCtrl* field : {server_, port_, user_, password_})
        field->Enable(enable);
}

// A key reaches the field only if the event is skipped. Digits and the listed editing keys are; an
// "a" is swallowed without a sound. The length limit still admits 99999, so the value itself is
// checked in OnOk.
void ProxyServerDialog::OnPortChar(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_DELETE:
        event.Skip();
        return;
    default:
        if (event.GetKeyCode() >= '0' && event.GetKeyCode() <= '9')
            event.Skip();
    }
}

void ProxyServerDialog::OnOk(wxCommandEvent&) {
    // Pasted text passes the key filter, and the designed reading of any
    // text as a number would store a port no proxy can have: such a field is
    // refused and the dialog stays open.
    const auto port = ProxyConfig::ReadPortText(port_->GetValue());
    // Checked before the first setter, so a refused port leaves the server, user name and password
    // in config_ as they were.
    if (!port) {
        wxMessageBox(_("Please enter a port number between 1 and 65535."), _("Proxy Server Settings"),
                     wxOK | wxICON_ERROR, this);
        port_->SetFocus();
        return;
    }
    config_.SetServer(server_->GetValue());
    config_.SetPort(*port);
    config_.SetUserName(user_->GetValue());
    config_.SetPassword(password_->GetValue());
    config_.SetEnabled(enable_->GetValue());
    // Valid only while the dialog runs modally; the caller learns from wxID_OK that the settings
    // were taken.
    EndModal(wxID_OK);
}
