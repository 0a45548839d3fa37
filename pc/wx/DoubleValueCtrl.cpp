/*
 * Joins a text field and a companion control into one numeric input whose value is kept by rules_.
 * Numbers set by code, typed text and steps from keys or the wheel all end in SetValue, which asks
 * the rules and writes any resulting text to the field. The user's commits and steps are followed
 * by SendChange, while the setters do not call it themselves. CreateControl has to run before the
 * field can be used, so methods that touch text_ test it first. The field and its owner hold
 * pointers to each other and cut that link when either goes.
 */
#include "pc/wx/DoubleValueCtrl.h"

#include <wx/tooltip.h>
#include <wx/valtext.h>

#include <clocale>

namespace {

// A best size below these floors is no usable control.
constexpr int kMinBestWidth = 20;
constexpr int kMinBestHeight = 10;
constexpr int kFloorWidth = 95;
constexpr int kFloorHeight = 22;

// Filters single characters only: "1e-" passes although it is no number, so the text is still
// judged by the rules when it is committed.
wxTextValidator NumberValidator() {
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    wxArrayString chars;
    // The rules print and read numbers through the C library's locale, so
    // its decimal separator is the one to let through; wx's own number
    // locale may differ (it stays English until a wxLocale is made).
    for (const wxUniChar c : wxString(" 0123456789+-eE") + wxString(std::localeconv()->decimal_point))
        chars.Add(wxString(c));
    validator.SetIncludes(chars);
    return validator;
}

} // namespace

DoubleValueTextCtrl::DoubleValueTextCtrl(DoubleValueCtrl* owner, wxWindowID id, const wxString& value,
                                         const wxSize& size, const wxValidator& validator)
    : wxTextCtrl(owner, id, value, wxPoint(0, 0), size, wxTE_NOHIDESEL | wxTE_PROCESS_ENTER, validator,
                 wxTextCtrlNameStr),
      owner_(owner) {
    // The native entry binds the arrow keys itself, so the keys are taken
    // before it sees them.
    Bind(wxEVT_CHAR_HOOK, &DoubleValueTextCtrl::OnKeyDown, this);
    Bind(wxEVT_MOUSEWHEEL, &DoubleValueTextCtrl::OnMouseWheel, this);
    Bind(wxEVT_KILL_FOCUS, &DoubleValueTextCtrl::OnKillFocus, this);
}

// The field can be destroyed before its owner, which must then stop using its pointer to it.
DoubleValueTextCtrl::~DoubleValueTextCtrl() {
    if (owner_ != nullptr)
        owner_->ForgetTextCtrl();
}

void DoubleValueTextCtrl::OnKeyDown(wxKeyEvent& event) {
    if (owner_ != nullptr)
        owner_->OnTextKey(event);
    else
        event.Skip();
}

// The turn is recast as an arrow key with the same modifiers, so the wheel shares the keyboard's
// path: apply typed text, step, announce. One event makes one key, whatever the size of its
// rotation.
void DoubleValueTextCtrl::OnMouseWheel(wxMouseEvent& event) {
    if (owner_ == nullptr)
        return;
    // A turn of rotation 0 steps down, like a negative one.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = event.GetWheelRotation() > 0 ? WXK_UP : WXK_DOWN;
    key.SetShiftDown(event.ShiftDown());
    key.SetControlDown(event.ControlDown());
    key.SetAltDown(event.AltDown());
    key.SetMetaDown(event.MetaDown());
    owner_->OnTextKey(key);
}

void DoubleValueTextCtrl::OnKillFocus(wxFocusEvent& event) {
    if (owner_ != nullptr)
        owner_->CommitEdit();
    // The native field needs to see the focus event too, so it is passed on after the commit.
    event.Skip();
}

// The link is cut before the delete, so the field's destructor does not call back into a control
// that is itself being destroyed.
DoubleValueCtrl::~DoubleValueCtrl() {
    if (text_ != nullptr) {
        text_->ForgetOwner();
        delete text_;
    }
    delete companion_;
}

