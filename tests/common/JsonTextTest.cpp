#include "common/JsonText.h"

#include "common/JsonParse.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/DeepJson.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"
#include "tests/support/Skip.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {
Json::Value Sample() {
    Json::Value value;
    value["float"] = static_cast<double>(0.6f);
    value["one"] = 1.0;
    value["tiny"] = 1.5e-7;
    value["big"] = 4294967295u;
    value["negative"] = -2.25;
    value["text"] = "quote \" backslash \\ tab \t µm";
    value["list"].append(1.5);
    value["list"].append(Json::Value());
    value["nested"]["flag"] = true;
    return value;
}

std::string RunPython(const std::string& script, const std::string& argument) {
    const std::string command = std::string(KD_PYTHON) + " -c \"" + script + "\" '" + argument + "'";
    return KdTest::CommandOutput(command);
}
} // namespace

TEST(JsonText, StyledTextHasTheStoredLayout) {
    Json::Value value;
    value["b"]["contrast"] = static_cast<double>(0.6f);
    value["b"]["opacity"] = 1.0;
    value["a"] = "x";
    EXPECT_EQ(ToStyledJson(value), "{\n"
                                   "   \"a\" : \"x\",\n"
                                   "   \"b\" : {\n"
                                   "      \"contrast\" : 0.6000000238418579,\n"
                                   "      \"opacity\" : 1.0\n"
                                   "   }\n"
                                   "}\n");
}

TEST(JsonText, LayoutMatchesTheLibraryStyledWriterWithoutReals) {
    Json::Value shortArrays;
    shortArrays["ints"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < 5; ++i)
        shortArrays["ints"].append(i - 2);
    shortArrays["empties"].append(Json::Value(Json::arrayValue));
    shortArrays["empties"].append(Json::Value(Json::objectValue));
    shortArrays["emptyObject"] = Json::Value(Json::objectValue);
    Json::Value longArrays;
    for (int i = 0; i < 30; ++i)
        longArrays["many"].append(i);
    for (int i = 0; i < 8; ++i)
        longArrays["wide"].append("a fairly long text " + std::to_string(i));
    longArrays["objects"].append(shortArrays);
    longArrays["objects"].append(Json::Value());
    Json::Value nested;
    nested["sweeps"]["X"]["1"]["DiagnInfo"]["aScanSequences"].append(longArrays);
    nested["root"] = Json::Value(Json::arrayValue);
    const Json::Value cases[] = {shortArrays, longArrays, nested, Json::Value("top"), Json::Value()};
    for (const Json::Value& value : cases) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        const std::string reference = Json::StyledWriter().write(value);
#pragma GCC diagnostic pop
        EXPECT_EQ(ToStyledJson(value), reference);
    }
}

TEST(JsonText, PythonReadsWhatWeWrite) {
    const std::string path = KdTest::BuildPath("json-text-python.json");
    std::ofstream(path) << ToStyledJson(Sample());
    const std::string output =
        RunPython("import json, sys; v = json.load(open(sys.argv[1], encoding='utf-8')); "
                  "print(repr(v['float']), repr(v['one']), v['tiny'], v['big'], "
                  "v['negative'], v['list'], v['nested']['flag']); "
                  "print(v['text'].encode('unicode_escape').decode())",
                  path);
    EXPECT_EQ(output, "0.6000000238418579 1.0 1.5e-07 4294967295 -2.25 [1.5, None] True\n"
                      "quote \" backslash \\\\ tab \\t \\xb5m\n");
}

TEST(JsonText, CommaLocaleDoesNotChangeTheText) {
    const std::string expected = ToStyledJson(Sample());
    const auto comma = CommaDecimalLocale();
    if (!comma)
        KD_SKIP_OUTSIDE_CI("no comma-decimal locale could be generated");
    ScopedGlobalLocale scoped(*comma);
    EXPECT_EQ(ToStyledJson(Sample()), expected);
}

TEST(JsonText, MemberPathStopsAtWhatIsMissing) {
    const Json::Value document = ParseJsonText(R"({"a": {"b": {"c": 7}, "list": [1, 2], "text": "t"}})");
    EXPECT_EQ(FindJsonMember(document, {"a", "b", "c"}), Json::Value(7));
    EXPECT_EQ(&FindJsonMember(document, {}), &document);
    EXPECT_TRUE(FindJsonMember(document, {"a", "missing", "c"}).isNull());
    EXPECT_TRUE(FindJsonMember(document, {"a", "list", "0"}).isNull());
    EXPECT_TRUE(FindJsonMember(document, {"a", "text", "c"}).isNull());
}

TEST(JsonText, ParsingKeepsWhatWasBuiltBeforeAnError) {
    EXPECT_EQ(ParseJsonText(R"({"a": 1, "b": )")["a"], Json::Value(1));
    EXPECT_TRUE(ParseJsonText("not json").isNull());
}

TEST(JsonText, TooDeepNestingIsAParseErrorThatReadsAsNull) {
    for (const int levels : KdTest::DeepNestings) {
        const std::string text = R"({"a": )" + KdTest::NestedArrays(levels) + "}";
        EXPECT_TRUE(ParseJsonText(text).isNull()) << levels;
        Json::Value root(7);
        std::string errors;
        EXPECT_FALSE(ParseJson(Json::CharReaderBuilder(), text, root, &errors)) << levels;
        EXPECT_TRUE(root.isNull()) << levels;
        EXPECT_NE(errors.find("stackLimit"), std::string::npos) << errors;
    }
    // Deep, but within the limit.
    Json::Value root;
    EXPECT_TRUE(ParseJson(Json::CharReaderBuilder(), KdTest::NestedArrays(JsonNestingLimit - 100), root));
}
