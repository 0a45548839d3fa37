/*
 * Edits one decimal number through an integer slider and a text field side by side. The value
 * rules translate both ways: OnScroll turns a slider position into a value, stores it and reports
 * it, while OnValueStored and OnRangeChanged bring the slider and the layout back in line with the
 * value and the range. The layout depends on the range because the text field is sized for the
 * wider bound.
 */
#include "pc/wx/SliderCtrlDbl.h"

#include <algorithm>

namespace {
// The text field is never narrower than this (pixels).
constexpr int kTextWidth = 40;
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxSliderCtrlDbl, wxControl);

wxSliderCtrlDbl::wxSliderCtrlDbl(wxWindow* parent, wxWindowID id, const wxString& valueText,
                                 const wxPoint& pos, const wxSize& size, long style, double min, double max,
                                 double initial, double increment, int digits, const wxString& name)
    : wxSliderCtrlDbl() {
    // Virtual calls made from this constructor's body already reach this class's overrides; from
    // the base constructor they would not.
    Create(parent, id, valueText, pos, size, style, min, max, initial, increment, digits, name);
}

bool wxSliderCtrlDbl::Create(wxWindow* parent, wxWindowID id, const wxString& valueText, const wxPoint& pos,
                             const wxSize& size, long style, double min, double max, double initial,
                             double increment, int digits, const wxString& name) {
    return CreateControl(parent, id, valueText, pos, size, style, min, max, initial, increment, digits, name);
}

void wxSliderCtrlDbl::SetIncrementAndDigits(double increment, int digits, Notation notation) {
    SetIncrement(increment);
    SetDigits(digits, notation);
}

wxWindow* wxSliderCtrlDbl::CreateCompanion(wxWindowID id, int height) {
    auto* slider =
        new wxSlider(this, id, Rules().SliderPosition(Rules().GetValue()), 0, Rules().SliderMaxPosition(),
                     wxPoint(0, 0), wxSize(-1, height), wxSL_HORIZONTAL, wxDefaultValidator, wxSliderNameStr);
    for (const auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                            wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                            wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        slider->Bind(type, &wxSliderCtrlDbl::OnScroll, this);
    // The control reports changes itself; the slider's own event would reach
    // the parent under the same id.
    slider->Bind(wxEVT_SLIDER, [](wxCommandEvent&) {});
    return slider;
}

int wxSliderCtrlDbl::TextWidth() const {
    // The widest value the range allows: the longer bound with its sign and
    // decimals, in the field's own font.
    const wxTextCtrl* text = GetTextCtrl();
    int widest = 0;
    for (const double bound : {GetMin(), GetMax()})
        widest = std::max(widest, text->GetTextExtent(Rules().Format(bound)).x);
    // GetSizeFromTextSize adds the field's own borders to the bare text width.
    return std::max(kTextWidth, text->GetSizeFromTextSize(widest).x);
}

// The text field takes its width first and the slider gets the rest: with a width of 200 and a
// text width of 40 the slider is 160 wide. In a control only 30 wide the text fills it and the
// slider gets 0, not a negative width.
void wxSliderCtrlDbl::LayoutChildren(int width, int height) {
    const int text = std::min(TextWidth(), width);
    Companion()->SetSize(0, 0, width - text, height);
    GetTextCtrl()->SetSize(width - text, 0, text, height);
}

void wxSliderCtrlDbl::OnValueStored() {
    GetSlider()->SetValue(Rules().SliderPosition(GetValue()));
    // The digits may have changed with the value's format.
    LayoutChildren(GetSize().x, GetSize().y);
}

void wxSliderCtrlDbl::OnRangeChanged() {
    // LayoutChildren uses both children unchecked, so a range set before they exist must stop
    // here.
    if (Companion() == nullptr || GetTextCtrl() == nullptr)
        return;
    GetSlider()->SetRange(0, Rules().SliderMaxPosition());
    LayoutChildren(GetSize().x, GetSize().y);
}

void wxSliderCtrlDbl::SendChange(bool final) {
    wxCommandEvent event(wxEVT_COMMAND_SLIDER_UPDATED, GetId());
    event.SetEventObject(this);
    // A rounded copy, 2.6 going as 3; the decimals travel in the string.
    event.SetInt(static_cast<int>(GetValue() + 0.5));
    event.SetString(GetTextCtrl() != nullptr ? GetTextCtrl()->GetValue() : wxString());
    event.SetExtraLong(final ? 1 : 0);
    GetEventHandler()->ProcessEvent(event);
}

wxSize wxSliderCtrlDbl::MeasureBestSize() const {
    // Measured once on a throwaway slider, then shared by later controls of this class.
    static wxSize best = [this] {
        auto* probe = new wxSlider(const_cast<wxSliderCtrlDbl*>(this), wxID_ANY, 0, 0, 100);
        const wxSize size = probe->GetBestSize();
        delete probe;
        return size;
    }();
    return best;
}

void wxSliderCtrlDbl::OnScroll(wxScrollEvent& event) {
    ApplyModifiedText();
    const double value = Rules().SliderValue(event.GetPosition());
    // The slider's last position may stand for a value past the maximum; that one is neither
    // stored nor reported.
    if (!InRange(value))
        return;
    SetValue(value);
    SendChange(event.GetEventType() == wxEVT_SCROLL_CHANGED);
}
