#pragma once

#include <atomic>
#include <thread>

class wxTopLevelWindow;
class wxWindow;

// The few calls below wx that the busy message and the program's boxes need
// of the X server and of GTK. Each says why wx alone is not enough.
namespace wx {

// Waits until the X server has handled every request sent so far, so that
// the exposures they cause are in the program's queue. wx has no call that
// waits for the server: its yields handle only what has already arrived.
void SyncWithDisplay();

// The size a window keeps is its size with the window manager's frame, which
// wx learns only from the window manager. For a window that has never been
// shown, wx holds the first show back until it has the answer, and lays the
// window out meanwhile at a placeholder of 2 x 1 pixels: GTK finds no room
// for a menu bar there and says so on standard error, and the window loses
// the place given it. This asks the window manager beforehand, for a window
// of its own that it never shows (the answer is the frame of any normal
// window), and hands the frame to the top-level window, which then is shown
// at once, at its place, in the size it is given with the frame. Without a
// window manager that answers within a second, the window stays as it was.
void TellFrameExtents(wxTopLevelWindow& topLevel);

// What the X server shows of a window that it maps or uncovers (a closed
// dialog or message, a resize), before the program has painted it, is the
// window's native background. GTK gives a top-level window none, so that
// the screen kept what was there before (black at the first showing, a
// closed message's picture); this gives the window's background colour to
// its native window, now or once it is realised. wx paints backgrounds
// itself and never sets the native one.
void FillUncoveredWithBackground(wxWindow& topLevel);

// GTK sizes a message box to its text alone, so that the window manager cuts
// the title of a box with a short text ("Talv... 700"). From this call on,
// every message box of the program opens at least as wide as its title needs.
// On GTK wx shows GTK's own box, whose size it neither sets nor lets set.
void WidenMessageBoxesToTheirTitles();

// Whether an event of the GDK type (GdkEventType) is the user's input: a key,
// a click, a wheel turn, a pointer move or a touch.
bool IsUserInput(int gdkEventType);

// Throws away the user's input that reached the program and is not handled
// yet; every other pending event stays queued in its order. For long work on
// the GUI thread: what the user did while it ran was meant for a window that
// could not answer, not for the one after it. wx's yields can hold input
// back, but never throw it away.
void DropPendingInput();

// Keeps a press of the Esc key from the moment it is made. The work asks
// whether to stop only every 100 ms or so, and a short press could fall
// between two of its turns; a thread of its own looks at the key state every
// few milliseconds instead. It reads the key state only, so no input is
// taken from the windows. Without an X display it sees nothing. wx reads the
// keys on the GUI thread's connection only, which the work keeps busy; the
// thread needs an X connection of its own.
class EscapeWatch {
public:
    EscapeWatch();
    ~EscapeWatch();
    EscapeWatch(const EscapeWatch&) = delete;
    EscapeWatch& operator=(const EscapeWatch&) = delete;

    // Whether Esc went down since the watch started.
    bool Pressed() const { return pressed_.load(); }
    // After a press, waits (a second at most) for the key to come up, so
    // that its release can be dropped with the other input before a box
    // that it must not answer.
    void AwaitRelease() const;

private:
    void Run();

    std::atomic<bool> pressed_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace wx
