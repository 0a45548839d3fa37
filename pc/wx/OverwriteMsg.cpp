#include "pc/wx/OverwriteMsg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

namespace {
constexpr wxWindowID kDialogId = 13500;
constexpr wxWindowID kMessageId = 13501;
constexpr wxWindowID kYesAllId = 13502;
constexpr wxWindowID kYesId = 13503;
constexpr wxWindowID kNoId = 13504;
constexpr wxWindowID kNoAllId = 13505;
const wxSize kSize(400, 150);
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(OverwriteMsg, wxDialog);

wxBEGIN_EVENT_TABLE(OverwriteMsg, wxDialog) EVT_BUTTON(kYesAllId, OverwriteMsg::OnYesAll)
    EVT_BUTTON(kYesId, OverwriteMsg::OnYes) EVT_BUTTON(kNoId, OverwriteMsg::OnNo)
        EVT_BUTTON(kNoAllId, OverwriteMsg::OnNoAll) EVT_CLOSE(OverwriteMsg::OnClose) wxEND_EVENT_TABLE()

            OverwriteMsg::OverwriteMsg(wxWindow* parent, const wxString& caption, const wxString& message,
                                       bool offerAll) {
    Create(parent, kDialogId, caption, wxDefaultPosition, kSize, wxCAPTION | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);
    message_->SetLabel(message);
    yesAll_->Show(offerAll);
    noAll_->Show(offerAll);
    // The prescribed size is the least: a longer question (a deep folder
    // path) makes the dialog grow until all of it shows, lines broken at
    // the screen's half width.
    const wxSize screen = wxGetDisplaySize();
    message_->Wrap(std::max(kSize.x, screen.x / 2) - 20);
    message_->SetMinSize(message_->GetBestSize());
    const wxSize fitted = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(kSize);
    SetSize(wxSize(std::clamp(fitted.x, kSize.x, std::max(kSize.x, screen.x * 9 / 10)),
                   std::clamp(fitted.y, kSize.y, std::max(kSize.y, screen.y * 9 / 10))));
    Layout();
    // On the window that asked, where its user looks, rather than on the
    // list or page within it.
    if (wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr) {
        const wxRect area = top->GetScreenRect();
        Move(area.GetPosition() + (area.GetSize() - GetSize()) / 2);
    }
}

bool OverwriteMsg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style))
        return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void OverwriteMsg::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    message_ = new wxStaticText(this, kMessageId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE);
    column->Add(message_, 1, wxEXPAND | wxFIXED_MINSIZE | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    yesAll_ = new wxButton(this, kYesAllId, _(".Yes, all"));
    yes_ = new wxButton(this, kYesId, _(".Yes"));
    no_ = new wxButton(this, kNoId, _(".No"));
    noAll_ = new wxButton(this, kNoAllId, _(".No, none"));
    for (wxButton* button : {yesAll_, yes_, no_, noAll_})
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(row, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(column);

    // Enter and Escape both answer No: the default button also takes the
    // focus, so that Enter does not press whichever button has it.
    no_->SetDefault();
    no_->SetFocus();
    SetEscapeId(kNoId);
}

void OverwriteMsg::OnYesAll(wxCommandEvent&) { EndModal(kYesAll); }
void OverwriteMsg::OnYes(wxCommandEvent&) { EndModal(wxYES); }
void OverwriteMsg::OnNo(wxCommandEvent&) { EndModal(wxNO); }
void OverwriteMsg::OnNoAll(wxCommandEvent&) { EndModal(kNoAll); }

void OverwriteMsg::OnClose(wxCloseEvent& event) {
    if (IsModal())
        EndModal(wxNO);
    else
        event.Skip();
}
