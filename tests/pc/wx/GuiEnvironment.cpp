#include "tests/pc/wx/GuiEnvironment.h"
#include "tests/pc/wx/NoDisplay.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char name[] = "kd-gui-test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        // A failed start has taken the application with it: nothing is left
        // to end.
        ASSERT_TRUE(wxEntryStart(argc, argv)) << KdGuiTest::NoDisplay();
        entered_ = true;
        ASSERT_TRUE(wxTheApp->CallOnInit());
        initialised_ = true;
        wxInitAllImageHandlers();
    }
    void TearDown() override {
        if (initialised_)
            wxTheApp->OnExit();
        if (entered_)
            wxEntryCleanup();
    }

private:
    bool entered_ = false;
    bool initialised_ = false;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

namespace KdGuiTest {

TestFrame::TestFrame() : frame_(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(0, 0), wxSize(600, 400))) {
    frame_->Show();
    frame_->Raise();
    Pump();
}

TestFrame::~TestFrame() {
    frame_->Destroy();
    Pump(50);
}

void Pump(int milliseconds) {
    // Pending and Dispatch serve the running loop only; in a test body, where
    // none runs, the X server's events (real keys among them) would wait, so
    // a loop of our own stands in for the while.
    std::unique_ptr<wxEventLoopBase> loop;
    std::optional<wxEventLoopActivator> active;
    if (wxEventLoopBase::GetActive() == nullptr) {
        loop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        active.emplace(loop.get());
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(10);
    }
}

void PointAt(wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    wxUIActionSimulator().MouseMove(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    Pump(100);
}

void ClickOn(wxWindow& window) {
    PointAt(window);
    wxUIActionSimulator().MouseClick();
    Pump(100);
}

KeyReleaseWatch::KeyReleaseWatch(int keyCode) : keyCode_(keyCode) { wxEvtHandler::AddFilter(this); }

KeyReleaseWatch::~KeyReleaseWatch() { wxEvtHandler::RemoveFilter(this); }

int KeyReleaseWatch::FilterEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_KEY_UP && static_cast<wxKeyEvent&>(event).GetKeyCode() == keyCode_)
        released_ = true;
    return Event_Skip;
}

bool KeyReleaseWatch::Wait() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!released_ && std::chrono::steady_clock::now() < end)
        Pump(10);
    // What the key itself set off (a change event queued by its handler)
    // goes too.
    Pump(10);
    return released_;
}

int ShowModalWith(wxDialog& dialog, const std::function<void()>& input, const std::function<bool()>& ready) {
    wxTimer start;
    wxTimer stop;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The five seconds count from the end of the input: what the input
    // started (an export, a write) may take longer than that on a busy
    // machine, and ending the dialog under it would judge a half-done step.
    // A timer also fires inside the paints that the dialog's own work lets
    // run; the state asked for is looked at again until it holds.
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!ready()) {
            if (std::chrono::steady_clock::now() < giveUp) {
                start.StartOnce(50);
                return;
            }
            ADD_FAILURE() << "the dialog did not become ready";
            dialog.EndModal(-1);
            return;
        }
        input();
        stop.StartOnce(5000);
    });
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(-1);
    });
    start.StartOnce(300);
    return dialog.ShowModal();
}

} // namespace KdGuiTest
