#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

class wxDC;
class wxImage;

// Shows one bitmap stretched over the whole client area (the aspect ratio is
// not kept). The stretched copy is made once per bitmap and area size.
class WxImagePanel : public wxPanel {
public:
    WxImagePanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxPanelNameStr);
    ~WxImagePanel() override;

    // Shared, not copied; repaints.
    void SetBitmap(const wxBitmap& bitmap);
    // An invalid image empties the panel.
    void SetImage(const wxImage& image);

    // Draws the bitmap stretched to the size of dc.
    void Draw(wxDC& dc);
    // The picture the last paint drew, the size of the area at that time.
    const wxBitmap& GetScaledBitmap() const { return scaledBitmap_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    wxBitmap bitmap_;
    wxBitmap scaledBitmap_;

    wxDECLARE_EVENT_TABLE();
};
