/*
 * Checks the rules a slider and a spin control apply to one double value: range, increment,
 * snapping, typed text, number format and key steps. Tests set up an object through the Rules
 * helper, feed it values or text and compare what it reports. Typed text goes through two steps:
 * CommitText decides what is to be done with it, and SetValue then stores the value and returns
 * the text to show. Several tests run the same input through both kinds to pin down where they
 * differ.
 */
#include "pc/shell/DoubleValueRules.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <cmath>
#include <limits>

namespace {

using Kind = DoubleValueRules::Kind;
using Notation = DoubleValueRules::Notation;
using Action = DoubleValueRules::Commit::Action;

// A refused format is recorded as a failure but the object is still returned, because a fatal
// assertion cannot be used in a function that returns a value.
DoubleValueRules Rules(Kind kind, double min, double max, double initial, double increment,
                       const char* format) {
    DoubleValueRules rules(kind);
    rules.Init(min, max, initial, increment);
    EXPECT_TRUE(rules.SetFormat(format));
    return rules;
}

TEST(DoubleValueRules, SliderPositionsCoverOneIncrementPastTheMaximum) {
    DoubleValueRules rules = Rules(Kind::Slider, 0, 1, 0, 0.6, "%.1lf");
    // 1 / 0.6 is about 1.67, which is rounded up to 2 positions so that the maximum can be
    // reached. Position 2 stands for 2 * 0.6 = 1.2, which is above the maximum and still has to
    // count as in range.
    EXPECT_EQ(rules.SliderMaxPosition(), 2);
    EXPECT_EQ(rules.SliderPosition(1.2), 2);
    EXPECT_DOUBLE_EQ(rules.SliderValue(2), 1.2);
    EXPECT_TRUE(rules.InRange(1.2));
    EXPECT_FALSE(rules.InRange(1.61));
    // With increment 1 the maximum is the limit.
    DoubleValueRules whole = Rules(Kind::Slider, 0, 10, 0, 1, "%.0lf");
    EXPECT_TRUE(whole.InRange(10));
    EXPECT_FALSE(whole.InRange(10.5));
}

TEST(DoubleValueRules, SliderPositionCountStaysWithinInt) {
    DoubleValueRules rules = Rules(Kind::Slider, 0, 1e300, 0, 1e-300, "%lg");
    // 1e300 / 1e-300 is too large even for a double, and converting such a number to int is
    // undefined, so the count has to be limited before the conversion.
    EXPECT_EQ(rules.SliderMaxPosition(), std::numeric_limits<int>::max());
    EXPECT_EQ(rules.SliderPosition(-5), 0);
}

TEST(DoubleValueRules, TypedTextIsCutToFourDecimalsBySliderOnly) {
    struct Case {
        Kind kind;
        double committed;
        const char* shown;
    };
    const Case cases[] = {{Kind::Slider, 1.2345, "1.2"}, {Kind::Spin, 1.2, "1.2"}};
    for (const Case& c : cases) {
        DoubleValueRules rules = Rules(c.kind, 0, 10, 0, 0.1, "%.1lf");
        // The slider cuts 1.23456 to 1.2345, where rounding would give 1.2346. The spin control
        // ends at 1.2, the number its one-decimal format shows.
        const auto commit = rules.CommitText("1.23456", false);
        ASSERT_EQ(commit.action, Action::Apply);
        const auto update = rules.SetValue(commit.value, "1.23456");
        ASSERT_TRUE(update.text.has_value());
        EXPECT_EQ(*update.text, c.shown);
        EXPECT_NEAR(rules.GetValue(), c.committed, 1e-12);
    }
}

TEST(DoubleValueRules, SnappingRoundsHalvesUp) {
    for (const Kind kind : {Kind::Slider, Kind::Spin}) {
        DoubleValueRules rules = Rules(kind, 0, 10, 0, 1, "%.1lf");
        // The default value is the origin of the snapping grid: with increment 1 the points are
        // 0.5, 1.5, 2.5 and so on. 2.2 lies 1.7 steps above 0.5 and 2.0 lies 1.5 steps above it;
        // both round to 2 steps, which gives 2.5.
        ASSERT_TRUE(rules.SetDefaultValue(0.5));
        ASSERT_TRUE(rules.SetSnap(true));
        EXPECT_FALSE(rules.SetSnap(true));
        for (const double typed : {2.2, 2.0}) {
            rules.SetValue(typed, "");
            EXPECT_DOUBLE_EQ(rules.GetValue(), 2.5) << typed;
        }
    }
}

TEST(DoubleValueRules, OutOfRangeIsClampedBySpinAndIgnoredBySlider) {
    DoubleValueRules spin = Rules(Kind::Spin, 1, 10, 5, 1, "%.0lf");
    const auto clamped = spin.SetValue(12, "5");
    EXPECT_TRUE(clamped.taken);
    EXPECT_FALSE(clamped.inRange);
    EXPECT_EQ(clamped.text, wxString("10"));
    EXPECT_EQ(spin.GetValue(), 10);

    DoubleValueRules slider = Rules(Kind::Slider, 1, 10, 5, 1, "%.0lf");
    const auto ignored = slider.SetValue(12, "5");
    EXPECT_FALSE(ignored.taken);
    EXPECT_FALSE(ignored.text.has_value());
    EXPECT_EQ(slider.GetValue(), 5);

    // A forced commit clamps in both.
    for (const Kind kind : {Kind::Slider, Kind::Spin}) {
        const DoubleValueRules rules = Rules(kind, 1, 10, 5, 1, "%.0lf");
        // CommitText decides but stores nothing, so the unforced call below still starts from the
        // value 5.
        const auto commit = rules.CommitText("12", true);
        EXPECT_EQ(commit.action, Action::Apply);
        EXPECT_EQ(commit.value, 10);
        EXPECT_EQ(rules.CommitText("12", false).action, Action::None);
    }
}

TEST(DoubleValueRules, UnreadableTextIsRestoredOnlyWhenForced) {
    DoubleValueRules rules = Rules(Kind::Spin, 0, 10, 3, 1, "%.0lf");
    EXPECT_EQ(rules.CommitText("abc", false).action, Action::None);
    const auto forced = rules.CommitText("abc", true);
    EXPECT_EQ(forced.action, Action::Restore);
    EXPECT_EQ(forced.value, 3);
    // An unchanged value is no change.
    EXPECT_EQ(rules.CommitText("3", true).action, Action::None);
}

TEST(DoubleValueRules, DigitsBuildTheFormat) {
    struct Case {
        double increment;
        int digits;
        Notation notation;
        const char* format;
    };
    // With -1 the digits come from the increment: in fixed notation 0.05 needs two decimals, 0.5
    // one and 1 none. An explicit count is used as it is, and general notation with -1 gets no
    // precision at all.
    const Case cases[] = {
        {0.05, -1, Notation::Fixed, "%.2lf"},      {1, -1, Notation::Fixed, "%.0lf"},
        {0.5, -1, Notation::Fixed, "%.1lf"},       {0.001, -1, Notation::Exponent, "%.0le"},
        {0.0015, -1, Notation::Exponent, "%.4le"}, {1, 3, Notation::Fixed, "%.3lf"},
        {1, 2, Notation::Exponent, "%.2le"},       {1, 4, Notation::General, "%.4lg"},
        {0.05, -1, Notation::General, "%lg"},
    };
    for (const Case& c : cases) {
        DoubleValueRules rules = Rules(Kind::Slider, 0, 10, 0, c.increment, "%lg");
        ASSERT_TRUE(rules.SetDigits(c.digits, c.notation));
        EXPECT_EQ(rules.GetFormat(), c.format) << c.increment << " " << c.digits;
    }
    DoubleValueRules rules = Rules(Kind::Spin, 0, 10, 0, 0.05, "%.2lf");
    for (const Notation notation : {Notation::Fixed, Notation::Exponent, Notation::General}) {
        EXPECT_FALSE(rules.SetDigits(-2, notation));
        EXPECT_EQ(rules.GetFormat(), "%.2lf");
        EXPECT_EQ(rules.GetDigits(), -1);
    }
}

TEST(DoubleValueRules, OnlyFormatsOfOneDoubleAreTaken) {
    DoubleValueRules rules = Rules(Kind::Spin, 0, 10, 0, 1, "%.2lf");
    // One double is all the format may consume. %Lf would read a long double, %*f an extra int for
    // the width, and two conversions a second number that is not there.
    for (const char* refused : {"", "no number", "%s", "%d", "%n", "%.1lf %.1lf", "%Lf", "%*f", "100%"})
        EXPECT_FALSE(rules.SetFormat(refused)) << refused;
    EXPECT_EQ(rules.GetFormat(), "%.2lf");
    for (const char* taken : {"%5.1f mm", "%+e", "%g%%", "%#.3lG", "%a"})
        EXPECT_TRUE(rules.SetFormat(taken)) << taken;
    ASSERT_TRUE(rules.SetFormat("%.1lf mm"));
    // 2.25 is exact in binary, so this is a true tie, and it goes to the even digit.
    EXPECT_EQ(rules.Format(2.25), "2.2 mm");
}

TEST(DoubleValueRules, IncrementMustBeAPositiveFiniteNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Kind kind : {Kind::Slider, Kind::Spin}) {
        DoubleValueRules rules = Rules(kind, 0, 10, 0, 0.5, "%.1lf");
        for (const double refused : {0.0, -1.0, nan, inf})
            EXPECT_FALSE(rules.SetIncrement(refused)) << refused;
        EXPECT_EQ(rules.GetIncrement(), 0.5);
        EXPECT_TRUE(rules.SetIncrement(0.25));
        // The slider ignores an unchanged increment; the spin control stores it.
        EXPECT_EQ(rules.SetIncrement(0.25), kind == Kind::Spin);
    }
}

