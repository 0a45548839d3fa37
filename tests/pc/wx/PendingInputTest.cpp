#include "pc/wx/WindowSystem.h"
#include "tests/pc/wx/WxTestSupport.h"

#include <wx/evtloop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the user does, and the event it gives the panel under the pointer.
struct Input {
    const char* name;
    const char* xdotool;
    wxEventType type;
    // Whether a yield for paints alone, which holds input back, comes between
    // the input and the drop.
    bool heldBack;
};

void PrintTo(const Input& input, std::ostream* out) { *out << input.name; }

class PendingInputTest : public FrameTest, public ::testing::WithParamInterface<Input> {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        const auto record = [this](wxEvent& event) {
            seen.push_back(event.GetEventType());
            event.Skip();
        };
        host->Bind(wxEVT_LEFT_DOWN, record);
        host->Bind(wxEVT_KEY_DOWN, record);
        host->Bind(wxEVT_MOUSEWHEEL, record);
        host->Bind(wxEVT_ENTER_WINDOW, record);
        ShowAndWait(host);
        host->SetFocus();
        PumpFor(0.1);
        // The pointer comes in from outside, so that its entering is pending
        // too.
        Xdotool("mousemove 0 0");
        PumpFor(0.1);
        seen.clear();
    }

    static void Xdotool(const std::string& arguments) {
        int status = -1;
        RunCommand("xdotool " + arguments, &status);
        ASSERT_EQ(status, 0) << arguments;
    }

    bool Saw(wxEventType type) const { return std::find(seen.begin(), seen.end(), type) != seen.end(); }

    std::vector<wxEventType> seen;
};

TEST_P(PendingInputTest, InputMadeBeforeTheDropIsNeverHandledWhileTheRestIs) {
    const wxPoint centre = host->GetScreenRect().GetPosition() + host->GetSize() / 2;
    Xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " " +
            GetParam().xdotool);
    if (GetParam().heldBack)
        // As the busy message lets paints run; the tests run no loop of
        // their own.
        wxGUIEventLoop().YieldFor(wxEVT_CATEGORY_UI);
    wx::DropPendingInput();
    PumpFor(0.3);
    EXPECT_FALSE(Saw(GetParam().type));
    EXPECT_TRUE(Saw(wxEVT_ENTER_WINDOW));
    // Input made afterwards is handled as ever.
    Xdotool(GetParam().xdotool);
    EXPECT_TRUE(PumpUntil([&] { return Saw(GetParam().type); }));
}

INSTANTIATE_TEST_SUITE_P(Inputs, PendingInputTest,
                         ::testing::Values(Input{"Click", "click 1", wxEVT_LEFT_DOWN, false},
                                           Input{"Key", "key a", wxEVT_KEY_DOWN, false},
                                           Input{"Wheel", "click 4", wxEVT_MOUSEWHEEL, false},
                                           Input{"ClickHeldBack", "click 1", wxEVT_LEFT_DOWN, true},
                                           Input{"KeyHeldBack", "key a", wxEVT_KEY_DOWN, true}),
                         [](const ::testing::TestParamInfo<Input>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
