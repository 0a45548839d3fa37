/*
 * Paints one bitmap over the client area through a cached stretched copy. Setting a picture drops
 * the copy and asks for a repaint; the paint handler calls Draw, which rebuilds the copy when it
 * is missing or no longer fits. Resizing only asks for a repaint, so the stretching work stays in
 * Draw.
 */
#include "pc/wx/WxImagePanel.h"

#include <wx/dcclient.h>
#include <wx/image.h>

// clang-format off
wxBEGIN_EVENT_TABLE(WxImagePanel, wxPanel)
    EVT_PAINT(WxImagePanel::OnPaint)
    EVT_SIZE(WxImagePanel::OnSize)
    EVT_ERASE_BACKGROUND(WxImagePanel::OnEraseBackground)
wxEND_EVENT_TABLE()
    // clang-format on

    WxImagePanel::WxImagePanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style, const wxString& name)
    : wxPanel(parent, id, position, size, style, name) {}

WxImagePanel::~WxImagePanel() = default;

void WxImagePanel::SetBitmap(const wxBitmap& bitmap) {
    bitmap_ = bitmap;
    // Draw compares sizes only, so without this a new picture in an unresized panel would not
    // show.
    scaledBitmap_ = wxNullBitmap;
    Refresh(true);
}

void WxImagePanel::SetImage(const wxImage& image) {
    SetBitmap(image.IsOk() ? wxBitmap(image, -1) : wxNullBitmap);
}

void WxImagePanel::Draw(wxDC& dc) {
    const wxSize size = dc.GetSize();
    if (!bitmap_.IsOk())
        return;
    if (!scaledBitmap_.IsOk() || scaledBitmap_.GetSize() != size) {
        // wxImage::Scale needs a positive width and height, so a collapsed area just drops the
        // copy.
        if (size.x <= 0 || size.y <= 0)
            scaledBitmap_ = wxNullBitmap;
        else if (bitmap_.GetSize() == size)
            scaledBitmap_ = bitmap_;
        else
            scaledBitmap_ =
                wxBitmap(bitmap_.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR), -1);
    }
    if (scaledBitmap_.IsOk())
        dc.DrawBitmap(scaledBitmap_, 0, 0, false);
}

void WxImagePanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Draw(dc);
}

void WxImagePanel::OnSize(wxSizeEvent&) { Refresh(true); }

// Without a picture nothing is erased, so whatever was drawn stays until one
// arrives.
void WxImagePanel::OnEraseBackground(wxEraseEvent& event) {
    if (scaledBitmap_.IsOk())
        event.Skip();
}
