#pragma once

#include "common/Progress.h"
#include "pc/wx/HeldInput.h"
#include "pc/wx/RenderWindowInteractor.h"
#include "pc/wx/WindowSystem.h"

#include <wx/string.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class wxBusyInfo;
class wxWindow;

// A message over a window while the GUI thread does long work: painted with
// its text before the work starts and then following the steps the work
// reports. Between steps only paint and size events run, at most every
// 100 ms and never user input, so no command can re-enter the model.
class BusyMessage : public Progress::Reporter {
public:
    // Whether the render views may draw while the message is up. Work that
    // changes the model holds them: a view drawn then would run the chain
    // that is running, or show a scene half built.
    enum class Renders { held, allowed };

    // What becomes of the user's input meanwhile; kept by default.
    using Input = HeldInput::Rule;

    // With a delay the message appears only at the first paint after it, so
    // that short work shows no window at all. Without a text of its own the
    // message appears only once the work reports a step, the delay counted
    // from then.
    BusyMessage(const wxString& text, wxWindow* parent, Renders renders = Renders::held,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0), Input input = Input::kept);
    ~BusyMessage() override;
    BusyMessage(const BusyMessage&) = delete;
    BusyMessage& operator=(const BusyMessage&) = delete;

    void Step(const std::string& step, double fraction) override;
    // Work whose input is dropped is painted as Paint does and hears whether
    // Esc stopped it; other work is never stopped.
    bool Cancelled() override;
    // Whether Esc stopped the work.
    bool Stopped() const { return stopped_; }
    // Lets paint and size events run if 100 ms passed since the last time.
    void Paint();

    // The delay of work that is often short (a re-run, an export): work
    // shorter than this shows no message. KD_BUSY_MESSAGE_DELAY_MS, read
    // once, sets another (whole milliseconds), so that a test of the program
    // sees the message however fast the machine is.
    static std::chrono::milliseconds ShortWork();

    // The text shown now, its lines shortened to fit the screen; empty while
    // no message is shown.
    wxString GetShownText() const;

    // Lets the X server and the window manager carry out what the program
    // asked of them (a dialog closed, a window shown, moved or resized) and
    // paints what that exposed; with a window, waits (three seconds at most)
    // until it has drawn itself on the screen. Only paint and size events run.
    static void PaintSettled(wxWindow* awaited = nullptr);

private:
    void Show(const wxString& text);
    void GrowFor(const wxString& text);
    void PaintNow();

    wxWindow* parent_;
    wxString text_;
    // The message's text with the step reported last.
    wxString current_;
    std::chrono::milliseconds delay_;
    HeldInput held_;
    std::chrono::steady_clock::time_point showAt_;
    std::chrono::steady_clock::time_point painted_;
    std::unique_ptr<wxBusyInfo> info_;
    // The message's window, while info_ shows it.
    wxWindow* frame_ = nullptr;
    wxString shown_;
    std::string step_;
    std::optional<RenderWindowInteractor::Hold> hold_;
    std::optional<wx::EscapeWatch> escape_;
    bool stopped_ = false;
    wxBusyCursor cursor_;
    Progress::Scope scope_;
};
