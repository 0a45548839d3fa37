/*
 * Checks the shapes that GroundTruth::Scene builds for bars and their tolerances, first by direct
 * calls and then through Lua scripts. A Python script works out the expected bounds of each bar,
 * and these are compared with the bounds of the scene's poly data. The tolerances are shared by
 * the whole process and not held by a scene, so they are parsed before a bar is added with them.
 * Direct calls use millimetres and a scene of their own; scripts use metres and the model's scene.
 */
#include "../lua/LuaTestSupport.h"

#include "base/groundtruth/Scene.h"
#include "base/groundtruth/Tolerances.h"
#include "base/model/Model.h"
#include "tests/support/Paths.h"

#include <vtkPolyData.h>

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

namespace {

// Quick-scan tolerances of 5 mm across and 0.1 times the depth in depth: at
// 50 mm both are 5.
const char kTolerances[] = R"({"QuickScan": {
    "X": {"Function": {"Type": "constant", "Value": 5}},
    "Z": {"Function": {"Type": "Linear", "Dependent": "z", "Factor": 0.1}}}})";

// Positions and diameter in millimetres, with z as the depth.
struct BarCase {
    const char* name;
    GroundTruth::Point p1;
    GroundTruth::Point p2;
    float diameter;
};

// The slanted bar is 500 long: 500 cos 30° is 433.0127 and 500 sin 30° is 250. It catches a width
// laid along an axis instead of across the bar.
const BarCase kBars[] = {
    {"along y", {100, 0, 50}, {100, 500, 50}, 12},
    {"along x", {0, 100, 50}, {500, 100, 50}, 12},
    {"at 30 degrees", {0, 0, 50}, {433.0127F, 250, 50}, 12},
    {"at two depths", {0, 0, 50}, {0, 500, 80}, 12},
};

// Nine significant digits are enough to bring any float back unchanged, so Python and Lua
// calculate with the same values as the scene.
std::string Number(float value) {
    std::ostringstream text;
    text.precision(9);
    text << value;
    return text.str();
}

// The bar's, the tolerance's and the widened tolerance's bounds from the
// geometry written out in NumPy; "none" where there is no geometry.
std::array<std::string, 3> ExpectedBounds(const BarCase& bar) {
    std::string command = std::string(KD_PYTHON) + " " +
                          Quoted(KdTest::SourcePath("tests/base/groundtruth/expected_bounds.py"));
    // The last two values are the tolerances across and in depth. Both are 5 because each bar
    // starts at a depth of 50; the last bar keeps 5 although it ends at 80, where a tenth would be
    // 8.
    for (float value : {bar.p1.x, bar.p1.y, bar.p1.z, bar.p2.x, bar.p2.y, bar.p2.z, bar.diameter, 5.0F, 5.0F})
        command += " " + Number(value);
    int status = 0;
    std::istringstream lines(CommandOutput(command, &status));
    EXPECT_EQ(status, 0) << command;
    std::array<std::string, 3> result;
    for (std::string& line : result)
        std::getline(lines, line);
    return result;
}

// An ASSERT in here leaves only this helper, and the calling test goes on with its next check.
void ExpectBounds(vtkPolyData* data, const std::string& expected, double tolerance) {
    ASSERT_NE(data, nullptr);
    // Poly data without points has no meaningful bounds, so only the number of points is compared.
    if (expected == "none") {
        EXPECT_EQ(data->GetNumberOfPoints(), 0);
        return;
    }
    ASSERT_GT(data->GetNumberOfPoints(), 0);
    std::istringstream numbers(expected);
    double bounds[6];
    data->GetBounds(bounds);
    for (double actual : bounds) {
        double wanted = 0.0;
        numbers >> wanted;
        EXPECT_NEAR(actual, wanted, tolerance) << expected;
    }
}

// The tube's 50 sides need not reach the circle's extremes.
double TubeTolerance(const BarCase& bar) { return bar.diameter * 0.01; }

TEST(GroundTruthScene, BoundsMatchTheGeometry) {
    ASSERT_TRUE(GroundTruth::GetTolerances().ParseFromString(kTolerances));
    for (const BarCase& bar : kBars) {
        SCOPED_TRACE(bar.name);
        const auto expected = ExpectedBounds(bar);
        GroundTruth::Scene scene;
        scene.AddRebar(bar.p1, bar.p2, bar.diameter, true);
        // For a diameter of 12 this allows 0.12. A circle of radius 6 drawn with 50 sides falls
        // short by at most 6 (1 - cos 3.6°), about 0.012.
        ExpectBounds(scene.GetRebarPolyData(), expected[0], TubeTolerance(bar));
        ExpectBounds(scene.GetTolerancePolyData(), expected[1], 1e-3);
        ExpectBounds(scene.GetOuterTolerancePolyData(), expected[2], 1e-3);
        EXPECT_EQ(scene.GetPlatePolyData()->GetNumberOfPoints(), 0);
    }
}

