/*
 * Keeps the number behind a spin or slider control: its range, increment, snapping and printed
 * form. Setters report whether they took effect. CommitText and StepKey only propose a value from
 * typed text or a key, and SetValue is what stores it and returns the text to show. The kind
 * decides at the limits: a spin value is clamped, while a slider refuses one outside its range. A
 * new range, increment or snap setting leaves the value as it is until the next SetValue.
 */
#include "pc/shell/DoubleValueRules.h"

#include <wx/defs.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kProbe = 123456.123456;
constexpr double kCutScale = 10000;

// The increment is a divisor in Snapped and the slider positions, so zero, negative, infinite and
// NaN values are kept out.
bool IsValidIncrement(double increment) { return std::isfinite(increment) && increment > 0; }

// Exactly one conversion of a double ("%[flags][width][.precision][l]f|e|g|a",
// either case) besides any "%%".
bool IsDoubleFormat(const std::string& format) {
    // The text goes to snprintf with exactly one double, where a "%d", "%s" or "*" width would be
    // undefined behaviour. "%5.2lf%%" passes with a count of one; "%d" fails at its letter.
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        // A search that runs off the end gives npos, which the next search passes on and the size
        // test below rejects, as for a lone "%5".
        i = format.find_first_not_of("-+ #0", i);
        i = format.find_first_not_of("0123456789", i);
        if (i != std::string::npos && format[i] == '.')
            i = format.find_first_not_of("0123456789", i + 1);
        if (i != std::string::npos && format[i] == 'l')
            ++i;
        if (i >= format.size() || std::string("fFeEgGaA").find(format[i]) == std::string::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string Printed(const std::string& format, double x) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The first call only measures. The buffer has one more character for the terminating null,
    // which the final resize drops. A failed or empty print gives an empty string.
    const int length = std::snprintf(nullptr, 0, format.c_str(), x);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), x);
#pragma GCC diagnostic pop
    text.resize(static_cast<size_t>(length));
    return text;
}

int ToIntPosition(double position) {
    // Written as a negation so that NaN ends up at 0 too. The upper limit matters because
    // converting a double beyond the int range is undefined.
    if (!(position > 0))
        return 0;
    return position >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(position);
}

} // namespace

void DoubleValueRules::Init(double min, double max, double initial, double increment) {
    min_ = min;
    max_ = max;
    // The initial value is taken without a range check and also becomes the default, the origin of
    // the snapping grid.
    value_ = defaultValue_ = initial;
    if (IsValidIncrement(increment))
        increment_ = increment;
}

bool DoubleValueRules::InRange(double x) const {
    if (!HasRange())
        return true;
    if (kind_ == Kind::Spin)
        return min_ <= x && x <= max_;
    // A slider accepts up to one increment above the maximum, except when the increment is exactly
    // 1. For 0 to 10 in steps of 0.5 the limit is 10.5; in steps of 1 it is 10.
    return x >= min_ && x <= max_ + (increment_ != 1 ? increment_ : 0);
}

bool DoubleValueRules::SetRange(double min, double max) {
    if (kind_ == Kind::Slider && min == min_ && max == max_)
        return false;
    min_ = min;
    max_ = max;
    return true;
}

// Only reports the limit the value should move to, and nothing if it already fits; the caller has
// to set it.
std::optional<double> DoubleValueRules::ClampedValue() const {
    if (!HasRange())
        return std::nullopt;
    if (value_ > max_)
        return max_;
    if (value_ < min_)
        return min_;
    return std::nullopt;
}

bool DoubleValueRules::SetIncrement(double increment) {
    if (!IsValidIncrement(increment) || (kind_ == Kind::Slider && increment == increment_))
        return false;
    increment_ = increment;
    return true;
}

bool DoubleValueRules::SetDigits(int digits, Notation notation) {
    if (digits < -1)
        return false;
    if (digits >= 0 || notation == Notation::General) {
        ApplyDigits(digits, notation);
        return true;
    }
    // The digits the increment needs: the last non-zero digit after the
    // point, counted in the printed increment.
    const bool exponent = notation == Notation::Exponent;
    // For a fixed increment of 0.25 the print is "0.250000"; scanning back from the end finds the
    // 5 two places after the point, which gives two digits.
    std::string printed = Printed(exponent ? "%le" : "%lf", increment_);
    size_t start = printed.empty() ? 0 : printed.size() - 1;
    int shift = 0;
    if (exponent) {
        const size_t e = printed.find_first_of("eE");
        if (e != std::string::npos) {
            start = e >= 2 ? e - 2 : 0;
            // An increment of 0.025 prints as "2.500000e-02": the 5 is one place after the point
            // and the exponent adds 2, so three digits result.
            shift = std::abs(std::atoi(printed.c_str() + e + 1));
        }
    }
    // Takes the first character that is neither digit nor sign, so a locale's decimal comma works
    // as well.
    const size_t point = printed.find_first_not_of("+-0123456789");
    int found = 0;
    if (point != std::string::npos) {
        for (size_t i = start; i > point; --i) {
            if (printed[i] != '0') {
                found = static_cast<int>(i - point) + shift;
                break;
            }
        }
    }
    ApplyDigits(found, notation);
    return true;
}

// Replaces a format given through SetFormat, so the later of the two calls wins.
void DoubleValueRules::ApplyDigits(int digits, Notation notation) {
    digits_ = digits;
    if (notation == Notation::General && digits < 0) {
        format_ = "%lg";
        return;
    }
    const char* conversion = notation == Notation::Fixed      ? "lf"
                             : notation == Notation::Exponent ? "le"
                                                              : "lg";
    format_ = wxString::Format("%%.%d%s", digits, conversion);
}

