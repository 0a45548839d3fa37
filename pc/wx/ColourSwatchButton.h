#pragma once

#include <wx/bmpbuttn.h>
#include <wx/colour.h>

// A colour button that shows its colour as a 15 x 15 swatch and a plain
// light-grey square while disabled. A click opens the colour dialog; a colour
// chosen there becomes the button's colour and is announced with the colour
// picker's changed event, so handlers written for a colour picker serve it.
class ColourSwatchButton : public wxBitmapButton {
public:
    ColourSwatchButton(wxWindow* parent, wxWindowID id, const wxColour& colour = wxColour());

    const wxColour& GetColour() const { return colour_; }
    // An invalid colour shows the light-grey square.
    void SetColour(const wxColour& colour);

private:
    void OnClick(wxCommandEvent& event);

    wxColour colour_;
};
