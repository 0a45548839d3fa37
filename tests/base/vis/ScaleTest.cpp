/*
 * Checks the geometry, labels and colours of the rulers by dumping each ruler's assembly to a JSON
 * array of parts and comparing those parts. Depth, Length and TopView each pair a factory with the
 * parameters that describe its result, so one list of cases can be built here and handed to the
 * reference comparison. The other tests build rulers directly and compare with literal values.
 * Many of them pick parts by index, so they depend on the order in which a ruler adds its parts.
 * Rebuild replaces the assembly, so GetAssembly has to be called again after it.
 */
#include "base/vis/Scale.h"
#include "GeometryDump.h"
#include "VisTestSupport.h"
#include "base/vis/LengthScales.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A ruler built and rebuilt through one call, with the parameters the
// reference needs to recompute it.
struct RulerCase {
    // Label of the case; it carries the unit and lengths, so that a failing case can be told from
    // its neighbours.
    std::string name;
    // Kind of ruler the parameters belong to: "depth", "length" or "topview".
    std::string object;
    Json::Value params;
    // Builds a new ruler at each call, so no state passes from one case to another.
    std::function<std::unique_ptr<Scale>()> make;
};

// Starts from an objectValue, so an empty list gives an empty object and not a JSON null. A key
// given twice keeps its last value.
Json::Value Params(std::initializer_list<std::pair<const char*, Json::Value>> entries) {
    Json::Value params(Json::objectValue);
    for (const auto& [k, v] : entries)
        params[k] = v;
    return params;
}

template <typename T> std::unique_ptr<Scale> Fresh() { return std::make_unique<T>(); }

// Describes one of the four depth rulers. With rebuilt false the ruler stays as its constructor
// made it, and the parameters state an end of 0 whatever was passed. labelSize reaches only the
// horizontal ruler, the one whose Rebuild takes it.
RulerCase Depth(const std::string& ruler, bool rebuilt, bool inch, double end, int labelSize = 30) {
    // std::to_string prints six decimals, so a vertical ruler of 1000 mm is named "depth vertical
    // mm 1000.000000".
    const std::string name =
        "depth " + ruler + (rebuilt ? (inch ? " in " : " mm ") + std::to_string(end) : " new");
    Json::Value params =
        Params({{"ruler", ruler}, {"inch", inch}, {"end", rebuilt ? end : 0.0}, {"labelSize", labelSize}});
    // The lambda runs after Depth has returned, so it captures by value; this copies the string
    // behind the reference parameter too. The return type is spelled out because the branches
    // return pointers to different classes.
    auto make = [=]() -> std::unique_ptr<Scale> {
        if (ruler == "vertical") {
            auto s = std::make_unique<ScaleImageScanDepthVertical>();
            if (rebuilt)
                s->Rebuild(inch, end);
            return s;
        }
        if (ruler == "horizontal") {
            auto s = std::make_unique<ScaleImageScanDepthHorizontal>();
            if (rebuilt)
                s->Rebuild(labelSize, inch, end);
            return s;
        }
        if (ruler == "depth") {
            auto s = std::make_unique<ScaleDepth>();
            if (rebuilt)
                s->Rebuild(inch, end);
            return s;
        }
        // Reached by "quickdepth", and by any other name that no branch above matches.
        auto s = std::make_unique<ScaleQuickScanDepth>();
        if (rebuilt)
            s->Rebuild(inch, end);
        return s;
    };
    return {name, "depth", params, make};
}

// A new length ruler is described as 1000 mm long, because that is what its constructor builds;
// length and inch count only when rebuilt is true.
RulerCase Length(bool rebuilt, double length, bool inch) {
    const std::string name = "length " + (rebuilt ? std::to_string(length) + (inch ? " in" : " mm") : "new");
    return {name, "length", Params({{"length", rebuilt ? length : 1000.0}, {"inch", rebuilt && inch}}), [=] {
                auto s = std::make_unique<ScaleQuickScanLength>();
                if (rebuilt)
                    s->Rebuild(length, inch);
                return s;
            }};
}

