#include "base/project/ScanNames.h"

#include "common/Version.h"

#include <gtest/gtest.h>

TEST(ScanNames, KindAndTypeFromName) {
    const struct {
        const char* name;
        int kind;
        int type;
    } cases[] = {
        {"RS_12345.zscan", 1, 2}, {"rq_1.ZM", 1, 1}, {"x.vkf", 2, 0},
        {"RB_1.VKF", 2, 3},       {"Q", 0, 0},       {"aQ.txt", 0, 1},
        {"RS_1.zscan.bak", 0, 2}, {"", 0, 0},        {"RX_2.zm", 1, 0},
        {"noextension", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanKindFromName(c.name), c.kind) << c.name;
        EXPECT_EQ(ScanTypeFromName(c.name), c.type) << c.name;
        EXPECT_EQ(IsScanFileName(c.name), c.kind != 0) << c.name;
    }
}

TEST(ScanNames, RawFilesByExtension) {
    EXPECT_TRUE(IsRawScanFile("/a/b/RS_1.zm"));
    EXPECT_TRUE(IsRawScanFile("RS_1.ZM"));
    EXPECT_FALSE(IsRawScanFile("RS_1.zscan"));
    EXPECT_FALSE(IsRawScanFile("zm"));
}

TEST(ScanNames, SanitizeReplacesEachOtherCharacter) {
    EXPECT_EQ(SanitizeName("Wall 1"), "Wall_1");
    EXPECT_EQ(SanitizeName(wxString::FromUTF8("Gr\xc3\xbcn/..$x")), "Gr_n____x");
    EXPECT_EQ(SanitizeName("az_AZ_09"), "az_AZ_09");
    EXPECT_EQ(SanitizeName(""), "");
}

TEST(ScanNames, ConvertedByTextNamesNoApplicationWithoutOne) {
    EXPECT_EQ(MakeConvertedByText(), "Converted by Unknown V" + GetFullVersionString());
}
