#pragma once

#include "common/UnitsSelector.h"

#include <wx/font.h>
#include <wx/string.h>
#include <wx/window.h>

class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxSliderCtrlDbl;
class wxStaticText;

// Makes the controls of a side-bar property page in the pages' common look:
// titles in the default GUI font made bold, every other text in the default
// GUI font, lines across the page between groups, everything stacked in the
// page's vertical sizer, which the constructor sets.
class PageControls {
public:
    explicit PageControls(wxWindow& page);

    wxBoxSizer& Sizer() const { return *sizer_; }

    // A bold text, placed by the caller.
    wxStaticText* Heading(const wxString& text) const;
    // A bold text centred across the page.
    void Title(const wxString& text) const;
    void Separator() const;

    wxStaticText* Text(wxWindowID id, const wxString& label) const;
    wxCheckBox* CheckBox(wxWindowID id, const wxString& label, long style = 0) const;
    wxChoice* Choice(wxWindowID id, int width = -1) const;
    // Without a label of its own.
    wxSliderCtrlDbl* Slider(wxWindowID id, int width, double min, double max, double value, double increment,
                            int digits) const;

private:
    wxWindow& page_;
    wxBoxSizer* sizer_;
    wxFont font_;
    wxFont bold_;
};

// Lengths as the pages show them: whole millimetres, or tenths of an inch
// under the imperial system.
struct PageLength {
    PageLength() = default;
    PageLength(const PageLength&) = delete;
    PageLength& operator=(const PageLength&) = delete;

    bool IsImperial() const { return quantity.GetActiveUnit() == &imperial; }
    double ToMillimetres(double display) const { return display * quantity.GetActiveUnit()->factor * 1000.0; }
    double ToDisplay(double mm) const { return mm / 1000.0 / quantity.GetActiveUnit()->factor; }

    UnitsSelector::Unit metric = UnitsSelector::Unit::Millimeter(0);
    UnitsSelector::Unit imperial = UnitsSelector::Unit::Inch(1);
    UnitsSelector::Quantity quantity{0.0, &metric, &imperial};
};

// The page's control of that id and type; null when there is none.
template <typename Control> Control* FindControl(const wxWindow& page, wxWindowID id) {
    return wxDynamicCast(page.FindWindow(id), Control);
}