// A new top view is described as 4 cells, length 0, in millimetres. The arguments n, length and
// inch are ignored unless rebuilt is true.
RulerCase TopView(bool rebuilt, int n, double length, bool inch) {
    const std::string name =
        "top view " +
        (rebuilt ? std::to_string(n) + " " + std::to_string(length) + (inch ? " in" : " mm") : "new");
    return {name, "topview",
            Params({{"n", rebuilt ? n : 4}, {"length", rebuilt ? length : 0.0}, {"inch", rebuilt && inch}}),
            [=] {
                auto s = std::make_unique<ScaleTopView>();
                if (rebuilt)
                    s->Rebuild(n, length, inch);
                return s;
            }};
}

// The names Depth accepts. Tests that loop over them compare with these spellings to treat single
// rulers differently.
const char* const DepthRulers[] = {"vertical", "horizontal", "depth", "quickdepth"};

// The texts of the assembly's labels, in order.
std::vector<std::string> Texts(Scale& scale) {
    std::vector<std::string> texts;
    for (const auto& part : DumpAssembly(scale.GetAssembly()))
        if (part.isMember("text"))
            texts.push_back(part["text"].asString());
    return texts;
}

// Keeps the parts that have a "position" entry, in assembly order, as x, y, z.
std::vector<std::array<double, 3>> LabelPositions(Scale& scale) {
    std::vector<std::array<double, 3>> positions;
    for (const auto& part : DumpAssembly(scale.GetAssembly()))
        if (part.isMember("position"))
            positions.push_back({part["position"][0].asDouble(), part["position"][1].asDouble(),
                                 part["position"][2].asDouble()});
    return positions;
}

using ScaleTest = VisTest;

TEST_F(ScaleTest, RulersMatchPythonReference) {
    // The lengths differ from run to run. The trace prints the seed with any failure, and putting
    // that seed in place of device() brings the same lengths back on the same standard library.
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lengths(80.0, 3000.0);
    double randomLengths[3];
    for (double& l : randomLengths)
        l = lengths(random);

    // Collects 68 rulers: 36 from the loop over the depth rulers (each new, then in two units with
    // one fixed and three random ends), 3 single ones, 14 for each unit in the second loop, and a
    // last strip.
    std::vector<RulerCase> rulers;
    for (const std::string ruler : DepthRulers) {
        rulers.push_back(Depth(ruler, false, false, 0));
        for (bool inch : {false, true}) {
            rulers.push_back(Depth(ruler, true, inch, 1000));
            for (double end : randomLengths)
                rulers.push_back(Depth(ruler, true, inch, end));
        }
    }
    // The one case with a label size other than the default of 30.
    rulers.push_back(Depth("horizontal", true, false, 700, 25));
    rulers.push_back(Length(false, 0, false));
    rulers.push_back(TopView(false, 0, 0, false));
    for (bool inch : {false, true}) {
        rulers.push_back(Length(true, 1000, inch));
        // A negative length makes the ruler run the other way; the top view gets the same
        // treatment below.
        rulers.push_back(Length(true, -800, inch));
        for (int n : {1, 3, 4, 5, 8})
            rulers.push_back(TopView(true, n, 1200, inch));
        rulers.push_back(TopView(true, 1, -1200, inch));
        for (double l : randomLengths) {
            rulers.push_back(Length(true, l, inch));
            rulers.push_back(TopView(true, 1, l, inch));
        }
    }
    // A strip of 1000 mm ends exactly on a possible label position, the edge case that
    // TopViewLabels also covers.
    rulers.push_back(TopView(true, 1, 1000, false));

    ReferenceCases cases;
    // The temporary ruler returned by make lives until the end of the full expression, so its
    // assembly is still there while it is dumped.
    for (const auto& r : rulers)
        cases.Add(r.name, r.object, r.params, DumpAssembly(r.make()->GetAssembly()));

    Json::Value values(Json::arrayValue), results(Json::arrayValue);
    // Values on both sides of the tolerance, with the distance to the nearest multiple of 100:
    // 99.95 is off by 0.05, 99.8 by 0.2. -199.95 covers the remainder of a negative value, and 50
    // and 349.99 lie far from any multiple.
    for (double v : {0.0, 99.95, 99.8, 100.05, 100.2, -199.95, 50.0, 349.99}) {
        values.append(v);
        results.append(Scale::IsNearMultiple(v, 100));
    }
    cases.Add("major test", "major", Params({{"values", values}, {"interval", 100}}), results);
    // The single expectation for all the cases collected above.
    EXPECT_TRUE(cases.Check());
}

