// What the user does while long work runs is kept or dropped by one rule,
// which is decided without a display.

#include "pc/wx/HeldInput.h"
#include "pc/wx/WindowSystem.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

TEST(HeldInput, KeptInputIsNeverDroppedAndEscDoesNotStopTheWork) {
    HeldInput held(HeldInput::Rule::kept);
    EXPECT_FALSE(held.Ask());
    EXPECT_FALSE(held.Ask());
    EXPECT_FALSE(held.DroppedAtEnd());
}

TEST(HeldInput, DroppedInputGoesFromTheWorksFirstQuestionUntilTheMessageHasGone) {
    HeldInput held(HeldInput::Rule::dropped);
    // Work that never asked (a save that did not have to wait) keeps what
    // the user did meanwhile.
    EXPECT_FALSE(held.DroppedAtEnd());
    EXPECT_TRUE(held.Ask());
    EXPECT_TRUE(held.DroppedAtEnd());
    EXPECT_TRUE(held.Ask());
}

TEST(HeldInput, OnlyTheUsersOwnInputIsDroppedNotWhatTheWindowSystemAsks) {
    struct Case {
        GdkEventType type;
        bool input;
    };
    for (const Case& c : {
             Case{GDK_KEY_PRESS, true},
             Case{GDK_KEY_RELEASE, true},
             Case{GDK_BUTTON_PRESS, true},
             Case{GDK_2BUTTON_PRESS, true},
             Case{GDK_3BUTTON_PRESS, true},
             Case{GDK_BUTTON_RELEASE, true},
             Case{GDK_SCROLL, true},
             Case{GDK_MOTION_NOTIFY, true},
             Case{GDK_TOUCH_BEGIN, true},
             Case{GDK_TOUCH_UPDATE, true},
             Case{GDK_TOUCH_END, true},
             Case{GDK_TOUCH_CANCEL, true},
             // A close asked by the window manager, paints, sizes, the focus.
             Case{GDK_DELETE, false},
             Case{GDK_EXPOSE, false},
             Case{GDK_CONFIGURE, false},
             Case{GDK_FOCUS_CHANGE, false},
             Case{GDK_ENTER_NOTIFY, false},
             Case{GDK_LEAVE_NOTIFY, false},
             Case{GDK_MAP, false},
             Case{GDK_PROPERTY_NOTIFY, false},
             Case{GDK_WINDOW_STATE, false},
         })
        EXPECT_EQ(wx::IsUserInput(c.type), c.input) << c.type;
}
