#include "pc/wx/OverwriteMsg.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>

namespace {

using KdGuiTest::ShowModalWith;
using KdGuiTest::TestFrame;

wxButton* Button(wxWindow& dialog, int id) { return dynamic_cast<wxButton*>(dialog.FindWindow(id)); }

TEST(OverwriteMsg, ButtonSetsAndLiteralKeysInAFixedSize) {
    TestFrame frame;
    const wxString longText(wxString('x', 2000));
    for (const bool offerAll : {false, true}) {
        OverwriteMsg dialog(frame.Get(), "Overwrite", longText, offerAll);
        struct Expected {
            int id;
            const char* label;
            bool shown;
        };
        const Expected buttons[] = {{13502, ".Yes, all", offerAll},
                                    {13503, ".Yes", true},
                                    {13504, ".No", true},
                                    {13505, ".No, none", offerAll}};
        for (const Expected& expected : buttons) {
            wxButton* button = Button(dialog, expected.id);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetLabel(), expected.label);
            EXPECT_EQ(button->IsShown(), expected.shown) << expected.label;
        }
        EXPECT_EQ(dialog.GetSize(), wxSize(400, 150));
        EXPECT_FALSE(dialog.HasFlag(wxCLOSE_BOX));
        EXPECT_FALSE(dialog.HasFlag(wxSYSTEM_MENU));
        dialog.Destroy();
    }
}

TEST(OverwriteMsg, EachButtonGivesItsAnswer) {
    TestFrame frame;
    const std::pair<int, int> answers[] = {{13502, 18}, {13503, 2}, {13504, 8}, {13505, 24}};
    for (const auto& [id, answer] : answers) {
        OverwriteMsg dialog(frame.Get(), "Overwrite", "Overwrite the scan?", true);
        const int result = ShowModalWith(dialog, [&] {
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(Button(dialog, id));
            Button(dialog, id)->GetEventHandler()->ProcessEvent(click);
        });
        EXPECT_EQ(result, answer) << id;
        dialog.Destroy();
    }
}

TEST(OverwriteMsg, EnterEscapeAndClosingAnswerNo) {
    TestFrame frame;
    const std::function<void(wxDialog&)> inputs[] = {
        [](wxDialog&) { wxUIActionSimulator().Char(WXK_RETURN); },
        [](wxDialog&) { wxUIActionSimulator().Char(WXK_ESCAPE); },
        [](wxDialog& dialog) { dialog.Close(); },
    };
    for (const auto& input : inputs) {
        OverwriteMsg dialog(frame.Get(), "Overwrite", "Overwrite the scan?", true);
        EXPECT_EQ(ShowModalWith(dialog, [&] { input(dialog); }), wxNO);
        dialog.Destroy();
    }
}

} // namespace