TEST_F(ScaleTest, MajorTicksLieWithinATenthOfAMultiple) {
    EXPECT_TRUE(Scale::IsNearMultiple(99.95, 100));
    EXPECT_FALSE(Scale::IsNearMultiple(99.8, 100));
}

TEST_F(ScaleTest, NewDepthRulersHoldOneMajorTickAndTheUnitLabel) {
    for (const std::string ruler : DepthRulers) {
        auto scale = Depth(ruler, false, false, 0).make();
        const Json::Value parts = DumpAssembly(scale->GetAssembly());
        // The tick part follows the axis of ScaleDepth.
        const Json::Value& ticks = parts[ruler == "depth" ? 1 : 0];
        ASSERT_EQ(ticks["lines"].size(), 1u) << ruler;
        const Json::Value& points = ticks["points"];
        EXPECT_EQ(points[0][0].asDouble(), 0.0) << ruler;
        // The tick runs along one axis, a different one for different rulers. Summing the absolute
        // differences over the three axes gives its length without knowing which.
        double length = 0;
        for (int axis = 0; axis < 3; ++axis)
            length += std::abs(points[1][axis].asDouble() - points[0][axis].asDouble());
        EXPECT_EQ(length, 30.0) << ruler << ": the tick is a major one";
        if (ruler != "vertical") {
            EXPECT_EQ(Texts(*scale), std::vector<std::string>{"mm"}) << ruler;
        }
        // The depth ruler is the one with an axis part in front of its ticks, which is why its
        // ticks were read from index 1.
        if (ruler == "depth") {
            EXPECT_EQ(parts[0]["lines"].size(), 0u) << "an axis of length 0 has no dash";
        }
    }
}

TEST_F(ScaleTest, DepthLabelsCountInTheChosenUnit) {
    // Expected texts start with the unit, and there is no label for 0. In inches the depth labels
    // come every 2 in = 50.8 mm: 420 / 50.8 = 8.27, so the last is 16. The horizontal ruler labels
    // every 4 in, which gives four labels.
    const struct {
        bool inch;
        double end;
        std::vector<std::string> horizontal, depth;
    } cases[] = {
        {false, 300, {"mm", "100", "200", "300"}, {"mm", "50", "100", "150", "200", "250", "300"}},
        {true, 420, {"in.", "4", "8", "12", "16"}, {"in.", "2", "4", "6", "8", "10", "12", "14", "16"}},
    };
    for (const auto& c : cases) {
        ScaleImageScanDepthHorizontal horizontal;
        horizontal.Rebuild(30, c.inch, c.end);
        EXPECT_EQ(Texts(horizontal), c.horizontal);
        ScaleDepth depth;
        depth.Rebuild(c.inch, c.end);
        EXPECT_EQ(Texts(depth), c.depth);
        ScaleQuickScanDepth quick;
        quick.Rebuild(c.inch, c.end);
        EXPECT_EQ(Texts(quick), c.depth);
    }
    // Inch ticks: every 50.8, the major ones (30 long) every 101.6.
    ScaleImageScanDepthVertical vertical;
    vertical.Rebuild(true, 420);
    const Json::Value ticks = DumpAssembly(vertical.GetAssembly())[0];
    // Eight whole steps of 50.8 fit into 420, and the tick at 0 makes nine. The count is asserted
    // because the loop below indexes the points by it.
    ASSERT_EQ(ticks["lines"].size(), 9u);
    for (Json::ArrayIndex i = 0; i < 9; ++i) {
        // Each tick owns two points in a row: tick i starts at point 2i and ends at 2i + 1.
        const Json::Value& a = ticks["points"][2 * i];
        const Json::Value& b = ticks["points"][2 * i + 1];
        EXPECT_NEAR(a[0].asDouble(), 50.8 * i, 1e-9);
        // Even ticks fall on multiples of 101.6 and are major; the odd ones between them are 16
        // long.
        EXPECT_EQ(b[2].asDouble() - a[2].asDouble(), i % 2 == 0 ? 30.0 : 16.0) << "tick " << i;
    }
}

