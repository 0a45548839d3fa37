#include "src/Imaging/JsonReading.h"
#include "TpxTestSupport.h"

#include "src/Imaging/GlobalKeys.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <stdexcept>

namespace {

Json::Value Parse(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(TPX::ParseJsonInCLocale(text, root)) << text;
    return root;
}

TEST(JsonKey, TypedKeysApplyOnlyTheirJsonType) {
    const Json::Value section = Parse(R"({
        "int": 6, "real": 6.0, "exp": 6e0, "neg": -3, "t": true, "f": false, "s": "text",
        "huge": 3000000000, "obj": {}, "arr": [1] })");
    struct Case {
        const char* key;
        bool isBool, isInt, isReal, isNumeric, isUnsigned, isString;
    } cases[] = {
        {"int", false, true, false, true, true, false},
        {"real", false, false, true, true, false, false},
        {"exp", false, false, true, true, false, false},
        {"neg", false, true, false, true, false, false},
        {"t", true, false, false, true, false, false},
        {"s", false, false, false, false, false, true},
        {"huge", false, false, false, true, true, false},
        {"obj", false, false, false, false, false, false},
        {"arr", false, false, false, false, false, false},
        {"missing", false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TPX::JsonKey::Bool(section, c.key).has_value(), c.isBool) << c.key;
        EXPECT_EQ(TPX::JsonKey::Int(section, c.key).has_value(), c.isInt) << c.key;
        EXPECT_EQ(TPX::JsonKey::Real(section, c.key).has_value(), c.isReal) << c.key;
        EXPECT_EQ(TPX::JsonKey::Numeric(section, c.key).has_value(), c.isNumeric) << c.key;
        EXPECT_EQ(TPX::JsonKey::Unsigned(section, c.key).has_value(), c.isUnsigned) << c.key;
        EXPECT_EQ(TPX::JsonKey::String(section, c.key).has_value(), c.isString) << c.key;
    }
    EXPECT_EQ(*TPX::JsonKey::Real(section, "real"), 6.0f);
    EXPECT_EQ(*TPX::JsonKey::Int(section, "neg"), -3);
    EXPECT_EQ(*TPX::JsonKey::Numeric(section, "t"), 1.0f);
    EXPECT_EQ(*TPX::JsonKey::Unsigned(section, "huge"), 3000000000u);
    EXPECT_EQ(*TPX::JsonKey::String(section, "s"), "text");
}

TEST(JsonKey, IntegralTakesIntegersAndBooleansAndRefusesNegatives) {
    const Json::Value section =
        Parse(R"({"ten": 10, "t": true, "real": 10.0, "neg": -1, "huge": 5000000000})");
    EXPECT_EQ(TPX::JsonKey::Integral(section, "ten"), 10u);
    EXPECT_EQ(TPX::JsonKey::Integral(section, "t"), 1u);
    EXPECT_FALSE(TPX::JsonKey::Integral(section, "real"));
    EXPECT_FALSE(TPX::JsonKey::Integral(section, "missing"));
    try {
        TPX::JsonKey::Integral(section, "neg");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Negative integer can not be converted to unsigned integer");
    }
    EXPECT_THROW(TPX::JsonKey::Integral(section, "huge"), std::runtime_error);
}

TEST(JsonKey, MissingOrMistypedSectionReadsAsEmpty) {
    const Json::Value root = Parse(R"({"Clipper": 5, "Global": {"TimeZero": 3}})");
    EXPECT_TRUE(TPX::JsonKey::Section(root, "Clipper").empty());
    EXPECT_TRUE(TPX::JsonKey::Section(root, "DepthGaining").empty());
    EXPECT_EQ(TPX::JsonKey::Integral(TPX::JsonKey::Section(root, "Global"), "TimeZero"), 3u);
    EXPECT_TRUE(TPX::JsonKey::Section(Parse("[1, 2]"), "Global").empty());
}

TEST(JsonKey, ApplySetsOnlyPresentValues) {
    int plain = 4;
    TPX::JsonKey::Apply(std::optional<int>{}, plain);
    EXPECT_EQ(plain, 4);
    TPX::JsonKey::Apply(std::optional<int>{9}, plain);
    EXPECT_EQ(plain, 9);
}

