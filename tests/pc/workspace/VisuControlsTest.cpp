/*
 * Checks the side bar of view buttons: which ones are shown and open, how mouse and keyboard press
 * them, and which stored colours it restores. Each test builds a bar in the fixture's frame with
 * MakeSideBar and finds its buttons by id. Input goes through the real event path, so the bar
 * needs its size and position before anything is clicked. The Model and the option flags are
 * shared by the whole program and outlast a single bar.
 */
#include "pc/workspace/VisuControls.h"

#include "base/model/Model.h"
#include "common/OptionMap.h"
#include "pc/workspace/VisuButton.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

namespace {

using KdGuiTest::Pump;

class VisuControlsTest : public ::testing::Test {
protected:
    // The frame is the bar's parent and deletes it, so tests use the returned pointer without
    // owning it.
    VisuControls* MakeSideBar() {
        // Both views on: the update-UI rule leaves the options button's dots.
        static_cast<Model*>(Model::GetInstance())->SetRenderingEnabled(true, true);
        auto* bar = new VisuControls(frame_.Get(), 11053);
        // Clicks aim at screen positions, so the bar must have its final layout before a test uses
        // it.
        frame_->SetSize(wxSize(600, 900));
        bar->SetSize(frame_->GetClientSize());
        Pump(100);
        return bar;
    }
    // Gives null when the id is not found or the window is of another class, which a test can
    // check before use.
    template <typename T> T* Button(VisuControls* bar, int id) {
        return wxDynamicCast(bar->FindWindow(id), T);
    }
    // Counts the clicks of a button that reach its parent.
    static int* CountClicks(wxWindow* button) {
        // The caller takes ownership of the counter. The handler does not call Skip(), so button
        // events that reach the parent end there.
        auto* count = new int(0);
        button->GetParent()->Bind(wxEVT_BUTTON, [count, id = button->GetId()](wxCommandEvent& event) {
            if (event.GetId() == id)
                ++*count;
        });
        return count;
    }