TEST_F(ScaleTest, QuickScanLengthOfOneMetre) {
    ScaleQuickScanLength scale;
    // No Rebuild is called, so this also pins the 1000 mm default that Length describes to the
    // reference.
    EXPECT_EQ(Texts(scale), (std::vector<std::string>{"0.0 m", "0.5 m", "1.0 m"}));
    const Json::Value parts = DumpAssembly(scale.GetAssembly());
    // Coarse ticks: 50 long at 0, 500 and 1000.
    std::vector<double> longTicks;
    // Ticks point towards -x from their first point, so the length is a minus b. The y of the
    // first point is the place along the ruler.
    for (Json::ArrayIndex i = 0; i < parts[1]["lines"].size(); ++i) {
        const Json::Value& a = parts[1]["points"][2 * i];
        const Json::Value& b = parts[1]["points"][2 * i + 1];
        if (a[0].asDouble() - b[0].asDouble() == 50.0)
            longTicks.push_back(a[1].asDouble());
    }
    EXPECT_EQ(longTicks, (std::vector<double>{0, 500, 1000}));
    // Band blocks [50, 100], [150, 200] ... [950, 1000]: two triangles each.
    const Json::Value& band = parts[3];
    // Ten blocks of two triangles each; the loop relies on this count.
    ASSERT_EQ(band["polys"].size(), 20u);
    for (Json::ArrayIndex k = 0; k < 10; ++k) {
        // Start values outside the ruler, so the first corner replaces both. The corners of
        // triangles 2k and 2k + 1 then give the range of block k: 50 to 100 for k = 0, 950 to 1000
        // for k = 9.
        double low = 1e9, high = -1e9;
        for (Json::ArrayIndex t = 2 * k; t < 2 * k + 2; ++t)
            for (const auto& id : band["polys"][t]) {
                const double y = band["points"][id.asUInt()][1].asDouble();
                low = std::min(low, y);
                high = std::max(high, y);
            }
        EXPECT_EQ(low, 50.0 + 100 * k);
        EXPECT_EQ(high, 100.0 + 100 * k);
    }
}

TEST_F(ScaleTest, TopViewLabels) {
    // Grid labels are 150 mm apart for 4 cells, and in inches 150 / 25.4 = 5.9. A strip of 1000 mm
    // is 3.28 ft long, so its last label is 3 ft. The far end carries no label: 4 cells stop at
    // 450, 8 cells at 900.
    const struct {
        const char* behaviour;
        int n;
        double length;
        bool inch;
        std::vector<std::string> texts;
    } cases[] = {
        {"4 x 4 cells, each distance along y and again along z",
         4,
         0,
         false,
         {"150 ", "150 ", "300 ", "300 ", "450 ", "450 "}},
        {"a strip of 1.2 m", 1, 1200, false, {"0.5 m", "1.0 m"}},
        {"labels stop before the end of the strip", 1, 1000, false, {"0.5 m"}},
        {"a strip towards -y", 1, -1200, false, {"-0.5 m", "-1.0 m"}},
        {"a strip in feet", 1, 1000, true, {"1 ft", "2 ft", "3 ft"}},
        {"a grid in inches, its distances with a decimal",
         4,
         0,
         true,
         {"5.9 ", "5.9 ", "11.8 ", "11.8 ", "17.7 ", "17.7 "}},
        {"8 cells labelled every second one", 8, 0, false, {"300 ", "300 ", "600 ", "600 ", "900 ", "900 "}},
    };
    for (const auto& c : cases) {
        ScaleTopView scale;
        scale.Rebuild(c.n, c.length, c.inch);
        EXPECT_EQ(Texts(scale), c.texts) << c.behaviour;
    }
    // Labels come in pairs for one distance. For 150 the first is at y = 150 + 6 and z = 30, the
    // second at y = 6 and z = 150 + 30, so the offsets 6 and 30 stay and the distance moves from y
    // to z.
    ScaleTopView grid;
    const auto positions = LabelPositions(grid);
    ASSERT_EQ(positions.size(), 6u);
    EXPECT_EQ(positions[0], (std::array<double, 3>{-1, 156, 30}));
    EXPECT_EQ(positions[1], (std::array<double, 3>{-1, 6, 180}));
}

