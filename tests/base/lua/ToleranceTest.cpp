/*
 * Checks tolerance functions given as JSON: constant, linear, step, add and max, per scan type and
 * direction. The first test loads each text through the Lua class in a fresh engine and compares
 * the result or the error text. The second works on the C++ object that GetTolerances returns and
 * loads one text or file after another, so its order matters: each refused input has to leave the
 * values of the last accepted one.
 */
#include "LuaTestSupport.h"

#include "base/groundtruth/Tolerances.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads a tolerance text through the script class and prints the tolerance
// asked for, so that each case goes the way a script goes.
std::string Evaluate(const std::string& json, const std::string& query) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"result", ""}};
    const LuaEngine::Variables inputs{{"text", json}};
    const std::string script = "local t = Tolerances()\nt:ParseFromString(text)\nresult = " + query + "\n";
    if (!f.engine.Run(script, &inputs, &outputs))
        return "error: " + f.connector.Text();
    return outputs["result"];
}

TEST(Tolerances, Functions) {
    // At x = 1000 the result is 3: of the two steps that start at 200 the later one in the list
    // wins over the linear one, which would give 0.5 * 1000 = 500. The step without a start and
    // the one of unknown type at 300 do not win either.
    const std::string steps =
        R"({"QuickScan": {"X": {"Function": {"Type": "Step", "Dependent": "x", "Steps": [
        {"Start": 0, "Type": "constant", "Value": 1},
        {"Start": 100.0, "Type": "constant", "Value": 2},
        {"Start": 200, "Type": "linear", "Dependent": "X", "Factor": 0.5},
        {"Type": "constant", "Value": 9},
        {"Start": 300, "Type": "unknown"},
        {"Start": 200, "Type": "constant", "Value": 3}]}},
        "Z": {"Function": {"Type": "step", "Steps": [
        {"Start": 10, "Type": "constant", "Value": 8}, {"Start": true, "Type": "constant", "Value": 4}]}}}})";
    // The max of -3, -7 and an operand of unknown type is expected to be 0, not -3. The add gives
    // 1.5 + 2 * 10 = 21.5 at z = 10.
    const std::string combined = R"({"ImageScan": {"Z": {"Function": {"Type": "MAX", "Operands": [
        {"Type": "constant", "Value": -3}, {"Type": "constant", "Value": -7}, {"Type": "nothing"}]}},
        "X": {"Function": {"Type": "add", "Operands": [
        {"Type": "Constant", "Value": 1.5}, {"Type": "linear", "Dependent": "Y", "Factor": 2}]}}},
        /* comments are allowed */
        "QuickScan": {"Z": {"Function": {"Type": "add"}}}})";
    const struct {
        // The cases built from literals bind this reference to a temporary string. Brace
        // initialisation of the aggregate keeps that string alive as long as the array; a
        // constructor in the struct would end that.
        const std::string& json;
        const char* query;
        const char* expected;
    } cases[] = {
        // The step chosen is the last start at most v, or the first below every start.
        {steps, "t:GetTolerance('QSR', 'x', -5, 0)", "1"}, // |x| = 5
        {steps, "t:GetTolerance('quickscan', 'X', -105, 0)", "2"},
        {steps, "t:GetTolerance('qsr', 'x', 100, 0)", "2"},
        {steps, "t:GetTolerance('qsr', 'x', 1000, 0)", "3"},
        {steps, "t:GetTolerance('qsr', 'z', 1000, -5)", "4"}, // below every start; true is 1
        {steps, "t:GetTolerance('qsr', 'z', 1000, 10)", "8"},
        {steps, "t:GetTolerance('is', 'z', 1000, 10)", "0"}, // no function
        {steps, "t:GetTolerance('is', 'x', 1000, 0)", "0"},
        {combined, "t:GetTolerance('ImageScan', 'z', 0, 0)", "0"}, // max of negatives
        {combined, "t:GetTolerance('is', 'x', 0, 10)", "21.5"},    // "Y" counts as z
        {combined, "t:GetTolerance('qsr', 'z', 0, 0)", "0"},       // add of nothing
        {"not json", "t:GetTolerance('qsr', 'x', 0, 0)", "0"},
        {"{}", "t:GetTolerance('foo', 'x', 0, 0)",
         "error: Lua error (runtime error): [string \"local t = Tolerances()...\"]:3: "
         "Lua::Tolerances::GetTolerance: invalid scan type! (foo)\n"},
        {"{}", "t:GetTolerance('IS', 'Y', 0, 0)",
         "error: Lua error (runtime error): [string \"local t = Tolerances()...\"]:3: "
         "Lua::Tolerances::GetTolerance: invalid direction! (y)\n"},
        {"{}", "tostring(type(tolerances))", "userdata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Evaluate(c.json, c.query), c.expected);
    }
}

