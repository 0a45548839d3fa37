#pragma once

#include <wx/string.h>

#include <optional>

// The number rules behind the double-valued slider and spin controls: range,
// increment, snapping, digits and the printf format of the shown text. Kept
// apart from the windows so that the rules can be checked without a display;
// the two kinds differ where noted.
class DoubleValueRules {
public:
    enum class Kind { Slider, Spin };
    // How SetDigits renders the number: %lf, %le or %lg.
    enum class Notation { Fixed = 0, Exponent = 1, General = 2 };

    // What a commit of typed text asks the control to do.
    struct Commit {
        enum class Action { None, Restore, Apply };
        Action action = Action::None;
        double value = 0;
    };

    explicit DoubleValueRules(Kind kind) : kind_(kind) {}

    Kind GetKind() const { return kind_; }
    double GetMin() const { return min_; }
    double GetMax() const { return max_; }
    double GetValue() const { return value_; }
    double GetDefaultValue() const { return defaultValue_; }
    double GetIncrement() const { return increment_; }
    int GetDigits() const { return digits_; }
    bool GetSnap() const { return snap_; }
    const wxString& GetFormat() const { return format_; }

    // Bounds, value and default as a control starts; an increment that is no
    // positive finite number keeps the present one.
    void Init(double min, double max, double initial, double increment);

    bool HasRange() const { return min_ <= max_; }
    // The slider also accepts one increment above the maximum (unless the
    // increment is 1), so that its last position is a valid value.
    bool InRange(double x) const;

    // False when nothing was stored: the slider ignores unchanged bounds.
    bool SetRange(double min, double max);
    // The value a range change moves the value to, when it left the range.
    std::optional<double> ClampedValue() const;
    // False when nothing was stored: an increment that is no positive finite
    // number, and for the slider an unchanged one.
    bool SetIncrement(double increment);
    // False for digits below -1, which change nothing. With -1 and a fixed or
    // exponent notation the digits follow from the increment.
    bool SetDigits(int digits, Notation notation);
    // Takes a format with exactly one floating-point conversion (and "%%")
    // that renders something; anything else could read arguments that are not
    // there and is refused.
    bool SetFormat(const wxString& format);
    // False when the number is out of range; else it becomes the default.
    bool SetDefaultValue(double x);
    // True when the switch changed.
    bool SetSnap(bool snap);

    wxString Format(double x) const;
    // Parses with the current locale's decimal separator.
    static std::optional<double> Parse(const wxString& text);

    // The result of setting a value: whether the control takes it at all
    // (the slider ignores values out of range), the text to show when it
    // differs from `shown`, and for the spin control whether x was in range.
    struct Update {
        bool taken = false;
        std::optional<wxString> text;
        bool inRange = false;
    };
    // Snaps, clamps (spin) and stores the value when the text or the value
    // changes; the spin control stores what the shown text reads back as.
    Update SetValue(double x, const wxString& shown);

    // What committing the text asks for; `force` restores an unreadable text
    // and clamps into the range.
    Commit CommitText(const wxString& text, bool force) const;

    // The value an arrow or page key (wx key code) steps to with the given
    // modifiers; empty for other keys.
    std::optional<double> StepKey(int keyCode, bool shift, bool ctrl, bool alt) const;

    // The slider's last position and the position of a value, both within
    // the range of int.
    int SliderMaxPosition() const;
    int SliderPosition(double x) const;
    double SliderValue(int position) const { return position * increment_ + min_; }

private:
    double Snapped(double x) const;
    void ApplyDigits(int digits, Notation notation);

    const Kind kind_;
    double min_ = 0;
    double max_ = 100;
    double value_ = 0;
    double defaultValue_ = 0;
    double increment_ = 1;
    int digits_ = -1;
    bool snap_ = false;
    wxString format_;
};
