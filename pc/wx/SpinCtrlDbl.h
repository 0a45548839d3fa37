#pragma once

#include "pc/wx/DoubleValueCtrl.h"

#include <wx/spinbutt.h>
#include <wx/spinctrl.h>

class wxSpinCtrlDblTextCtrl : public DoubleValueTextCtrl {
public:
    using DoubleValueTextCtrl::DoubleValueTextCtrl;
};

// A text field with a spin button on its right that edit a decimal number.
// Values outside the range are clamped, and the value is what the text shows.
// Changes are reported as wxEVT_COMMAND_SPINCTRL_UPDATED.
class wxSpinCtrlDbl : public DoubleValueCtrl {
public:
    wxSpinCtrlDbl() : DoubleValueCtrl(DoubleValueRules::Kind::Spin) {}
    wxSpinCtrlDbl(wxWindow* parent, wxWindowID id, const wxString& valueText = wxEmptyString,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                  int min = 0, int max = 100, int initial = 0, const wxString& name = "wxSpinCtrlDbl");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& valueText = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                double min = 0, double max = 100, double initial = 0, double increment = 1, int digits = -1,
                const wxString& name = "wxSpinCtrlDbl");

    void SetParams(double value, double min, double max, double increment, int digits,
                   Notation notation = Notation::Fixed);

protected:
    wxWindow* CreateCompanion(wxWindowID id, int height) override;
    void LayoutChildren(int width, int height) override;
    void SendChange(bool final) override;
    wxSize MeasureBestSize() const override;

private:
    void OnSpin(wxSpinEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxSpinCtrlDbl);
};
