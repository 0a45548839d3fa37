#pragma once

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>

#include <functional>

// Starts the GUI library once for the test program (under Xvfb) and offers
// the helpers that real input events need.
namespace KdGuiTest {

// A shown top-level frame for the controls of one test; destroyed with it.
class TestFrame {
public:
    TestFrame();
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;
    wxFrame* operator->() const { return frame_; }
    wxFrame* Get() const { return frame_; }

private:
    wxFrame* frame_;
};

// Processes pending events until the X server has delivered what was sent.
void Pump(int milliseconds = 150);

// Puts the pointer over the middle of the window. Without a window manager
// the X server gives the keyboard to the window under the pointer, so real
// keys reach a window only while the pointer is over it.
void PointAt(wxWindow& window);

// Points at the window and clicks the left button there.
void ClickOn(wxWindow& window);

// Watches, from its creation on, for a key's release to reach the program.
// Input sent meanwhile is handled in order, so once the release of the last
// key sent came, everything before it has been handled, however long a busy
// machine took.
class KeyReleaseWatch : public wxEventFilter {
public:
    explicit KeyReleaseWatch(int keyCode);
    ~KeyReleaseWatch() override;
    KeyReleaseWatch(const KeyReleaseWatch&) = delete;
    KeyReleaseWatch& operator=(const KeyReleaseWatch&) = delete;

    int FilterEvent(wxEvent& event) override;
    // Processes events until the release came; false when it did not within
    // a minute.
    bool Wait();

private:
    int keyCode_;
    bool released_ = false;
};

// Shows a dialog modally and runs `input` once its loop runs and `ready`
// holds; a dialog still open five seconds after the input returned ends with
// -1, as does one that is not ready within a minute.
int ShowModalWith(
    wxDialog& dialog, const std::function<void()>& input,
    const std::function<bool()>& ready = [] { return true; });

} // namespace KdGuiTest
