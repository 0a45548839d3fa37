#pragma once

#include <wx/dialog.h>

class wxStaticBitmap;

// The disclaimer shown before the main window: a picture with "Accept" (the
// default button, OK) and "Decline" (Cancel; Escape and the close box too).
// The picture comes from the resource archive unless the language folder
// holds a "disclaimer.png" of its own.
class DisclaimerDlg : public wxDialog {
public:
    enum : int { ID_DIALOG = 13000, ID_BITMAP = 13001 };

    DisclaimerDlg() = default;
    DisclaimerDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                  const wxSize& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                const wxSize& size, long style);
    void CreateControls();
    // Shows the folder's "disclaimer.png" when it is a valid PNG picture and
    // fits the dialog to it; otherwise the picture stays.
    void SetLanguageDir(const wxString& folder);

    wxStaticBitmap* GetBitmapControl() const { return bitmap_; }

private:
    wxStaticBitmap* bitmap_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(DisclaimerDlg);
};
