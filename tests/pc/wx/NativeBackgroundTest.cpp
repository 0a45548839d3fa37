// What the X server shows of a top-level window that it uncovers, before the
// program has painted it: the window's own background colour, whether the
// window was realised before or after it was asked for.

#include "pc/wx/WindowSystem.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace {

using KdGuiTest::Pump;

const wxColour kBackground(10, 120, 200);

// Covers a corner of the window with black, as another window's picture
// would leave it, has the server fill it as it does an uncovered area and
// reads a pixel of it back.
wxColour FillAfterUncovering(wxWindow& frame) {
    auto* display = static_cast<Display*>(wxGetDisplay());
    const Window window = GDK_WINDOW_XID(gdk_window_get_toplevel(frame.GTKGetDrawingWindow()));
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    XFillRectangle(display, window, gc, 0, 0, 40, 40);
    XFreeGC(display, gc);
    XClearArea(display, window, 0, 0, 40, 40, False);
    XImage* image = XGetImage(display, window, 20, 20, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // The screen of the tests is 24-bit true colour.
    return wxColour((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}

TEST(NativeBackground, AnUncoveredAreaShowsTheWindowsColour) {
    const struct {
        const char* name;
        bool shownFirst;
    } cases[] = {{"asked for a shown window", true}, {"asked for before the window is first shown", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "background", wxPoint(0, 0), wxSize(300, 200));
        frame->SetBackgroundColour(kBackground);
        if (c.shownFirst) {
            frame->Show();
            Pump();
        }
        wx::FillUncoveredWithBackground(*frame);
        frame->Show();
        frame->Raise();
        Pump();
        EXPECT_EQ(FillAfterUncovering(*frame), kBackground);
        frame->Destroy();
        Pump(50);
    }
}

TEST(NativeBackground, WithoutItTheServerLeavesWhatWasThere) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "background", wxPoint(0, 0), wxSize(300, 200));
    frame->SetBackgroundColour(kBackground);
    frame->Show();
    frame->Raise();
    Pump();
    EXPECT_EQ(FillAfterUncovering(*frame), *wxBLACK);
    frame->Destroy();
    Pump(50);
}

} // namespace