TEST(DoubleValueRules, KeysStepByIncrementsTimesTheModifiers) {
    struct Case {
        int key;
        bool shift, ctrl, alt;
        double increments;
    };
    // The arrow keys move 1 step and the page keys 10; Shift multiplies by 2, Ctrl by 10 and Alt
    // by 100. Down with all three is -1 * 2 * 10 * 100 = -2000.
    const Case cases[] = {
        {WXK_UP, false, false, false, 1},      {WXK_DOWN, false, false, false, -1},
        {WXK_PAGEUP, false, false, false, 10}, {WXK_PAGEDOWN, true, false, false, -20},
        {WXK_UP, true, true, false, 20},       {WXK_PAGEDOWN, false, false, true, -1000},
        {WXK_DOWN, true, true, true, -2000},
    };
    // A minimum above the maximum means no limits, so 7 - 2000 * 0.5 = -993 is not clamped.
    // StepKey returns the new value without storing it, so each case starts from 7 again.
    DoubleValueRules rules = Rules(Kind::Spin, 1, 0, 7, 0.5, "%.1lf");
    for (const Case& c : cases) {
        const auto stepped = rules.StepKey(c.key, c.shift, c.ctrl, c.alt);
        ASSERT_TRUE(stepped.has_value()) << c.key;
        EXPECT_DOUBLE_EQ(*stepped, 7 + c.increments * 0.5) << c.key;
    }
    EXPECT_FALSE(rules.StepKey('a', false, false, false).has_value());
}

TEST(DoubleValueRules, RangeChangeClampsTheValue) {
    DoubleValueRules rules = Rules(Kind::Slider, 0, 10, 8, 1, "%.0lf");
    EXPECT_FALSE(rules.SetRange(0, 10));
    ASSERT_TRUE(rules.SetRange(0, 5));
    EXPECT_EQ(rules.ClampedValue(), 5.0);
    ASSERT_TRUE(rules.SetRange(10, 0));
    EXPECT_EQ(rules.ClampedValue(), std::nullopt);
    EXPECT_TRUE(rules.InRange(-1e9));
}

} // namespace
