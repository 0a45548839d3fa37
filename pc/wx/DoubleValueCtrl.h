#pragma once

#include "pc/shell/DoubleValueRules.h"

#include <wx/control.h>
#include <wx/textctrl.h>

class DoubleValueCtrl;

// The text field of a double-valued control: hands its keys, wheel turns and
// focus loss to the control. Either side may be destroyed first.
class DoubleValueTextCtrl : public wxTextCtrl {
public:
    DoubleValueTextCtrl(DoubleValueCtrl* owner, wxWindowID id, const wxString& value, const wxSize& size,
                        const wxValidator& validator);
    ~DoubleValueTextCtrl() override;

    void ForgetOwner() { owner_ = nullptr; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    DoubleValueCtrl* owner_;
};

// What the slider and the spin control share: a text field beside a companion
// widget, the number rules, the key handling and the commits of typed text.
class DoubleValueCtrl : public wxControl {
public:
    using Notation = DoubleValueRules::Notation;

    ~DoubleValueCtrl() override;

    virtual bool SetValueText(const wxString& text, bool force);
    virtual bool SetValue(double x);
    // Restores the default value.
    virtual void SetDefaultValue();
    virtual bool HasRange() const { return rules_.HasRange(); }
    virtual bool InRange(double x) const { return rules_.InRange(x); }
    virtual void SyncFromText(bool sendEvent, bool forceValid);
    // Hands over what the user typed, as leaving the field does. Only the
    // user's own edit counts: a text the field was given, or one already
    // handed over, sends nothing.
    void CommitEdit();

    void SetRange(double min, double max);
    // An increment that is no positive finite number is refused.
    void SetIncrement(double increment);
    void SetDigits(int digits, Notation notation = Notation::Fixed);
    void SetFormat(const wxString& format);
    void SetDefaultValue(double x);
    void SetSnapToTicks(bool snap);
    double GetValue() const { return rules_.GetValue(); }
    double GetMin() const { return rules_.GetMin(); }
    double GetMax() const { return rules_.GetMax(); }
    double GetIncrement() const { return rules_.GetIncrement(); }
    const wxString& GetFormat() const { return rules_.GetFormat(); }
    wxTextCtrl* GetTextCtrl() const { return text_; }

    // The focus goes to the text field.
    void SetFocus() override;

    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    wxColour GetBackgroundColour() const;
    wxColour GetForegroundColour() const;
    bool SetFont(const wxFont& font) override;
    wxFont GetFont() const;

    // Called by the text field.
    void OnTextKey(wxKeyEvent& event);
    void ForgetTextCtrl() { text_ = nullptr; }

protected:
    explicit DoubleValueCtrl(DoubleValueRules::Kind kind) : rules_(kind) {}

    bool CreateControl(wxWindow* parent, wxWindowID id, const wxString& valueText, const wxPoint& pos,
                       const wxSize& size, long style, double min, double max, double initial,
                       double increment, int digits, const wxString& name);

    // The child beside the text field, its width and its place.
    virtual wxWindow* CreateCompanion(wxWindowID id, int height) = 0;
    virtual void LayoutChildren(int width, int height) = 0;
    // Moves the companion to a stored value; resizes it to the range.
    virtual void OnValueStored() {}
    virtual void OnRangeChanged() {}
    virtual void SendChange(bool final) = 0;
    // The best size of the companion kind, before the floors; each class
    // measures once per process.
    virtual wxSize MeasureBestSize() const = 0;

    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    wxSize DoGetBestSize() const override;
    void DoSetToolTip(wxToolTip* tip) override;

    // Applies a modified text before a step.
    void ApplyModifiedText();
    const DoubleValueRules& Rules() const { return rules_; }
    wxWindow* Companion() const { return companion_; }

private:
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnTextEnter(wxCommandEvent& event);

    DoubleValueRules rules_;
    wxWindow* companion_ = nullptr;
    DoubleValueTextCtrl* text_ = nullptr;
};
