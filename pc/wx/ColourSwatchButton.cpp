/*
 * Draws the button's colour into a small bitmap and, after a confirmed colour dialog, stores the
 * new colour and sends a picker event.
 */
#include "pc/wx/ColourSwatchButton.h"

#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>

namespace {

constexpr int SwatchSize = 15;
const wxColour DisabledGrey(211, 211, 211);

wxBitmap Swatch(const wxColour& colour) {
    wxBitmap bitmap(SwatchSize, SwatchSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour.IsOk() ? colour : DisabledGrey));
    dc.Clear();
    // The bitmap has to leave the DC before it is returned and used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

ColourSwatchButton::ColourSwatchButton(wxWindow* parent, wxWindowID id, const wxColour& colour)
    : wxBitmapButton(parent, id, Swatch(colour)) {
    // Set once, so later colour changes leave the disabled look alone.
    SetBitmapDisabled(Swatch(DisabledGrey).ConvertToDisabled());
    SetColour(colour);
    Bind(wxEVT_BUTTON, &ColourSwatchButton::OnClick, this);
}

void ColourSwatchButton::SetColour(const wxColour& colour) {
    colour_ = colour;
    SetBitmapLabel(Swatch(colour));
}

void ColourSwatchButton::OnClick(wxCommandEvent& /*event*/) {
    wxColourData data;
    data.SetChooseFull(true);
    if (colour_.IsOk())
        data.SetColour(colour_);
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The colour is stored before the event goes out, so handlers that call GetColour read the new
    // one.
    SetColour(dialog.GetColourData().GetColour());
    wxColourPickerEvent changed(this, GetId(), colour_);
    ProcessWindowEvent(changed);
}
