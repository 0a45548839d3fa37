#include "pc/shell/SashLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The comment splitter of the analysis page: the view above takes nine
// tenths of a change, each pane at least 70 pixels, the sash 7.
SashLayout CommentSplitter() { return SashLayout(0.9, 70, 7); }

TEST(SashLayout, ALengthChangeMovesTheSashByTheGravitysShareOfTheChoice) {
    struct Case {
        const char* name;
        int length;
        int wanted;
        int fitted;
    };
    // Chosen at 563 in 650 pixels: the comment pane below has 80.
    const std::vector<Case> cases = {
        {"the length chosen", 650, 563, 563},
        {"grown by 100", 750, 653, 653},
        {"shrunk by 168, below the comment pane's least size", 482, 412, 405},
        {"shrunk to less than both panes need", 120, 86, 70},
        {"shrunk to nothing", 0, 70, 70},
    };
    SashLayout layout = CommentSplitter();
    layout.Choose(563, 650);
    for (const Case& c : cases) {
        EXPECT_EQ(layout.Wanted(c.length), c.wanted) << c.name;
        EXPECT_EQ(layout.Fitted(c.length), c.fitted) << c.name;
    }
}

TEST(SashLayout, AWindowShrunkAndGrownBackShowsTheLayoutChosen) {
    SashLayout layout = CommentSplitter();
    layout.Choose(563, 650);
    // Each step is counted from the choice, not from the squeezed sash.
    for (const int length : {600, 482, 300, 482, 600})
        EXPECT_LE(layout.Fitted(length), length - 77) << length;
    EXPECT_EQ(layout.Fitted(650), 563);
    EXPECT_EQ(layout.Wanted(650), 563);
}

TEST(SashLayout, ANewChoiceReplacesTheOldOneAndForgettingLeavesNone) {
    SashLayout layout = CommentSplitter();
    EXPECT_FALSE(layout.IsChosen());
    layout.Choose(563, 650);
    layout.Choose(300, 482);
    EXPECT_EQ(layout.Fitted(650), 451);
    layout.Forget();
    EXPECT_FALSE(layout.IsChosen());
}

TEST(SashLayout, APositionFitsWhereBothPanesHaveTheirLeastSize) {
    const SashLayout layout = CommentSplitter();
    EXPECT_TRUE(layout.Fits(563, 650));
    EXPECT_TRUE(layout.Fits(573, 650));
    EXPECT_FALSE(layout.Fits(574, 650));
    EXPECT_TRUE(layout.Fits(70, 650));
    EXPECT_FALSE(layout.Fits(69, 650));
    // The default set before the splitter had its size.
    EXPECT_FALSE(layout.Fits(300, 100));
}

TEST(SashLayout, GravityOutsideZeroToOneIsTakenAsItsNearestEnd) {
    SashLayout all(2.0, 0, 0);
    all.Choose(100, 200);
    EXPECT_EQ(all.Wanted(300), 200);
    SashLayout none(-1.0, 0, 0);
    none.Choose(100, 200);
    EXPECT_EQ(none.Wanted(300), 100);
}

} // namespace