bool DoubleValueRules::SetFormat(const wxString& format) {
    const std::string text = format.ToStdString();
    // The syntax check has to come first, because Printed hands the text straight to snprintf.
    if (!IsDoubleFormat(text) || Printed(text, kProbe).empty())
        return false;
    format_ = format;
    return true;
}

bool DoubleValueRules::SetDefaultValue(double x) {
    if (!InRange(x))
        return false;
    // Also moves the snapping grid, which Snapped counts from the default.
    defaultValue_ = x;
    return true;
}

bool DoubleValueRules::SetSnap(bool snap) {
    if (snap == snap_)
        return false;
    snap_ = snap;
    return true;
}

wxString DoubleValueRules::Format(double x) const {
    if (format_.empty())
        return {};
    return wxString(Printed(format_.ToStdString(), x));
}

std::optional<double> DoubleValueRules::Parse(const wxString& text) {
    double value = 0;
    if (!text.ToDouble(&value))
        return std::nullopt;
    return value;
}

double DoubleValueRules::Snapped(double x) const {
    if (!snap_ || increment_ == 0)
        return x;
    double steps = (x - defaultValue_) / increment_;
    // An infinite or NaN step count has no nearest grid point, so the value passes unsnapped.
    if (!std::isfinite(steps))
        return x;
    const double down = std::floor(steps);
    const double up = std::ceil(steps);
    // With default 1 and increment 0.5, 2.2 is 2.4 steps and becomes 2; 2.25 is halfway at 2.5
    // steps and goes up to 2.5.
    steps = steps - down < up - steps ? down : up;
    return steps * increment_ + defaultValue_;
}

DoubleValueRules::Update DoubleValueRules::SetValue(double x, const wxString& shown) {
    Update update;
    if (kind_ == Kind::Slider && !InRange(x))
        return update;
    update.taken = true;
    x = Snapped(x);
    if (kind_ == Kind::Spin) {
        update.inRange = HasRange() && InRange(x);
        // Clamping follows snapping, so a limit wins over the grid: for 0 to 1 in steps of 0.3,
        // 1.2 becomes 1 although the grid has no 1.
        if (HasRange() && !InRange(x))
            x = x > max_ ? max_ : min_;
    }
    const wxString text = Format(x);
    // A differing text is enough, so an entry typed in another form is rewritten even when its
    // value is unchanged.
    if (x != value_ || text != shown) {
        update.text = text;
        value_ = x;
        // A spin holds what it shows: 0.126 printed with two digits is kept as 0.13. If the format
        // adds text that Parse can't read, the unrounded value stays.
        if (kind_ == Kind::Spin)
            value_ = Parse(text).value_or(x);
    }
    return update;
}

DoubleValueRules::Commit DoubleValueRules::CommitText(const wxString& text, bool force) const {
    std::optional<double> parsed = Parse(text);
    if (!parsed)
        return {force ? Commit::Action::Restore : Commit::Action::None, value_};
    double q = *parsed;
    if (kind_ == Kind::Slider) {
        // The entry is cut to four decimals, counted in increments.
        const double cut = std::floor(q * kCutScale) / std::floor(increment_ * kCutScale) * increment_;
        // With an increment of 0.5, 1.23456 becomes 12345 / 5000 * 0.5 = 1.2345. An increment
        // below 0.0001 makes the divisor zero; the entry then stays as typed.
        if (std::isfinite(cut))
            q = cut;
    }
    // A forced commit pulls the entry to the nearest limit, whereas an unforced one leaves an
    // entry outside the range alone.
    if (force) {
        if (HasRange())
            q = q > max_ ? max_ : q < min_ ? min_ : q;
    } else {
        if (HasRange() && !InRange(q))
            return {};
        if (kind_ == Kind::Slider && std::fabs(value_ - q) <= 1.0 / kCutScale)
            return {};
    }
    if (kind_ == Kind::Spin && q == value_)
        return {};
    return {Commit::Action::Apply, q};
}

std::optional<double> DoubleValueRules::StepKey(int keyCode, bool shift, bool ctrl, bool alt) const {
    double steps = 0;
    switch (keyCode) {
    case WXK_UP:
        steps = 1;
        break;
    case WXK_DOWN:
        steps = -1;
        break;
    case WXK_PAGEUP:
        steps = 10;
        break;
    case WXK_PAGEDOWN:
        steps = -10;
        break;
    default:
        return std::nullopt;
    }
    // The modifiers multiply: Shift, Ctrl and Page Up with an increment of 0.5 move by 10 * 20 *
    // 0.5 = 100. The result is not limited here; SetValue deals with the range.
    const double multiplier = (shift ? 2 : 1) * (ctrl ? 10 : 1) * (alt ? 100 : 1);
    return value_ + steps * multiplier * increment_;
}

// Adding 0.5 before the truncation rounds to the nearest step: 0 to 1 in steps of 0.3 gives 3.
int DoubleValueRules::SliderMaxPosition() const { return ToIntPosition((max_ - min_) / increment_ + 0.5); }

// A value below the minimum maps to 0, but one above the maximum is not held to SliderMaxPosition.
int DoubleValueRules::SliderPosition(double x) const { return ToIntPosition((x - min_) / increment_ + 0.5); }
