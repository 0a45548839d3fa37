#pragma once

#include <atomic>
#include <thread>

// Keeps a press of the Esc key from the moment it is made. The script's hook
// looks at the keyboard only every 100 ms, so a short press could fall
// between two of its turns; a thread of its own, on an X connection of its
// own, looks at the key state every few milliseconds instead. It reads the
// key state only, so no input is taken from the windows. Without an X
// display it sees nothing.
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
