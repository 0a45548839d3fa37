/*
 * Builds a consent box of two buttons under one picture. Construction goes through Create, which
 * hands CreateControls to the shared dialog helper as a callback. SetLanguageDir can then exchange
 * the picture, and for that it needs the control CreateControls stored in bitmap_.
 */
#include "pc/app/DisclaimerDlg.h"

#include "pc/wx/GuiHelpers.h"
#include "pc/wx/StandardDialog.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

wxIMPLEMENT_DYNAMIC_CLASS(DisclaimerDlg, wxDialog);

DisclaimerDlg::DisclaimerDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                             const wxSize& size, long style) {
    Create(parent, id, title, position, size, style);
}

bool DisclaimerDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style) {
    return CreateStandardDialog(*this, parent, id, title, position, size, style,
                                [this] { CreateControls(); });
}

void DisclaimerDlg::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    bitmap_ = new wxStaticBitmap(this, ID_BITMAP, GetResourceBitmap("res/disclaimer.png"), wxDefaultPosition,
                                 wxDefaultSize, wxSIMPLE_BORDER);
    column->Add(bitmap_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // The spacer has proportion 1 and the buttons 0, so it takes up the row's spare width and
    // pushes both to the right.
    buttons->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* accept = new wxButton(this, wxID_OK, _("&Accept"));
    accept->SetDefault();
    buttons->Add(accept, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Decline")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    SetTitle(_("Disclaimer") + " - " + _("Talvo Pravik KD 700"));
}

void DisclaimerDlg::SetLanguageDir(const wxString& folder) {
    const wxFileName file(folder, "disclaimer.png");
    if (!file.FileExists())
        return;
    wxBitmap picture;
    {
        // A broken picture keeps the default one without a message.
        wxLogNull quiet;
        picture.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_PNG);
    }
    // bitmap_ is null after the default constructor until Create has run; a picture that failed to
    // load ends here too.
    if (!picture.IsOk() || bitmap_ == nullptr)
        return;
    bitmap_->SetBitmap(picture);
    // Refits the window and its minimum size to the sizer, since a picture of another size changes
    // the space the column needs.
    GetSizer()->SetSizeHints(this);
}
