/*
 * Builds the overwrite question on a test frame and checks its buttons, its size and place, and
 * the number it ends with. The first two tests read the laid-out dialog without running it. The
 * other two run it through ShowModalWith, which takes the action that answers the question and
 * gives back the modal result. Buttons and the message are found by their numeric ids, so those
 * ids are part of what is tested.
 */
#include "pc/wx/OverwriteMsg.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

namespace {

using KdGuiTest::ShowModalWith;
using KdGuiTest::TestFrame;

// Gives null when the dialog has no child of that id or the child is no wxButton; the first test
// asserts on this before it reads a label.
wxButton* Button(wxWindow& dialog, int id) { return dynamic_cast<wxButton*>(dialog.FindWindow(id)); }

TEST(OverwriteMsg, ButtonSetsAndLiteralKeysAtTheLeastSize) {
    TestFrame frame;
    for (const bool offerAll : {false, true}) {
        OverwriteMsg dialog(frame.Get(), "Overwrite", "Overwrite?", offerAll);
        struct Expected {
            int id;
            const char* label;
            bool shown;
        };
        // The two "all" buttons exist in either case and are merely hidden when offerAll is false,
        // so the loop can look up all four. The labels are the bare keys, leading dot included.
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
        // Four buttons may need a few pixels more than the least width.
        EXPECT_GE(dialog.GetSize().x, 400);
        EXPECT_EQ(dialog.GetSize().y, 150);
        EXPECT_EQ(dialog.GetMinSize(), wxSize(400, 150));
        EXPECT_FALSE(dialog.HasFlag(wxCLOSE_BOX));
        EXPECT_FALSE(dialog.HasFlag(wxSYSTEM_MENU));
        dialog.Destroy();
    }
}

// A question naming a deep folder grows the dialog until all of it shows,
// centred on the window that asked.
TEST(OverwriteMsg, ALongQuestionGrowsTheDialogToShowItWholeCentredOnTheAskingWindow) {
    TestFrame frame;
    frame.Get()->SetSize(100, 80, 900, 700);
    auto* page = new wxPanel(frame.Get(), wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    wxString folder = "/media/KD STICK";
    // Ten levels of 18 characters and two of 19 make, with the 15 of the start, a path of 233
    // characters, far too long for one line at the least width.
    for (int level = 0; level < 12; ++level)
        folder += wxString::Format("/folder of level %d", level);
    const wxString question =
        "The project 'Wall' already exists in '" + folder + "'.\n\nDo you want to overwrite it?";
    OverwriteMsg dialog(page, "Overwrite", question, true);
    const wxSize size = dialog.GetSize();
    EXPECT_GT(size.x, 400);
    EXPECT_GE(size.y, 150);
    EXPECT_EQ(dialog.GetMinSize(), wxSize(400, 150));
    auto* message = dialog.FindWindow(13501);
    ASSERT_NE(message, nullptr);
    const wxRect shown = message->GetRect();
    EXPECT_GE(shown.width, message->GetBestSize().x);
    EXPECT_GE(shown.height, message->GetBestSize().y);
    EXPECT_LE(shown.GetBottom(), Button(dialog, 13503)->GetPosition().y) << "the buttons lie below the text";
    const wxRect asking = frame.Get()->GetScreenRect();
    const wxPoint centre = dialog.GetScreenRect().GetPosition() + size / 2;
    const wxPoint askingCentre = asking.GetPosition() + asking.GetSize() / 2;
    // Halving an odd size drops half a pixel, so exact equality would be too strict.
    EXPECT_NEAR(centre.x, askingCentre.x, 2);
    EXPECT_NEAR(centre.y, askingCentre.y, 2);
    dialog.Destroy();
}

TEST(OverwriteMsg, EachButtonGivesItsAnswer) {
    TestFrame frame;
    // 18 is 2 + 16 and 24 is 8 + 16: the answers for all are the plain ones with one more bit set.
    const std::pair<int, int> answers[] = {{13502, 18}, {13503, 2}, {13504, 8}, {13505, 24}};
    for (const auto& [id, answer] : answers) {
        OverwriteMsg dialog(frame.Get(), "Overwrite", "Overwrite the scan?", true);
        const int result = ShowModalWith(dialog, [&] {
            // The event goes straight to the button's handler and climbs from there to the dialog,
            // so neither pointer nor focus matters.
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
        // wxNO is 8, the same answer that button 13504 gives above.
        EXPECT_EQ(ShowModalWith(dialog, [&] { input(dialog); }), wxNO);
        dialog.Destroy();
    }
}

} // namespace
