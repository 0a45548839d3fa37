#pragma once

// Helpers for the GUI tests, whose wx application GuiEnvironment.cpp starts
// once per test program: they let the event loop run until something has
// happened and run outside programs (xdotool, ImageMagick) on the test's
// display.

#include "common/Log.h"
#include "common/LogWriter.h"
#include "tests/support/Capture.h"
#include "tests/support/Paths.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Lets the event loop run until done() holds or the time is up; the result
// of done() at the end.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Lets the event loop run for a while, for events that may or may not come.
inline void PumpFor(double seconds) {
    PumpUntil([] { return false; }, seconds);
}

// The standard output of a command; empty when it failed.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int result = pclose(pipe);
    if (status)
        *status = result;
    return output;
}

using RecordingLogWriter = KdTest::RecordingWriter;

// A top-level frame without decorations (Xvfb has no window manager)
// at a known place, away from the top-left corner where VTK's own windows
// open, holding whatever the test puts in it; the log goes to the
// test for its duration.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::RegisterLevels();
        previousWriter_ = Log::SetWriter(writer, false);
        frame = new wxFrame(nullptr, wxID_ANY, Title(), wxPoint(1200, 600), wxSize(400, 300));
        // The frame stretches its only child; the windows under test sit in it.
        host = new wxPanel(frame);
    }
    void TearDown() override {
        frame->Destroy();
        PumpFor(0.05);
        if (previousWriter_)
            Log::SetWriter(previousWriter_, false);
        else
            Log::ResetWriter();
    }

    // Shows the frame and waits until the window is on screen.
    void ShowAndWait(wxWindow* window) {
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(PumpUntil([&] { return window->IsShownOnScreen(); }));
        PumpFor(0.2);
    }

    // The frame's X window id, found through its unique title.
    std::string FrameWindowId() const {
        std::string id = RunCommand("xdotool search --name '^" + Title() + "$' | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
            id.pop_back();
        return id;
    }

    // What the X server shows of a window, cut to its rectangle in the frame.
    wxImage ScreenPixels(wxWindow* window) const {
        const wxPoint at = window->GetScreenPosition() - frame->GetScreenPosition();
        const wxSize size = window->GetClientSize();
        const std::string path = KdTest::BuildPath("tests/pc/wx/") + Title() + ".png";
        const std::string command = "import -window " + FrameWindowId() + " -crop " + std::to_string(size.x) +
                                    "x" + std::to_string(size.y) + "+" + std::to_string(at.x) + "+" +
                                    std::to_string(at.y) + " +repage " + path;
        int status = -1;
        RunCommand(command, &status);
        return status == 0 ? wxImage(path, wxBITMAP_TYPE_PNG) : wxImage();
    }

    static std::string Title() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "." + info->name();
    }

    std::shared_ptr<RecordingLogWriter> writer = std::make_shared<RecordingLogWriter>();
    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;

private:
    std::shared_ptr<Log::Writer> previousWriter_;
};