TEST_F(ScaleTest, RebuildKeepsPlacementVisibilityAndColour) {
    // Rebuild takes different parameters in each class, so every entry casts to its own ruler. The
    // casts are unchecked: the order here must match the order of the scales array below.
    const std::function<void(Scale&)> rebuilds[] = {
        [](Scale& s) { static_cast<ScaleImageScanDepthVertical&>(s).Rebuild(true, 500); },
        [](Scale& s) { static_cast<ScaleImageScanDepthHorizontal&>(s).Rebuild(20, false, 500); },
        [](Scale& s) { static_cast<ScaleDepth&>(s).Rebuild(true, 500); },
        [](Scale& s) { static_cast<ScaleQuickScanDepth&>(s).Rebuild(false, 500); },
        [](Scale& s) { static_cast<ScaleQuickScanLength&>(s).Rebuild(2000, true); },
        [](Scale& s) { static_cast<ScaleTopView&>(s).Rebuild(1, 1500, false); },
    };
    std::unique_ptr<Scale> scales[] = {
        Fresh<ScaleImageScanDepthVertical>(), Fresh<ScaleImageScanDepthHorizontal>(), Fresh<ScaleDepth>(),
        Fresh<ScaleQuickScanDepth>(),         Fresh<ScaleQuickScanLength>(),          Fresh<ScaleTopView>()};
    for (int i = 0; i < 6; ++i) {
        Scale& scale = *scales[i];
        // After the rebuild this pointer serves only as an address to compare with. The ruler has
        // moved on to another assembly, so it must not be dereferenced then.
        vtkAssembly* before = scale.GetAssembly();
        before->SetPosition(1, 2, 3);
        before->SetOrientation(10, 20, 30);
        before->VisibilityOff();
        // The bytes come back as fractions: 51 / 255 = 0.2, the blue value expected below.
        scale.SetColor(255, 0, 51);
        rebuilds[i](scale);
        vtkAssembly* after = scale.GetAssembly();
        EXPECT_NE(after, before) << "ruler " << i;
        const double* position = after->GetPosition();
        EXPECT_EQ((std::array<double, 3>{position[0], position[1], position[2]}),
                  (std::array<double, 3>{1, 2, 3}));
        const double* orientation = after->GetOrientation();
        // The angles are recovered from a transform matrix, which costs some rounding; the
        // position is compared exactly.
        EXPECT_NEAR(orientation[0], 10, 1e-9) << "ruler " << i;
        EXPECT_NEAR(orientation[1], 20, 1e-9) << "ruler " << i;
        EXPECT_NEAR(orientation[2], 30, 1e-9) << "ruler " << i;
        EXPECT_FALSE(after->GetVisibility()) << "ruler " << i;
        // The top view's labels have white backings behind the dark red.
        int labels = 0, backings = 0;
        // White is accepted for the top view alone. A white part in any other ruler fails the
        // colour check in the else branch.
        for (const auto& part : DumpAssembly(after)) {
            labels += part.isMember("text") ? 1 : 0;
            if (i == 5 && part["color"] == Array({1.0, 1.0, 1.0}))
                ++backings;
            else
                EXPECT_EQ(part["color"], Array({1.0, 0.0, 0.2})) << "ruler " << i;
        }
        // One backing for each label of the top view, and none elsewhere.
        EXPECT_EQ(backings, i == 5 ? labels : 0) << "ruler " << i;
    }
}

