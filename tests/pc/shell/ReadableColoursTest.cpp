/*
 * Checks the contrast calculation against known ratios, then the choice of text colour built on
 * it. A preferred colour is kept if it reaches MinimumTextContrast on its background; otherwise
 * black or white takes its place, and the result must reach the minimum too.
 */
#include "pc/shell/ReadableColours.h"

#include <gtest/gtest.h>

namespace {

const wxColour Black(0, 0, 0);
const wxColour White(255, 255, 255);

// Ratios as the guidelines' own examples and common contrast checkers give
// them, to two decimals.
TEST(ReadableColours, ContrastRatiosMatchThePublishedValues) {
    struct Case {
        wxColour first, second;
        double ratio;
    };
    const Case cases[] = {
        {Black, White, 21.0},
        {wxColour(0x76, 0x76, 0x76), White, 4.54},
        {wxColour(0x77, 0x77, 0x77), White, 4.48},
        {wxColour(255, 0, 0), White, 4.00},
        {wxColour(255, 0, 0), Black, 5.25},
        {wxColour(0, 0, 255), White, 8.59},
        {wxColour(0x2e, 0x34, 0x36), wxColour(0x2e, 0x34, 0x36), 1.0},
    };
    for (const Case& c : cases) {
        // The expected ratios have two decimals, so half a unit of the last one is allowed.
        // Swapping the colours must not change the ratio.
        EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.005)
            << c.first.GetAsString(wxC2S_HTML_SYNTAX);
        EXPECT_DOUBLE_EQ(ContrastRatio(c.first, c.second), ContrastRatio(c.second, c.first));
    }
    EXPECT_DOUBLE_EQ(RelativeLuminance(White), 1.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(Black), 0.0);
}

TEST(ReadableColours, PreferredTextStaysWhereItStandsOutElseBlackOrWhite) {
    struct Case {
        const char* name;
        wxColour face, preferred, expected;
    };
    const wxColour themeText(0x2e, 0x34, 0x36);
    // The last two rows enclose the limit: on white, #767676 has 4.54 and stays, #777777 has 4.48
    // and gives way. On pure red, black wins with 5.25 against 4.00 for white.
    const Case cases[] = {
        {"dark theme text on a light face", wxColour(0xf6, 0xf5, 0xf4), themeText, themeText},
        {"dark theme text on red", wxColour(255, 0, 0), themeText, Black},
        {"black on dark red", wxColour(0x99, 0, 0), Black, White},
        {"just enough: #767676 on white", White, wxColour(0x76, 0x76, 0x76), wxColour(0x76, 0x76, 0x76)},
        {"just too little: #777777 on white", White, wxColour(0x77, 0x77, 0x77), Black},
    };
    for (const Case& c : cases) {
        const wxColour text = ReadableTextColour(c.face, c.preferred);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_GE(ContrastRatio(c.face, text), MinimumTextContrast) << c.name;
    }
}

} // namespace
