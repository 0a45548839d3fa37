/*
 * Edits a decimal number with a text field and a spin button that supplies only a direction.
 * OnSpin adds or subtracts the increment, stores the result through SetValue and reports it with
 * SendChange; the button's own counter is not read.
 */
#include "pc/wx/SpinCtrlDbl.h"

namespace {
// The width of a spin button that is missing.
constexpr int kNoButtonWidth = 15;
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxSpinCtrlDbl, wxControl);

wxSpinCtrlDbl::wxSpinCtrlDbl(wxWindow* parent, wxWindowID id, const wxString& valueText, const wxPoint& pos,
                             const wxSize& size, long style, int min, int max, int initial,
                             const wxString& name)
    : wxSpinCtrlDbl() {
    // This constructor takes whole numbers and steps by 1; decimal bounds or another increment go
    // through Create or SetParams.
    Create(parent, id, valueText, pos, size, style, min, max, initial, 1, -1, name);
}

bool wxSpinCtrlDbl::Create(wxWindow* parent, wxWindowID id, const wxString& valueText, const wxPoint& pos,
                           const wxSize& size, long style, double min, double max, double initial,
                           double increment, int digits, const wxString& name) {
    return CreateControl(parent, id, valueText, pos, size, style, min, max, initial, increment, digits, name);
}

void wxSpinCtrlDbl::SetParams(double value, double min, double max, double increment, int digits,
                              Notation notation) {
    // The range comes before the value, which is clamped to it: going from 0..100 to 0..1000 with
    // a value of 500, the old range would cut it to 100.
    SetRange(min, max);
    SetIncrement(increment);
    SetDigits(digits, notation);
    SetValue(value);
}

wxWindow* wxSpinCtrlDbl::CreateCompanion(wxWindowID id, int height) {
    // Wrapping keeps both arrows working when the button's own counter reaches an end, which says
    // nothing about the control's range.
    auto* button = new wxSpinButton(this, id, wxPoint(0, 0), wxSize(-1, height),
                                    wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP, "wxSpinButton");
    button->Bind(wxEVT_SPIN_UP, &wxSpinCtrlDbl::OnSpin, this);
    button->Bind(wxEVT_SPIN_DOWN, &wxSpinCtrlDbl::OnSpin, this);
    // The control reports changes itself; the button's own event would reach
    // the parent under the same id.
    button->Bind(wxEVT_SPIN, [](wxSpinEvent&) {});
    return button;
}

void wxSpinCtrlDbl::LayoutChildren(int width, int height) {
    // The button keeps its width and the text takes the rest; without a button, a width of 100
    // leaves the text 85.
    const int buttonWidth = Companion() != nullptr ? Companion()->GetSize().x : kNoButtonWidth;
    GetTextCtrl()->SetSize(0, 0, width - buttonWidth, height);
    if (Companion() != nullptr)
        Companion()->SetSize(width - buttonWidth, 0, buttonWidth, height);
}

void wxSpinCtrlDbl::SendChange(bool) {
    wxSpinEvent event(wxEVT_COMMAND_SPINCTRL_UPDATED, GetId());
    event.SetEventObject(this);
    event.SetInt(static_cast<int>(GetValue() + 0.5));
    event.SetString(GetTextCtrl() != nullptr ? GetTextCtrl()->GetValue() : wxString());
    GetEventHandler()->ProcessEvent(event);
}

wxSize wxSpinCtrlDbl::MeasureBestSize() const {
    // The probe has text and arrows like this control; it is measured once and the size is shared.
    static wxSize best = [this] {
        auto* probe =
            new wxSpinCtrl(const_cast<wxSpinCtrlDbl*>(this), wxID_ANY, wxEmptyString, wxDefaultPosition,
                           wxDefaultSize, wxSP_ARROW_KEYS | wxALIGN_RIGHT, 0, 100, 0, "wxSpinCtrl");
        const wxSize size = probe->GetBestSize();
        delete probe;
        return size;
    }();
    return best;
}

void wxSpinCtrlDbl::OnSpin(wxSpinEvent& event) {
    // Typed text has to count before the step, which starts from the stored value: 1.5 with an
    // increment of 0.25 goes to 1.75 or 1.25.
    ApplyModifiedText();
    const double step = event.GetEventType() == wxEVT_SPIN_UP ? GetIncrement() : -GetIncrement();
    SetValue(GetValue() + step);
    // Sent even when clamping at a bound left the value as it was.
    SendChange(true);
}
