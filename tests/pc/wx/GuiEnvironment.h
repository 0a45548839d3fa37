#pragma once

#include <wx/dialog.h>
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

// Shows a dialog modally and runs `input` once its loop runs; a dialog still
// open five seconds after the input returned ends with -1.
int ShowModalWith(wxDialog& dialog, const std::function<void()>& input);

} // namespace KdGuiTest
