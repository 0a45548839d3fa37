#pragma once

#include <cstddef>
#include <string>

namespace Progress {

// Where long work on a thread tells how far it got and hears whether it is
// to stop. A window implements it: it shows the step and may repaint from
// Step and Cancelled, but it never hands control to user input there, so no
// command can re-enter the work that reports.
class Reporter {
public:
    virtual ~Reporter() = default;
    // The step names what runs now ("Migration…"); the fraction, 0 to 1, is
    // how far that step got.
    virtual void Step(const std::string& step, double fraction) = 0;
    // Whether the user asked the work to stop. Work that can end early asks
    // it where it reports and then ends as soon as it is whole again; the
    // work of a reporter that cannot be stopped is never told to.
    virtual bool Cancelled() { return false; }
};

// Makes a reporter the one of the calling thread while it lives; the one it
// replaced comes back afterwards. Work on other threads reports to nobody,
// since a window paints on its own thread only.
class Scope {
public:
    explicit Scope(Reporter& reporter);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    friend void Report(const std::string& step, double fraction);
    friend void Report(double fraction);
    friend bool Cancelled();
    Reporter& reporter_;
    // The step the reporter was told last.
    std::string step_;
    // The scope this one was opened in. Scopes can end out of order (a busy
    // message held by an object that outlives a message opened after it), so
    // each one unlinks itself wherever it stands.
    Scope* outer_;
};

// Hands a step to the calling thread's reporter; nothing happens without one.
void Report(const std::string& step, double fraction);

// Tells how far the step reported last on this thread got, for work that
// does not know what its caller calls it (a file reader under "Reading
// scan…").
void Report(double fraction);

// Whether long work on the calling thread reports to a reporter now. A
// window runs such work on the GUI thread, and what the window system asks
// of it between the work's paints (a close) must wait for the work's end.
bool WorkRunning();

// Whether the calling thread's reporter asks its work to stop; false
// without one.
bool Cancelled();

// Work made of parts of about the same cost: each finished part reports the
// share done so far under the step reported last.
class Parts {
public:
    explicit Parts(std::size_t count) : count_(count) {}
    void Done();

private:
    std::size_t count_;
    std::size_t done_ = 0;
};

} // namespace Progress