TEST(GroundTruthScene, NoToleranceWithoutBothWidths) {
    GroundTruth::Scene scene;
    const BarCase& bar = kBars[0];
    ASSERT_TRUE(GroundTruth::GetTolerances().ParseFromString(kTolerances));
    // Only the flag keeps the tolerance away from this bar: at its depth of 50 both widths would
    // be 5.
    scene.AddRebar(bar.p1, bar.p2, bar.diameter, false);
    // Depth 0 gives a depth tolerance of 0.
    scene.AddRebar({0, 0, 0}, {0, 100, 0}, bar.diameter, true);
    // The bars themselves are still there; a missing tolerance drops just the two tolerance
    // shapes.
    EXPECT_GT(scene.GetRebarPolyData()->GetNumberOfPoints(), 0);
    EXPECT_EQ(scene.GetTolerancePolyData()->GetNumberOfPoints(), 0);
    EXPECT_EQ(scene.GetOuterTolerancePolyData()->GetNumberOfPoints(), 0);
}

// The same bars laid by a script into the model's scene, in metres.
class GroundTruthScript : public ::testing::Test {
protected:
    void SetUp() override { f.connector.model = &model; }

    // Returns only what this run printed, since older text is cleared first. Script errors land in
    // the same text, so an empty result also means that nothing failed.
    std::string Run(const std::string& script) {
        LuaEngine::Variables outputs;
        const LuaEngine::Variables inputs{{"tolerances_text", kTolerances}};
        f.connector.printed.clear();
        f.engine.Run(script, &inputs, &outputs);
        return f.connector.Text();
    }

    // Scripts take metres: a point at 100, 0, 50 becomes {x = 0.1, y = 0, z = 0.05}.
    static std::string Table(const GroundTruth::Point& p) {
        return "{x = " + Number(p.x / 1000) + ", y = " + Number(p.y / 1000) + ", z = " + Number(p.z / 1000) +
               "}";
    }

    // The order of these members matters: the scene belongs to the model, which must exist first,
    // and the connector's pointer to the model stays valid because the fixture f is destroyed
    // before it.
    Model model;
    EngineFixture f;
    GroundTruth::Scene& scene = *model.GetGroundTruthScene();
};

TEST_F(GroundTruthScript, BoundsMatchTheGeometry) {
    for (const BarCase& bar : kBars) {
        SCOPED_TRACE(bar.name);
        const auto expected = ExpectedBounds(bar);
        // The model's scene lives through the whole loop, so without Clear the bounds would also
        // cover the bars before.
        EXPECT_EQ(Run("Tolerances():ParseFromString(tolerances_text)\nlocal g = GroundTruth()\ng:Clear()\n"
                      "g:AddRebar(" +
                      Table(bar.p1) + ", " + Table(bar.p2) + ", " + Number(bar.diameter / 1000) +
                      ", true)\n"),
                  "");
        ExpectBounds(scene.GetRebarPolyData(), expected[0], TubeTolerance(bar));
        // Ten times the slack of the direct test, for the rounding on the way to metres and back.
        ExpectBounds(scene.GetTolerancePolyData(), expected[1], 1e-2);
        ExpectBounds(scene.GetOuterTolerancePolyData(), expected[2], 1e-2);
    }
}

TEST_F(GroundTruthScript, ClearEmptiesTheShownGroups) {
    Run("Tolerances():ParseFromString(tolerances_text)\n"
        "GroundTruth():AddRebar({x = 0, y = 0, z = 0.05}, {x = 0.5, y = 0, z = 0.05}, 0.012, true)\n");
    ASSERT_GT(scene.GetRebarPolyData()->GetNumberOfPoints(), 0);
    ASSERT_GT(scene.GetOuterTolerancePolyData()->GetNumberOfPoints(), 0);
    Run("GroundTruth():Clear()");
    EXPECT_EQ(scene.GetRebarPolyData()->GetNumberOfPoints(), 0);
    EXPECT_EQ(scene.GetPlatePolyData()->GetNumberOfPoints(), 0);
    EXPECT_EQ(scene.GetOuterTolerancePolyData()->GetNumberOfPoints(), 0);
}

TEST_F(GroundTruthScript, ArgumentErrorsAndState) {
    const struct {
        const char* script;
        const char* printed;
    } cases[] = {
        {"GroundTruth():AddRebar(1, {x = 0, y = 0, z = 0}, 0.01, true)",
         "Lua::GroundTruth::AddRebar: position arguments must be tables!"},
        {"GroundTruth():AddRebar({x = 0, y = 0, z = 0}, 'p', 0.01, true)",
         "Lua::GroundTruth::AddRebar: position arguments must be tables!"},
        {"GroundTruth():AddRebar({x = 0, y = 0}, {x = 0, y = 0, z = 0}, 0.01, true)",
         "number expected, got nil"},
        {"GroundTruth():AddRebar({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 0}, 0/0, true)",
         "GroundTruth:AddRebar: bad argument #3 (number expected, got nan)"},
        {"print(type(groundtruth), type(GroundTruth.new))", "userdata\tfunction\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Only part of the text is compared, as an error message may carry more around it.
        EXPECT_NE(Run(c.script).find(c.printed), std::string::npos) << f.connector.Text();
    }
    EXPECT_EQ(scene.GetRebarPolyData()->GetNumberOfPoints(), 0);

    // Without a model each method prints its message and returns, so the script goes on. The state
    // is checked before the arguments: 1, 2, 3 are no tables, yet no complaint about them appears.
    f.connector.model = nullptr;
    EXPECT_EQ(Run("local g = GroundTruth()\ng:Clear()\ng:AddRebar(1, 2, 3, true)\nprint('went on')"),
              "Lua::GroundTruth: invalid object state!\nLua::GroundTruth: invalid object state!\nwent on\n");
}

} // namespace
