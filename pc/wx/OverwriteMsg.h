#pragma once

#include <wx/dialog.h>

class wxButton;
class wxStaticText;

// Asks whether an existing item may be overwritten. The answer is the modal
// result: wxYES or wxNO, with kAll added for "this and every following
// conflict". Closing the question any other way answers No, so that nothing
// is overwritten by accident.
class OverwriteMsg : public wxDialog {
public:
    static constexpr int kAll = 16;
    static constexpr int kYesAll = wxYES | kAll;
    static constexpr int kNoAll = wxNO | kAll;

    OverwriteMsg() = default;
    // The "all" answers are offered only when several items are copied.
    OverwriteMsg(wxWindow* parent, const wxString& caption, const wxString& message, bool offerAll);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

private:
    void OnYesAll(wxCommandEvent& event);
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnNoAll(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxStaticText* message_ = nullptr;
    wxButton* yesAll_ = nullptr;
    wxButton* yes_ = nullptr;
    wxButton* no_ = nullptr;
    wxButton* noAll_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(OverwriteMsg);
    wxDECLARE_EVENT_TABLE();
};