TEST(ParseJsonInCLocale, CommentsAllowedAndErrorsReported) {
    Json::Value root;
    EXPECT_TRUE(TPX::ParseJsonInCLocale("// kernel\n{ /* gain */ \"a\": 1 }", root));
    EXPECT_EQ(root["a"].asInt(), 1);
    std::string errors;
    EXPECT_FALSE(TPX::ParseJsonInCLocale("{", root, &errors));
    EXPECT_EQ(errors, "* Line 1, Column 2\n  Missing '}' or object member name\n");
    EXPECT_FALSE(TPX::ParseJsonInCLocale(R"({"a": 1.2.3})", root, &errors))
        << "a malformed real stays malformed";
    EXPECT_EQ(root["a"].asInt(), 1) << "a failed parse leaves the value alone";
}

TEST(ParseJsonInCLocale, DecimalPointWhateverTheGlobalLocale) {
    const std::string text = R"({"RF": {"TX2RX2": {"Factor": 0.95}}, "list": [1.5e-3, -2.25, 1E+2, 0.0],
        /* 1.5 in a comment */ "name": "x 2.5", "int": 7, "big": 1e999})";
    const CommaGlobalLocale comma;
    const Json::Value root = Parse(text);
    EXPECT_DOUBLE_EQ(root["RF"]["TX2RX2"]["Factor"].asDouble(), 0.95);
    EXPECT_DOUBLE_EQ(root["list"][0].asDouble(), 1.5e-3);
    EXPECT_DOUBLE_EQ(root["list"][1].asDouble(), -2.25);
    EXPECT_DOUBLE_EQ(root["list"][2].asDouble(), 100.0);
    EXPECT_EQ(root["list"][3].type(), Json::realValue);
    EXPECT_EQ(root["name"].asString(), "x 2.5");
    EXPECT_EQ(root["big"].asDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(root["int"].type(), Json::intValue);
    EXPECT_EQ(root["RF"]["TX2RX2"]["Factor"].type(), Json::realValue);
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',')
        << "the process locale must stay as the caller set it";
}

using ReadJsonConfigTest = TpxStateTest;

TEST_F(ReadJsonConfigTest, ErrorsOfJsoncppItselfAreLoggedWithThePrefix) {
    bool read = false;
    TPX::ReadJsonConfig(R"({"a": -1})", "Reader: JSON Exception - ", [&](const Json::Value& root) {
        read = true;
        root["a"].asUInt();
    });
    EXPECT_TRUE(read);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("Reader: JSON Exception - ", 0), 0u) << Errors()[0];
    TPX::ReadJsonConfig("{",
                        "Reader: ", [&](const Json::Value&) { FAIL() << "read a text that does not parse"; });
}

TEST(GlobalKeys, ADBitResolutionIsClampedAndMustBeAnInt) {
    struct Case {
        const char* text;
        std::optional<int> bits;
    } cases[] = {
        {R"({"ADBitResolution": 40})", 32},
        {R"({"ADBitResolution": 8})", 14},
        {R"({"ADBitResolution": 16})", 16},
        {R"({"ADBitResolution": 12.0})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPX::GlobalKeys::ADBitResolution(Parse(c.text)), c.bits) << c.text;
}

TEST(GlobalKeys, HalfRangeIn64Bits) {
    EXPECT_EQ(TPX::GlobalKeys::ADHalfRange(16), 32768);
    EXPECT_EQ(TPX::GlobalKeys::ADHalfRange(32), 2147483648LL);
}

TEST(GlobalKeys, BistaticOptionsApplyOnlyBooleans) {
    TPX::BistaticOptions options;
    TPX::GlobalKeys::ApplyBistaticOptions(
        Parse(R"({"BistaticOptions": {"UseTX1RX2": true, "UseTX3RX2": 1}})"), options);
    EXPECT_TRUE(options.UseTX1RX2);
    EXPECT_FALSE(options.UseTX3RX2);
}

} // namespace

namespace {
TEST(JsonReading, TooDeepConfigurationIsRefusedWithAMessage) {
    for (const int levels : KdTest::DeepNestings) {
        Json::Value root;
        std::string errors;
        EXPECT_FALSE(TPX::ParseJsonInCLocale(R"({"FkMigration": )" + KdTest::NestedArrays(levels) + "}", root,
                                             &errors))
            << levels;
        EXPECT_NE(errors.find("stackLimit"), std::string::npos) << errors;
    }
}
} // namespace
