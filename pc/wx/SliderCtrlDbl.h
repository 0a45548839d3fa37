#pragma once

#include "pc/wx/DoubleValueCtrl.h"

#include <wx/slider.h>

class wxSliderCtrlDbl;

class wxSliderCtrlDblTextCtrl : public DoubleValueTextCtrl {
public:
    using DoubleValueTextCtrl::DoubleValueTextCtrl;
};

// A horizontal slider with a text field on its right, at least 40 pixels and
// wide enough for the range's widest value, that edit a
// decimal number. Values outside the range are ignored; the slider's last
// position may lie one increment past the maximum. Changes are reported as
// wxEVT_COMMAND_SLIDER_UPDATED, the extra long being 1 for a final change and 0
// while the slider is dragged or paged.
class wxSliderCtrlDbl : public DoubleValueCtrl {
public:
    wxSliderCtrlDbl() : DoubleValueCtrl(DoubleValueRules::Kind::Slider) {}
    wxSliderCtrlDbl(wxWindow* parent, wxWindowID id, const wxString& valueText = wxEmptyString,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = 0, double min = 0, double max = 100, double initial = 0,
                    double increment = 1, int digits = -1, const wxString& name = "wxSliderCtrlDbl");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& valueText = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                double min = 0, double max = 100, double initial = 0, double increment = 1, int digits = -1,
                const wxString& name = "wxSliderCtrlDbl");

    void SetIncrementAndDigits(double increment, int digits, Notation notation = Notation::Fixed);
    wxSlider* GetSlider() const { return static_cast<wxSlider*>(Companion()); }

protected:
    wxWindow* CreateCompanion(wxWindowID id, int height) override;
    void LayoutChildren(int width, int height) override;
    void OnValueStored() override;
    void OnRangeChanged() override;
    void SendChange(bool final) override;
    wxSize MeasureBestSize() const override;

private:
    int TextWidth() const;
    void OnScroll(wxScrollEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxSliderCtrlDbl);
};