TEST(Tolerances, FailedParsesKeepThePreviousFunctions) {
    auto& tolerances = GroundTruth::GetTolerances();
    const std::string good = R"({"QuickScan": {"X": {"Function": {"Type": "constant", "Value": 5}}},
                                 "ImageScan": {"X": {"Function": {"Type": "constant", "Value": 6}}}})";
    ASSERT_TRUE(tolerances.ParseFromString(good));
    EXPECT_FALSE(tolerances.ParseFromString("{\"QuickScan\": "));
    // The first number chooses the scan type and the second the direction: 1, 1 reads QuickScan x
    // and 2, 1 reads ImageScan x.
    EXPECT_EQ(tolerances.GetTolerance(1, 1, 0, 0), 5.0) << "a parse error changes nothing";
    // A value of the wrong kind stops the reading after QuickScan was read;
    // neither half is taken.
    EXPECT_FALSE(tolerances.ParseFromString(R"({"QuickScan": {}, "ImageScan": {"X": {"Function":
                                                {"Type": "constant", "Value": "five"}}}})"));
    EXPECT_EQ(tolerances.GetTolerance(1, 1, 0, 0), 5.0);
    EXPECT_EQ(tolerances.GetTolerance(2, 1, 0, 0), 6.0);
    EXPECT_FALSE(tolerances.ParseFromString(R"({"QuickScan": {"X": {"Function": {"Type": []}}}})"));
    EXPECT_EQ(tolerances.GetTolerance(1, 1, 0, 0), 5.0);
    for (const int levels : KdTest::DeepNestings) {
        EXPECT_FALSE(tolerances.ParseFromString(R"({"QuickScan": )" + KdTest::NestedArrays(levels) + "}"))
            << levels;
        EXPECT_EQ(tolerances.GetTolerance(1, 1, 0, 0), 5.0) << levels;
    }

    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "tolerances.json";
    // The text counts up to the zero byte, so the bytes after it do not make the parse fail.
    WriteFile(file, good + std::string(1, '\0') + "trailing bytes");
    EXPECT_TRUE(tolerances.ParseFromFile(file.string()));
    EXPECT_EQ(tolerances.GetTolerance(2, 1, 0, 0), 6.0);
    WriteFile(file, "");
    EXPECT_FALSE(tolerances.ParseFromFile(file.string()));
    EXPECT_FALSE(tolerances.ParseFromFile((folder.Path() / "missing").string()));
    EXPECT_FALSE(tolerances.ParseFromFile(folder.Path().string()));

    // Up to 16 MiB are read; a larger file is refused.
    const std::string limit = R"({"ImageScan": {"X": {"Function": {"Type": "constant", "Value": 7}}}})";
    // Spaces after the document are valid JSON, so padding brings the file to exactly the limit.
    WriteFile(file, limit + std::string(GroundTruth::Tolerances::kMaxFileSize - limit.size(), ' '));
    EXPECT_TRUE(tolerances.ParseFromFile(file.string()));
    EXPECT_EQ(tolerances.GetTolerance(2, 1, 0, 0), 7.0);
    // One byte over the limit. The text itself is valid and would give 6, so a 7 afterwards shows
    // that it was refused as a whole.
    WriteFile(file, good + std::string(GroundTruth::Tolerances::kMaxFileSize - good.size() + 1, ' '));
    EXPECT_FALSE(tolerances.ParseFromFile(file.string()));
    EXPECT_EQ(tolerances.GetTolerance(2, 1, 0, 0), 7.0);
}

} // namespace
