#include "common/UnitsSelector.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/Shell.h"
#include "tests/support/Skip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace {
using Unit = UnitsSelector::Unit;
using Quantity = UnitsSelector::Quantity;

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct RecordingObserver : UnitsSelector::IObserver {
    void OnUnitsChanged(int unitSystem) override { seen.push_back(unitSystem); }
    std::vector<int> seen;
};

// What Python's printf-style formatting (a reference we did not write) prints
// for each value divided by its factor.
std::vector<std::string> PythonPrintf(const std::vector<std::tuple<double, double, int>>& cases) {
    std::ostringstream script;
    script.precision(17);
    script << "for v, f, d in [";
    for (const auto& [value, factor, decimals] : cases)
        script << "(" << std::scientific << value << "," << factor << "," << decimals << "),";
    script << "]: print('%.*f' % (d, v / f))";
    const std::string command = std::string(KD_PYTHON) + " -c \"" + script.str() + "\"";
    std::istringstream output(KdTest::CommandOutput(command));
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

TEST(UnitsSelector, QuantitiesShowTheirRoundedText) {
    const Unit mm0 = Unit::Millimeter(0), mm1 = Unit::Millimeter(1), in1 = Unit::Inch(1), m3 = Unit::Meter(3),
               ft2 = Unit::Foot(2), zero{0.0, u"z", u"z", 1};
    struct Case {
        const char* behaviour;
        double metres;
        const Unit* unit;
        const char* text;
    } cases[] = {
        {"a negative length shows its sign", -0.04, &mm0, "-40"},
        {"a negative length that rounds to zero shows no sign", -0.0004, &mm0, "0"},
        {"minus zero shows no sign", -0.0, &mm1, "0.0"},
        {"a small negative length that does not round to zero keeps its sign", -0.0001, &mm1, "-0.1"},
        {"one inch in inches", 0.0254, &in1, "1.0"},
        {"one inch in millimetres", 0.0254, &mm0, "25"},
        {"metres with three decimals", 1.23456, &m3, "1.235"},
        {"feet with two decimals", 1.0, &ft2, "3.28"},
        {"a unit with factor zero gives no text", 1.0, &zero, ""},
    };
    const int metric = UnitsSelector::Metric;
    for (const auto& c : cases) {
        Quantity quantity(c.metres, c.unit, nullptr, &metric);
        EXPECT_EQ(Narrow(quantity.ToString()), c.text) << c.behaviour;
    }
}

TEST(UnitsSelector, RoundingMatchesPrintf) {
    const Unit units[] = {Unit::Millimeter(0), Unit::Millimeter(1), Unit::Inch(1), Unit::Meter(3),
                          Unit::Foot(2)};
    // Halfway and near-halfway lengths, where the binary value decides the
    // rounding direction, beside ordinary ones.
    const double metres[] = {0.0125, 0.0005, 0.0015, 0.0025,   -0.0125,  0.00127, 0.0381,   0.06985,
                             1.0005, 2.0015, 0.1524, -0.00005, 123.4565, 1e-9,    0.333333, 42.0};
    std::vector<std::tuple<double, double, int>> cases;
    std::vector<std::string> ours;
    const int metric = UnitsSelector::Metric;
    for (const Unit& unit : units)
        for (double value : metres) {
            cases.emplace_back(value, unit.factor, unit.decimals);
            ours.push_back(Narrow(Quantity(value, &unit, nullptr, &metric).ToString()));
        }
    const std::vector<std::string> reference = PythonPrintf(cases);
    ASSERT_EQ(reference.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string expected = reference[i];
        // The one intended difference: negative zero loses its sign.
        if (expected[0] == '-' && std::stod(expected) == 0.0)
            expected.erase(0, 1);
        EXPECT_EQ(ours[i], expected) << std::get<0>(cases[i]) << " m with factor " << std::get<1>(cases[i]);
        // The C library's printf, in the C locale this test runs in, agrees.
        char c[64];
        const auto& [value, factor, decimals] = cases[i];
        std::snprintf(c, sizeof c, "%0.*lf", decimals, value / factor);
        EXPECT_EQ(reference[i], c);
    }
}

TEST(UnitsSelector, CommaLocaleDoesNotChangeTheText) {
    const auto comma = CommaDecimalLocale();
    if (!comma)
        KD_SKIP_OUTSIDE_CI("no comma-decimal locale could be generated");
    ScopedGlobalLocale scoped(*comma);
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    ASSERT_STREQ(check, "1,5") << "the locale is in effect for C printf";
    const Unit in1 = Unit::Inch(1);
    const int imperial = UnitsSelector::Imperial;
    EXPECT_EQ(Narrow(Quantity(0.0381, nullptr, &in1, &imperial).ToString()), "1.5");
}

TEST(UnitsSelector, ActiveUnitFollowsTheUnitSystem) {
    const Unit mm = Unit::Millimeter(0), in = Unit::Inch(1);
    struct Case {
        int unitSystem;
        const char* name;
        const char* text;
    } cases[] = {{0, "mm", "25"}, {1, "in", "1.0"}, {2, "in", "1.0"}, {-1, "in", "1.0"}};
    for (const auto& c : cases) {
        Quantity quantity(0.0254, &mm, &in, &c.unitSystem);
        EXPECT_EQ(Narrow(quantity.GetUnitName()), c.name) << c.unitSystem;
        EXPECT_EQ(Narrow(quantity.ToString()), c.text) << c.unitSystem;
    }
    int system = 0;
    Quantity quantity(0.0, &mm, nullptr, &system);
    EXPECT_EQ(Narrow(quantity.Format(0.5)), "500");
    EXPECT_DOUBLE_EQ(quantity.GetDisplayValue(), 500.0);
    system = 1;
    EXPECT_EQ(quantity.GetUnitName(), u"") << "no imperial unit";
    EXPECT_EQ(quantity.ToString(), u"");
}

TEST(UnitsSelector, UnitsCarryTheirNamesAndSymbols) {
    struct Case {
        Unit unit;
        double factor;
        const char16_t* name;
        const char16_t* symbol;
    } cases[] = {{Unit::Millimeter(2), 0.001, u"mm", u"mm"},
                 {Unit::Meter(2), 1.0, u"m", u"m"},
                 {Unit::Inch(2), 0.0254, u"in", u"\""},
                 {Unit::Foot(2), 0.3048, u"ft", u"'"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.unit.factor, c.factor);
        EXPECT_EQ(c.unit.name, c.name);
        EXPECT_EQ(c.unit.symbol, c.symbol);
        EXPECT_EQ(c.unit.decimals, 2);
    }
}

TEST(UnitsSelector, ObserversHearOnlyRealChanges) {
    UnitsSelector& selector = UnitsSelector::GetInstance();
    RecordingObserver a, b;
    selector.AddObserver(&a);
    selector.AddObserver(&a);
    selector.AddObserver(&b);
    selector.AddObserver(nullptr);

    selector.SetUnitSystem(UnitsSelector::Metric);
    selector.SetUnitSystem(UnitsSelector::Imperial);
    selector.SetUnitSystem(UnitsSelector::Imperial);
    EXPECT_EQ(selector.RemoveObserver(&b), 1u);
    EXPECT_EQ(selector.RemoveObserver(&b), 0u);
    selector.SetUnitSystem(UnitsSelector::Metric);

    EXPECT_EQ(a.seen, (std::vector<int>{1, 0})) << "once per change, though added twice";
    EXPECT_EQ(b.seen, (std::vector<int>{1}));
    EXPECT_EQ(selector.RemoveObserver(&a), 1u);
    EXPECT_EQ(selector.RemoveObserver(nullptr), 1u);

    const Unit mm = Unit::Millimeter(0), in = Unit::Inch(1);
    Quantity quantity(0.0254, &mm, &in);
    selector.SetUnitSystem(UnitsSelector::Imperial);
    EXPECT_EQ(quantity.ToString(), u"1.0") << "quantities read the process-wide unit system by default";
    selector.SetUnitSystem(UnitsSelector::Metric);
}