bool DoubleValueCtrl::CreateControl(wxWindow* parent, wxWindowID id, const wxString& valueText,
                                    const wxPoint& pos, const wxSize& size, long style, double min,
                                    double max, double initial, double increment, int digits,
                                    const wxString& name) {
    if (!wxControl::Create(parent, id, pos, size, style | wxNO_BORDER, wxDefaultValidator, name))
        return false;
    SetLabel(name);
    // No field exists yet, so these colours go to the control itself; once text_ is set, the same
    // setters colour the field instead.
    SetBackgroundColour(parent->GetBackgroundColour());
    SetForegroundColour(parent->GetForegroundColour());
    const wxSize best = DoGetBestSize();
    // A size of -1 is replaced per direction: (-1, 30) gives the best width and a height of 30.
    const wxSize full(size.x == -1 ? best.x : size.x, size.y == -1 ? best.y : size.y);

    rules_.Init(min, max, initial, increment);
    // The companion comes first because the field gets the width it leaves: of 95 pixels, a
    // companion of 15 leaves 80.
    companion_ = CreateCompanion(id, full.y);
    text_ = new DoubleValueTextCtrl(this, id, valueText, wxSize(full.x - companion_->GetSize().x, full.y),
                                    NumberValidator());
    // Both children exist only now, so this is the call that lays them out.
    DoSetSize(pos.x, pos.y, full.x, full.y, wxSIZE_AUTO);
    SetInitialSize(full);

    // The text field and the companion take the focus, the control itself
    // never: GTK would stop on it on the way out of the field, and the
    // control hands its focus back to the field.
    SetCanFocus(false);
    Bind(wxEVT_SET_FOCUS, &DoubleValueCtrl::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &DoubleValueCtrl::OnKillFocus, this);
    Bind(wxEVT_TEXT_ENTER, &DoubleValueCtrl::OnTextEnter, this);

    SetDigits(digits, Notation::General);
    // SetDigits has just written the stored value; a given text replaces it as it stands, without
    // being parsed. ChangeValue sends no text event, so creation looks like no user edit.
    if (!valueText.empty())
        text_->ChangeValue(valueText);
    else
        text_->ChangeValue(rules_.Format(initial));
    return true;
}

// The rules see the field's current text as well as the number. Without a text in their answer the
// field is left alone and OnValueStored does not run. The result tells whether x was in range, not
// whether anything changed.
bool DoubleValueCtrl::SetValue(double x) {
    if (text_ == nullptr)
        return false;
    const DoubleValueRules::Update update = rules_.SetValue(x, text_->GetValue());
    if (update.text) {
        text_->ChangeValue(*update.text);
        OnValueStored();
    }
    // The field shows a value now, also when its text already read so: no
    // edit is left to hand over.
    if (update.taken)
        text_->DiscardEdits();
    return update.inRange;
}

// Text that parses takes the normal path through the rules. Other text is refused unless forced,
// and then it is only displayed: the value in rules_ stays as it was.
bool DoubleValueCtrl::SetValueText(const wxString& text, bool force) {
    if (text_ == nullptr)
        return false;
    if (const auto parsed = DoubleValueRules::Parse(text))
        return SetValue(*parsed);
    if (!force)
        return false;
    text_->ChangeValue(text);
    // With the modified mark cleared, losing the focus does not commit this text; Enter still
    // hands it to the rules.
    text_->DiscardEdits();
    return true;
}

void DoubleValueCtrl::SetDefaultValue() { SetValue(rules_.GetDefaultValue()); }

void DoubleValueCtrl::SetDefaultValue(double x) {
    if (rules_.SetDefaultValue(x))
        SetValue(x);
}

// Restore puts a value back without announcing it, even when sendEvent is true; only Apply can
// send a change.
void DoubleValueCtrl::SyncFromText(bool sendEvent, bool forceValid) {
    if (text_ == nullptr)
        return;
    const DoubleValueRules::Commit commit = rules_.CommitText(text_->GetValue(), forceValid);
    switch (commit.action) {
    case DoubleValueRules::Commit::Action::None:
        return;
    case DoubleValueRules::Commit::Action::Restore:
        SetValue(commit.value);
        return;
    case DoubleValueRules::Commit::Action::Apply:
        SetValue(commit.value);
        if (sendEvent)
            SendChange(true);
        return;
    }
}

void DoubleValueCtrl::SetRange(double min, double max) {
    if (!rules_.SetRange(min, max))
        return;
    // The hook runs before the value is set, so it has handled the new limits by the time SetValue
    // follows.
    OnRangeChanged();
    if (const auto clamped = rules_.ClampedValue())
        SetValue(*clamped);
}

void DoubleValueCtrl::SetIncrement(double increment) {
    if (!rules_.SetIncrement(increment))
        return;
    OnRangeChanged();
    // Setting the stored value again passes it through the rules under the new increment.
    SetValue(rules_.GetValue());
}

void DoubleValueCtrl::SetDigits(int digits, Notation notation) {
    // Refused digits raise an assertion worded for the control's kind, where wx asserts are
    // enabled, and leave the field as it is.
    if (!rules_.SetDigits(digits, notation)) {
        wxFAIL_MSG_AT(Rules().GetKind() == DoubleValueRules::Kind::Slider ? "invalid slider format"
                                                                          : "invalid spinctrl format",
                      Rules().GetKind() == DoubleValueRules::Kind::Slider ? "wx/SliderCtlDbl.cpp"
                                                                          : "wx/spinctld.cpp",
                      __LINE__,
                      Rules().GetKind() == DoubleValueRules::Kind::Slider ? "wxSliderCtrlDbl::SetDigits"
                                                                          : "wxSpinCtrlDbl::SetDigits");
        return;
    }
    SetValue(rules_.GetValue());
}

void DoubleValueCtrl::SetFormat(const wxString& format) {
    if (rules_.SetFormat(format))
        SetValue(rules_.GetValue());
}

void DoubleValueCtrl::SetSnapToTicks(bool snap) {
    if (rules_.SetSnap(snap))
        SetValue(rules_.GetValue());
}