    KdGuiTest::TestFrame frame_;
};

TEST_F(VisuControlsTest, ParameterButtonIsOpenAtStart) {
    VisuControls* bar = MakeSideBar();
    auto* parameters = Button<VisuButtonPopup>(bar, VisuControls::ID_PARAMETERS);
    ASSERT_NE(parameters, nullptr);
    EXPECT_TRUE(parameters->IsOpen());
    EXPECT_TRUE(parameters->IsHighlighted());
    EXPECT_FALSE(Button<VisuButtonPopup>(bar, VisuControls::ID_TOOLS)->IsOpen());
}

TEST_F(VisuControlsTest, SevenButtonsWithoutDeveloperModeNineWithIt) {
    for (const bool dev : {false, true}) {
        // Set before the bar is built, since each round looks at a new bar.
        OptionMap::SetFlag("dev_mode", dev);
        VisuControls* bar = MakeSideBar();
        int shown = 0;
        // Relies on the ids being consecutive from ID_VIEW_MODE to ID_INFO, and on hidden buttons
        // existing as windows.
        for (int id = VisuControls::ID_VIEW_MODE; id <= VisuControls::ID_INFO; ++id)
            shown += bar->FindWindow(id)->IsShown() ? 1 : 0;
        EXPECT_EQ(shown, dev ? 9 : 7);
        // Developer mode adds two buttons but one popup.
        EXPECT_EQ(bar->GetPopups().size(), dev ? 7u : 6u);
        // The bar's own Destroy() refuses and leaves the window in place, so the base version is
        // named explicitly to remove the bar before the next round.
        bar->wxWindowBase::Destroy();
    }
    // The flag is global and would otherwise reach later tests.
    OptionMap::SetFlag("dev_mode", false);
}

TEST_F(VisuControlsTest, ClickingOpensTheButtonAndClosesTheOthers) {
    VisuControls* bar = MakeSideBar();
    auto* tools = Button<VisuButtonPopup>(bar, VisuControls::ID_TOOLS);
    auto* parameters = Button<VisuButtonPopup>(bar, VisuControls::ID_PARAMETERS);
    // The second click lands on a button that is already open and must leave it open, not toggle
    // it.
    for (int click = 0; click < 2; ++click) {
        KdGuiTest::ClickOn(*tools);
        EXPECT_TRUE(tools->IsOpen()) << click;
        EXPECT_FALSE(parameters->IsOpen()) << click;
    }
}

TEST_F(VisuControlsTest, PressLeaveReleaseAndDisabledButtonsGiveNoClick) {
    VisuControls* bar = MakeSideBar();
    auto* options = Button<VisuButtonOptions>(bar, VisuControls::ID_VIEW_MODE);
    std::unique_ptr<int> clicks(CountClicks(options));
    const int before = options->GetSelection();

    KdGuiTest::ClickOn(*options);
    EXPECT_EQ(*clicks, 1);
    // There are two options, so a click turns 0 into 1 and 1 into 0.
    EXPECT_EQ(options->GetSelection(), (before + 1) % 2);

    wxUIActionSimulator input;
    KdGuiTest::PointAt(*options);
    input.MouseDown();
    Pump(50);
    EXPECT_TRUE(options->IsPressed());
    // The popup area serves as a place outside the button: the press starts on the button and the
    // release comes at the centre of that area.
    const wxRect away = bar->GetPopupArea()->GetScreenRect();
    input.MouseMove(away.GetPosition() + wxSize(away.width / 2, away.height / 2));
    Pump(50);
    input.MouseUp();
    Pump(50);
    EXPECT_FALSE(options->IsPressed());
    EXPECT_EQ(*clicks, 1);

    // Repeats the press on a disabled button; the count stays at the one click from the start.
    options->Disable();
    KdGuiTest::PointAt(*options);
    input.MouseDown();
    Pump(50);
    EXPECT_FALSE(options->IsPressed());
    input.MouseUp();
    Pump(50);
    EXPECT_EQ(*clicks, 1);
}

// Through the X server: Space and Enter press the focused button as a click
// does (a popup button opens its page, the options button moves its dots),
// other keys and a disabled button do nothing.
TEST_F(VisuControlsTest, SpaceAndEnterPressTheFocusedButton) {
    VisuControls* bar = MakeSideBar();
    auto* parameters = Button<VisuButtonPopup>(bar, VisuControls::ID_PARAMETERS);
    auto* tools = Button<VisuButtonPopup>(bar, VisuControls::ID_TOOLS);
    auto* drillholes = Button<VisuButtonPopup>(bar, VisuControls::ID_DRILLHOLES);
    auto* options = Button<VisuButtonOptions>(bar, VisuControls::ID_VIEW_MODE);
    wxUIActionSimulator input;
    KdGuiTest::PointAt(*tools);
    const struct {
        VisuButton* button;
        int key;
        bool enabled;
        bool presses;
    } cases[] = {
        {tools, WXK_SPACE, true, true},          {drillholes, WXK_RETURN, true, true},
        {options, WXK_NUMPAD_ENTER, true, true}, {options, 'x', true, false},
        {tools, WXK_SPACE, false, false},
    };
    for (const auto& c : cases) {
        // Starts the round with Parameters open and the others closed. A key that presses a popup
        // button then shows twice: that button opens and Parameters closes.
        KdGuiTest::ClickOn(*parameters);
        c.button->Enable(c.enabled);
        c.button->SetFocus();
        Pump(50);
        // Read just before the key, because the options button moves on from wherever earlier
        // rounds left it.
        const int selection = options->GetSelection();
        input.Char(c.key);
        Pump(100);
        const std::string name = c.button->GetLabel().utf8_string() + " " + std::to_string(c.key);
        // The cast tells the two kinds of button apart: a popup button is judged by its open
        // state, the options button by its selection.
        if (auto* popup = wxDynamicCast(c.button, VisuButtonPopup)) {
            EXPECT_EQ(popup->IsOpen(), c.presses) << name;
            EXPECT_EQ(parameters->IsOpen(), !c.presses) << name;
        } else {
            EXPECT_EQ(options->GetSelection() != selection, c.presses) << name;
        }
        c.button->Enable();
    }
    // Asks the key rule directly for two keys that are not typed above.
    EXPECT_TRUE(VisuButton::IsActivationKey(WXK_NUMPAD_SPACE));
    EXPECT_FALSE(VisuButton::IsActivationKey(WXK_TAB));
}

TEST_F(VisuControlsTest, SelectionOutsideTheOptionsIsIgnored) {
    VisuControls* bar = MakeSideBar();
    auto* options = Button<VisuButtonOptions>(bar, VisuControls::ID_VIEW_MODE);
    // Starting from 1 shows up a wrong correction: -1 clamped to 0, or 2 wrapped round to 0, would
    // change the result.
    options->SetSelection(1);
    for (int ignored : {-1, 2})
        options->SetSelection(ignored);
    EXPECT_EQ(options->GetSelection(), 1);
}

TEST_F(VisuControlsTest, StoredColoursAreRestoredWhenComplete) {
    ModelBase* model = Model::GetInstance();
    // Both colours are noted before the bar exists, because building it is what restores the
    // stored ones.
    const wxColour grid = model->GetGridColor();
    const wxColour ambiguous = model->GetAmbiguousAreaColor();
    MakeSideBar();
    const auto& x = WorkspaceTest::SeededSurfaceX;
    EXPECT_EQ(model->GetSurfaceXColor(), wxColour(x[0], x[1], x[2]));
    // The grid colour lacks its blue component; the invalid-area colour is
    // never restored.
    EXPECT_EQ(model->GetGridColor(), grid);
    EXPECT_EQ(model->GetAmbiguousAreaColor(), ambiguous);
    const auto& a = WorkspaceTest::SeededAmbiguous;
    // Shows that the seeded colour differs from the current one; without this the check above
    // could pass by coincidence.
    EXPECT_NE(model->GetAmbiguousAreaColor(), wxColour(a[0], a[1], a[2]));
}

TEST_F(VisuControlsTest, DestroyDoesNothing) {
    VisuControls* bar = MakeSideBar();
    EXPECT_FALSE(bar->Destroy());
    // Gives a delayed deletion the chance to happen before the bar is looked up by its id.
    Pump(50);
    EXPECT_EQ(frame_->FindWindow(11053), bar);
}

} // namespace
