/*
 * Checks how the opening position of the log pane is chosen from the stored position, the height
 * of its rows and the splitter height.
 */
#include "pc/shell/LogView.h"

#include <gtest/gtest.h>

namespace {

TEST(LogPane, OpensWithTheStoredHeightButRoomForItsRowsAndAtMostHalfTheSplitter) {
    struct Case {
        const char* name;
        int stored, rowsHeight, splitterHeight, expected;
    };
    // Negative positions count from the bottom. The larger of stored and needed height wins, up to
    // half the splitter: -600 asks for 600, but 700 / 2 allows 350.
    const Case cases[] = {
        {"never changed: too low for the rows", -80, 150, 700, -150},
        {"dragged higher by the user", -300, 150, 700, -300},
        {"the rows need exactly the stored height", -150, 150, 700, -150},
        {"stored higher than half the window", -600, 150, 700, -350},
        {"rows higher than half a small window", -80, 150, 200, -100},
        {"stored from the top, not the bottom", 120, 150, 700, -150},
        {"no splitter height yet", -80, 150, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningLogSash(c.stored, c.rowsHeight, c.splitterHeight), c.expected) << c.name;
}

} // namespace
