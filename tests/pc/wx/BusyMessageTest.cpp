// Work on the GUI thread keeps the window painted without letting user input
// in: a click made meanwhile waits for the end of the work.

#include "pc/wx/BusyMessage.h"
#include "common/Progress.h"
#include "pc/wx/RenderWindowInteractor.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

using KdGuiTest::Pump;
using KdGuiTest::TestFrame;

// A command's click handler and a panel's paints, as they happen.
struct Window {
    TestFrame frame;
    wxButton* button = nullptr;
    wxPanel* panel = nullptr;
    int clicks = 0;
    int paints = 0;

    // The handlers keep a pointer to this object, so it must stay where it was built. The closing
    // pump lets the first paints pass before a test takes its starting count.
    Window() {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        button = new wxButton(frame.Get(), wxID_ANY, "Open another scan", wxDefaultPosition, wxSize(300, 80));
        panel = new wxPanel(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(300, 200));
        sizer->Add(button);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicks; });
        panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(panel);
            ++paints;
        });
        Pump();
    }
};

// Runs the work the way a command does: inside the running event loop.
class RunningLoop {
public:
    // The loop is made the active one without being run. active_ is declared after loop_, so it is
    // destroyed first and the previous loop is active again before this one is deleted.
    RunningLoop() : loop_(wxTheApp->GetTraits()->CreateEventLoop()), active_(loop_.get()) {}

private:
    std::unique_ptr<wxEventLoopBase> loop_;
    wxEventLoopActivator active_;
};

// Reports a step every 20 ms for the given time, as a chain run does.
void Work(int milliseconds, const std::function<void()>& during = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        // The fraction climbs by 0.02 and wraps: step 25 reports 0.5, step 49 reports 0.98 and
        // step 50 starts again at 0.
        Progress::Report("Migration…", (i % 50) / 50.0);
        if (during)
            during();
        wxMilliSleep(20);
    }
}

TEST(BusyMessage, AClickDuringTheWorkReachesItsCommandOnlyAfterIt) {
    Window window;
    // The simulated click lands wherever the pointer is, so it is placed on the button first.
    KdGuiTest::PointAt(*window.button);
    // No count of clicks is -1, so the check for 0 passes only if the count was taken during the
    // work.
    int clicksDuring = -1;
    int paintsDuring = 0;
    {
        // Declared before busy and so destroyed after it: the message goes while the loop is still
        // active.
        const RunningLoop loop;
        const BusyMessage busy("Preparing scan data for rendering. Please wait...", window.frame.Get());
        EXPECT_TRUE(RenderWindowInteractor::Held());
        wxUIActionSimulator().MouseClick();
        const int paintsBefore = window.paints;
        // Asks for a paint, which can arrive only if events are handled while the work runs, as
        // the test itself does not pump until later.
        window.panel->Refresh();
        Work(600);
        clicksDuring = window.clicks;
        paintsDuring = window.paints - paintsBefore;
        EXPECT_TRUE(busy.GetShownText().StartsWith(
            wxString::FromUTF8("Preparing scan data for rendering. Please wait...\nMigration…")))
            << busy.GetShownText();
    }
    EXPECT_FALSE(RenderWindowInteractor::Held());
    EXPECT_EQ(clicksDuring, 0) << "the click reached the command while the work ran";
    EXPECT_GE(paintsDuring, 1) << "the window was not painted while the work ran";
    Pump(300);
    EXPECT_EQ(window.clicks, 1) << "the click made during the work was lost";
}

TEST(BusyMessage, WithADelayShortWorkShowsNoMessageAndLongWorkShowsItsStep) {
    Window window;
    const RunningLoop loop;
    {
        // 200 ms of work stays under the delay of 500 ms, so the text must still be empty while
        // the message exists.
        const BusyMessage busy("Busy", window.frame.Get(), BusyMessage::Renders::held,
                               std::chrono::milliseconds(500));
        Work(200);
        EXPECT_TRUE(busy.GetShownText().empty());
    }
    // Here 600 ms of work outlasts the delay of 300 ms, so the text must have appeared by the end
    // of it.
    const BusyMessage busy("Busy", window.frame.Get(), BusyMessage::Renders::allowed,
                           std::chrono::milliseconds(300));
    EXPECT_FALSE(RenderWindowInteractor::Held());
    Work(600);
    EXPECT_TRUE(busy.GetShownText().StartsWith(wxString::FromUTF8("Busy\nMigration…")));
}

// The message's window, the top-level window created last, and its text.
struct ShownMessage {
    wxWindow* frame = nullptr;
    wxStaticText* text = nullptr;

    // Build this while the BusyMessage exists and before another top-level window is created. The
    // search goes two levels down and takes the first static text; `text` stays null when there is
    // none.
    ShownMessage() : frame(wxTopLevelWindows.GetLast()->GetData()) {
        for (wxWindow* panel : frame->GetChildren())
            for (wxWindow* child : panel->GetChildren())
                if (!text)
                    text = dynamic_cast<wxStaticText*>(child);
    }
};

TEST(BusyMessage, AStepWiderThanTheBoxIsShownWholeWithItsShare) {
    const std::string longName(400, 'n');
    const struct {
        const char* name;
        std::string step;
        double fraction;
        const char* share;
        bool shortened;
    } cases[] = {
        {"a step wider than the first text widens the box", "Writing raw8_saved_Current view 2D.png...", 0.75,
         " 75 %", false},
        {"a file name wider than the screen loses its middle", "Writing " + longName + ".png...", 0.5,
         " 50 %", true},
    };
    Window window;
    const RunningLoop loop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BusyMessage busy("Exporting images. Please wait...", window.frame.Get());
        Progress::Report(c.step, c.fraction);
        Pump();
        const ShownMessage shown;
        ASSERT_NE(shown.text, nullptr);
        const wxString lines = busy.GetShownText();
        EXPECT_EQ(shown.text->GetLabel(), lines);
        EXPECT_TRUE(lines.StartsWith("Exporting images. Please wait...\nWriting ")) << lines;
        EXPECT_TRUE(lines.EndsWith(c.share)) << lines;
        // The first step has 41 characters, fewer than the 79 that the message, the whole step and
        // its share make, so it counts as not shortened. The long step has 415, and the full text
        // can be shorter than that only if part of the step was cut.
        EXPECT_EQ(lines.length() < c.step.size(), c.shortened) << lines;
        // The text lies inside the box, and the box on the screen.
        const wxRect box = shown.frame->GetScreenRect();
        const wxRect text = shown.text->GetScreenRect();
        EXPECT_TRUE(box.Contains(text))
            << "text " << text.x << "+" << text.width << " in box " << box.x << "+" << box.width;
        // A label narrower than its best size would be clipped even though it lies inside the box.
        EXPECT_GE(text.width, shown.text->GetBestSize().x);
        EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(box)) << box.x << "+" << box.width;
    }
}

} // namespace