TEST_F(ScaleTest, SetColorRecoloursLabels) {
    ScaleDepth scale;
    scale.Rebuild(false, 200);
    // Part 2 is the first label, after the axis and the ticks; it has the default colour until
    // SetColor is called.
    EXPECT_EQ(DumpAssembly(scale.GetAssembly())[2]["color"][0].asDouble(), 180 / 255.0);
    scale.SetColor(0, 255, 0);
    int labels = 0;
    for (const auto& part : DumpAssembly(scale.GetAssembly())) {
        labels += part.isMember("text");
        EXPECT_EQ(part["color"], Array({0.0, 1.0, 0.0}));
    }
    // The unit and 50, 100, 150 and 200. Counting them shows that the loop did meet labels and not
    // just lines.
    EXPECT_EQ(labels, 5);
    double rgb[3];
    // SetColor takes bytes, GetColor returns fractions from 0 to 1.
    scale.GetColor(rgb);
    EXPECT_EQ(rgb[1], 1.0);
}

TEST_F(ScaleTest, NonFiniteLengthBuildsTheZeroLengthRuler) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // Each bad length has to give the same dump as length 0, and leave one log record.
    for (double bad : {nan, inf, -inf}) {
        const struct {
            const char* ruler;
            std::function<Json::Value(double)> build;
        } cases[] = {
            {"ScaleDepth",
             [](double end) {
                 ScaleDepth s;
                 s.Rebuild(false, end);
                 return DumpAssembly(s.GetAssembly());
             }},
            {"ScaleImageScanDepthHorizontal",
             [](double end) {
                 ScaleImageScanDepthHorizontal s;
                 s.Rebuild(30, true, end);
                 return DumpAssembly(s.GetAssembly());
             }},
            {"ScaleQuickScanLength",
             [](double length) {
                 ScaleQuickScanLength s;
                 s.Rebuild(length, false);
                 return DumpAssembly(s.GetAssembly());
             }},
            {"ScaleTopView",
             [](double length) {
                 ScaleTopView s;
                 s.Rebuild(1, length, false);
                 return DumpAssembly(s.GetAssembly());
             }},
        };
        for (const auto& c : cases) {
            const Json::Value zero = c.build(0.0);
            // Called after the zero ruler is built, so the record counted below belongs to the bad
            // length.
            Forget();
            EXPECT_EQ(c.build(bad), zero) << c.ruler << " with " << bad;
            // Asserted, because the next line reads the first record.
            ASSERT_EQ(writer->records.size(), 1u) << c.ruler << " with " << bad;
            EXPECT_EQ(writer->records[0].tag, "Scale");
        }
    }
}

TEST_F(ScaleTest, TickCountIsCapped) {
    ScaleImageScanDepthVertical depth;
    depth.Rebuild(false, 1e12);
    // The ticks are the first part of the assembly. The count must equal the cap exactly: the
    // ruler is cut to MaxTicks ticks, not left out.
    EXPECT_EQ(DrawnPolyData(vtkActor::SafeDownCast(depth.GetAssembly()->GetParts()->GetItemAsObject(0)))
                  ->GetNumberOfLines(),
              Scale::MaxTicks);
}

TEST_F(ScaleTest, DashesPerGeometryAreCapped) {
    // Dashes of 3 with gaps of 1 repeat every 4, so a line of 10 has dashes starting at 0, 4 and
    // 8. A line of 1e12 would need 2.5e11 of them and becomes one solid line instead.
    const struct {
        const char* behaviour;
        double length;
        vtkIdType lines;
    } cases[] = {
        {"a short line: three on, one off", 10, 3},
        {"a line too long for the dash budget is drawn solid", 1e12, 1},
        {"a non-finite length draws nothing", std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        LineGeometry geometry;
        geometry.Dashes({0, 0, 0}, {0, c.length, 0}, 3, 1);
        EXPECT_EQ(geometry.PolyData()->GetNumberOfLines(), c.lines) << c.behaviour;
    }
}

} // namespace
