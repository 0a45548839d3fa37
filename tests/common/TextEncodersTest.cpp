#include "common/TextEncoders.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string QP(const std::string& in) {
    std::string out;
    EncodeQuotedPrintable(in.data(), in.size(), out);
    return out;
}
std::string UnQP(const std::string& in) {
    std::string out;
    DecodeQuotedPrintable(in.data(), in.size(), out);
    return out;
}
std::string B64(const std::string& in) {
    std::string out;
    EncodeBase64(in.data(), in.size(), out);
    return out;
}
std::string UnB64(const std::string& in) {
    std::vector<unsigned char> out;
    DecodeBase64(in.data(), in.size(), out);
    return {out.begin(), out.end()};
}
} // namespace

TEST(TextEncoders, Examples) {
    struct Case {
        const char* behaviour;
        std::string (*apply)(const std::string&);
        std::string in, out;
    } cases[] = {
        {"qp encodes '=' and blank", QP, "a=b c", "a=3Db=20c"},
        {"qp encodes high bytes", QP, "\xE4", "=E4"},
        {"qp of empty", QP, "", ""},
        {"qp decodes soft break", UnQP, "a=\r\nb", "ab"},
        {"qp keeps a short tail", UnQP, "=4", "=4"},
        {"qp drops '=' before a non-hex pair", UnQP, "=zz", "zz"},
        {"qp lower-case hex", UnQP, "=e4", "\xE4"},
        {"base64 one byte", B64, "M", "TQ=="},
        {"base64 two bytes", B64, "Ma", "TWE="},
        {"base64 three bytes", B64, "Man", "TWFu"},
        {"base64 decode stops at pad", UnB64, "TWE=TWFu", "Ma"},
        {"base64 decode of a lone tail char", UnB64, "TWFuT", "Man"},
        {"percent encode", PercentEncode, "a b/c", "a%20b%2Fc"},
        {"percent decode", PercentDecode, "a%20b%2Fc", "a b/c"},
        {"percent at the end is copied", PercentDecode, "ab%2", "ab%2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.apply(c.in), c.out) << c.behaviour;
}

TEST(TextEncoders, NeedsQuotedPrintable) {
    EXPECT_FALSE(NeedsQuotedPrintable("abc", 3));
    EXPECT_TRUE(NeedsQuotedPrintable("a b", 3));
    EXPECT_TRUE(NeedsQuotedPrintable("a=b", 3));
    EXPECT_FALSE(NeedsQuotedPrintable("", 0));
}

TEST(TextEncoders, Base64BlockHandlesEveryByteValue) {
    for (int b = 0; b < 256; ++b) {
        const unsigned char in[3] = {static_cast<unsigned char>(b), static_cast<unsigned char>(255 - b),
                                     static_cast<unsigned char>(b ^ 0x5A)};
        char encoded[4];
        unsigned char decoded[3];
        EncodeBase64Block(encoded, in);
        DecodeBase64Block(decoded, encoded);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), 3),
                  std::string(reinterpret_cast<const char*>(in), 3));
    }
}

TEST(TextEncoders, HexDigitValue) {
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('b'), 11);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('g'), 0);
}