// Focus loss can arrive here from both the field and the control. Once SetValue has taken the
// value, the modified mark is clear and a second call does nothing, so the change is not announced
// twice.
void DoubleValueCtrl::CommitEdit() {
    if (text_ != nullptr && text_->IsModified())
        SyncFromText(true, true);
}

// Stays silent because its callers send one change themselves after they have set the final value.
void DoubleValueCtrl::ApplyModifiedText() {
    if (text_ != nullptr && text_->IsModified())
        SyncFromText(false, true);
}

void DoubleValueCtrl::OnTextKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool shift = event.ShiftDown();
    const bool ctrl = event.ControlDown();
    const bool alt = event.AltDown();
    // This first call only asks whether the key steps; its result counts from the old value and is
    // dropped. With 5 stored, 8 typed and a step of 1, Up gives 9, not 6.
    if (rules_.StepKey(key, shift, ctrl, alt)) {
        ApplyModifiedText();
        // The step counts from the value that the applied text gave.
        SetValue(*rules_.StepKey(key, shift, ctrl, alt));
        SendChange(true);
        return;
    }
    switch (key) {
    case WXK_TAB:
        // GTK moves the focus along its own chain; a navigation event of
        // ours would find no handler there and keep the focus in the field.
        // Leaving the field hands over what was typed.
        break;
    case WXK_ESCAPE:
        // Writes the stored value over whatever was typed. The key is not skipped, so it does not
        // go on to a dialog that would take Esc as cancel.
        SetValue(rules_.GetValue());
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // A slider commits and announces here, even if nothing was typed. For the other kind the
        // key is passed on, and the field's text-enter event leads to OnTextEnter.
        if (rules_.GetKind() == DoubleValueRules::Kind::Slider) {
            ApplyModifiedText();
            SetValue(rules_.GetValue());
            SendChange(true);
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void DoubleValueCtrl::SetFocus() {
    if (text_ != nullptr)
        text_->SetFocus();
    else
        wxControl::SetFocus();
}

void DoubleValueCtrl::OnSetFocus(wxFocusEvent& event) {
    if (text_ != nullptr)
        text_->SetFocus();
    event.Skip();
}

void DoubleValueCtrl::OnKillFocus(wxFocusEvent& event) {
    CommitEdit();
    event.Skip();
}

void DoubleValueCtrl::OnTextEnter(wxCommandEvent& event) {
    // Unlike CommitEdit this does not ask whether the text was modified, so Enter submits
    // unchanged text too. Skipping afterwards lets parent windows handle the event with the value
    // already settled.
    SyncFromText(true, true);
    event.Skip();
}

void DoubleValueCtrl::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize best = DoGetBestSize();
    // A negative size means the best one, so LayoutChildren gets real pixels: (200, -1) keeps 200
    // and takes the best height.
    if (width < 0)
        width = best.x;
    if (height < 0)
        height = best.y;
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // Sizes that arrive before both children exist apply to the control alone.
    if (text_ != nullptr && companion_ != nullptr)
        LayoutChildren(width, height);
}

// A measure below its limit is replaced, not raised to the limit: a width of 19 becomes 95, while
// 20 stays 20. Width and height are judged separately.
wxSize DoubleValueCtrl::DoGetBestSize() const {
    wxSize best = MeasureBestSize();
    if (best.x < kMinBestWidth)
        best.x = kFloorWidth;
    if (best.y < kMinBestHeight)
        best.y = kFloorHeight;
    return best;
}

void DoubleValueCtrl::DoSetToolTip(wxToolTip* tip) {
    wxControl::DoSetToolTip(tip);
    // The field is a window of its own and needs its own tip; it is given the text because a
    // wxToolTip object belongs to one window.
    if (text_ != nullptr && tip != nullptr)
        text_->SetToolTip(tip->GetTip());
}

bool DoubleValueCtrl::SetBackgroundColour(const wxColour& colour) {
    if (text_ == nullptr)
        return wxControl::SetBackgroundColour(colour);
    // From here on the colour belongs to the field, and the getters read it back from there.
    const bool changed = text_->SetBackgroundColour(colour);
    text_->Refresh();
    return changed;
}

bool DoubleValueCtrl::SetForegroundColour(const wxColour& colour) {
    if (text_ == nullptr)
        return wxControl::SetForegroundColour(colour);
    const bool changed = text_->SetForegroundColour(colour);
    text_->Refresh();
    return changed;
}

wxColour DoubleValueCtrl::GetBackgroundColour() const {
    return text_ != nullptr ? text_->GetBackgroundColour() : wxControl::GetBackgroundColour();
}

wxColour DoubleValueCtrl::GetForegroundColour() const {
    return text_ != nullptr ? text_->GetForegroundColour() : wxControl::GetForegroundColour();
}

// Has no fallback to the control, unlike the colour setters: without a field it changes nothing
// and returns false.
bool DoubleValueCtrl::SetFont(const wxFont& font) { return text_ != nullptr && text_->SetFont(font); }

wxFont DoubleValueCtrl::GetFont() const { return text_ != nullptr ? text_->GetFont() : wxControl::GetFont(); }
