/*
 * Creates a page's controls as children of that page, with fonts fetched once in the constructor.
 * Title and Separator put their window into the page's sizer at once, while the other makers
 * return the control for the caller to place.
 */
#include "pc/workspace/PageControls.h"

#include "pc/wx/FontLabel.h"
#include "pc/wx/SliderCtrlDbl.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

// The bold font starts as a copy of font_, so font_ must stay declared before bold_. Making the
// copy bold leaves font_ unchanged. SetSizer hands the sizer to the page, which deletes it; sizer_
// only refers to it.
PageControls::PageControls(wxWindow& page)
    : page_(page), sizer_(new wxBoxSizer(wxVERTICAL)),
      font_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)), bold_(font_) {
    bold_.MakeBold();
    page_.SetSizer(sizer_);
}

wxStaticText* PageControls::Heading(const wxString& text) const {
    return CreateFontLabel(&page_, text, bold_);
}

void PageControls::Title(const wxString& text) const {
    sizer_->Add(Heading(text), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void PageControls::Separator() const {
    sizer_->Add(new wxStaticLine(&page_, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
}

wxStaticText* PageControls::Text(wxWindowID id, const wxString& label) const {
    auto* text = new wxStaticText(&page_, id, label);
    text->SetFont(font_);
    return text;
}

wxCheckBox* PageControls::CheckBox(wxWindowID id, const wxString& label, long style) const {
    auto* box = new wxCheckBox(&page_, id, label, wxDefaultPosition, wxDefaultSize, style);
    box->SetFont(font_);
    return box;
}

// A width of -1 leaves the width to the control's own best size.
wxChoice* PageControls::Choice(wxWindowID id, int width) const {
    return new wxChoice(&page_, id, wxDefaultPosition, wxSize(width, -1));
}

wxSliderCtrlDbl* PageControls::Slider(wxWindowID id, int width, double min, double max, double value,
                                      double increment, int digits) const {
    auto* slider = new wxSliderCtrlDbl(&page_, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0,
                                       min, max, value, increment, digits);
    // Made with the general notation, which writes 40 with no decimals as "4e+01".
    slider->SetIncrementAndDigits(increment, digits);
    return slider;
}
