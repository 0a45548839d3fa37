#include "pc/wx/BusyMessage.h"

#include <wx/busyinfo.h>
#include <wx/control.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Between two turns of the paint events while work runs.
constexpr std::chrono::milliseconds kPaintPause(100);
// The screen is taken as settled after this long: the window manager answers
// a closed dialog by moving the focus, and the toolkit paints at its frame
// rate, both a little after the X server has done its part.
constexpr std::chrono::milliseconds kSettleTime(60);
// The longest wait for a window manager to put a new window on the screen;
// on a busy machine it may wait for the processor for more than a second.
constexpr std::chrono::milliseconds kShowLimit(3000);
// Room kept between a message and each side of the screen (pixels).
constexpr int kScreenMargin = 40;
constexpr int kLabelRounding = 2;

void YieldPaints() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

// Counts the paints a window and its children get while it lives.
class PaintWatch {
public:
    explicit PaintWatch(wxWindow* window) {
        if (window)
            Watch(window);
    }
    ~PaintWatch() {
        for (wxWindow* window : watched_)
            window->Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
    }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    bool Painted() const { return watched_.empty() || painted_; }

private:
    void Watch(wxWindow* window) {
        window->Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
        watched_.push_back(window);
        for (wxWindow* child : window->GetChildren())
            Watch(child);
    }
    void OnPaint(wxPaintEvent& event) {
        painted_ = true;
        event.Skip();
    }

    std::vector<wxWindow*> watched_;
    bool painted_ = false;
};

// The part of the screen under the window that windows may take.
wxRect ScreenArea(const wxWindow* window) {
    const int found = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(found == wxNOT_FOUND ? 0u : static_cast<unsigned>(found)).GetClientArea();
}

// The widest line the screen under the window leaves room for.
int WidestLine(const wxWindow* window) {
    // The toolkit's message puts a double border on either side of its text.
    return ScreenArea(window).width - 2 * kScreenMargin - 4 * wxSizerFlags::GetDefaultBorder();
}

// Each line of the text as it fits the width in the font of the toolkit's
// message: a longer one loses its middle, where a long file name's stem
// lies, so that what the line is about and a share at its end stay in view.
wxString FitLines(const wxString& text, int width) {
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxArrayString lines = wxSplit(text, '\n', '\0');
    for (wxString& line : lines)
        line = wxControl::Ellipsize(line, dc, wxELLIPSIZE_MIDDLE, width, wxELLIPSIZE_FLAGS_EXPAND_TABS);
    return wxJoin(lines, '\n', '\0');
}

} // namespace

BusyMessage::BusyMessage(const wxString& text, wxWindow* parent, Renders renders,
                         std::chrono::milliseconds delay, Input input)
    : parent_(parent), text_(text), current_(text), delay_(delay), held_(input),
      showAt_(text.empty() ? std::chrono::steady_clock::time_point::max()
                           : std::chrono::steady_clock::now() + delay),
      scope_(*this) {
    if (renders == Renders::held)
        hold_.emplace();
    if (text_.empty())
        return;
    // Whatever the closed dialog or menu covered is drawn again before the
    // work starts.
    if (delay.count() == 0)
        Show(text_);
    else
        PaintSettled();
}

BusyMessage::~BusyMessage() {
    // A release that came after the work's last question is thrown away too.
    if (stopped_)
        escape_->AwaitRelease();
    hold_.reset();
    if (info_) {
        // What the message covered is drawn again before whatever work
        // follows it.
        info_.reset();
        PaintSettled();
    }
    if (held_.DroppedAtEnd())
        wx::DropPendingInput();
}

bool BusyMessage::Cancelled() {
    if (!held_.Ask())
        return false;
    if (!escape_)
        escape_.emplace();
    wx::DropPendingInput();
    Paint();
    stopped_ = escape_->Pressed();
    return stopped_;
}

std::chrono::milliseconds BusyMessage::ShortWork() {
    static const std::chrono::milliseconds delay = [] {
        unsigned ms = 500;
        // A text that is no number leaves the default.
        if (const char* text = std::getenv("KD_BUSY_MESSAGE_DELAY_MS"))
            std::from_chars(text, text + std::strlen(text), ms);
        return std::chrono::milliseconds(ms);
    }();
    return delay;
}

wxString BusyMessage::GetShownText() const { return shown_; }

void BusyMessage::Show(const wxString& text) {
    const wxString fitted = FitLines(text, WidestLine(parent_));
    if (!info_) {
        info_ = std::make_unique<wxBusyInfo>(wxBusyInfoFlags().Parent(parent_).Label(fitted));
        shown_ = fitted;
        // The message's window is the top-level window created last; it is
        // on the screen, with its text, before the work goes on.
        frame_ = wxTopLevelWindows.GetLast()->GetData();
        // What a wider text adds to the box is filled with its colour before
        // the box paints it.
        wx::FillUncoveredWithBackground(*frame_);
        PaintSettled(frame_);
        painted_ = std::chrono::steady_clock::now();
        return;
    }
    if (fitted == shown_)
        return;
    // The box grows before the text changes, so that no picture shows the
    // new text wider than the box.
    GrowFor(fitted);
    info_->UpdateLabel(fitted);
    shown_ = fitted;
    frame_->Layout();
    // The text is centred anew in the panel that the toolkit's message holds.
    for (wxWindow* panel : frame_->GetChildren())
        panel->Layout();
}

// The toolkit sizes its message to the first text only. A longer one widens
// it; it never shrinks while up, so that a share that changes its number of
// digits does not make it jump.
void BusyMessage::GrowFor(const wxString& text) {
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetMultiLineTextExtent(text, &width, &height);
    // The toolkit's message puts a double border around its text; its label
    // rounds its size up by up to a pixel or two more than the measure.
    const int borders = 4 * wxSizerFlags::GetDefaultBorder() + kLabelRounding;
    wxSize needed(width + borders, height + borders);
    const wxSize client = frame_->GetClientSize();
    if (needed.x <= client.x && needed.y <= client.y)
        return;
    needed.IncTo(client);
    // Centred over its window as the toolkit places it, within the screen,
    // moved and sized in one step: the window manager carries out each
    // request on its own, and a box moved before it grew would show the
    // old text outside it.
    const wxSize size = frame_->ClientToWindowSize(needed);
    const wxRect area = ScreenArea(frame_);
    const wxRect over = parent_ ? parent_->GetScreenRect() : area;
    wxPoint place(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    place.x = std::clamp(place.x, area.x, std::max(area.x, area.GetRight() + 1 - size.x));
    place.y = std::clamp(place.y, area.y, std::max(area.y, area.GetBottom() + 1 - size.y));
    frame_->SetSize(wxRect(place, size));
    // The window manager gives the box its place a little later; the text
    // waits for it.
    PaintSettled(frame_);
}

void BusyMessage::PaintSettled(wxWindow* awaited) {
    const PaintWatch watch(awaited);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        wx::SyncWithDisplay();
        YieldPaints();
        const auto waited = std::chrono::steady_clock::now() - start;
        if ((waited >= kSettleTime && watch.Painted()) || waited >= kShowLimit)
            return;
        wxMilliSleep(5);
    }
}

void BusyMessage::Step(const std::string& step, double fraction) {
    const auto now = std::chrono::steady_clock::now();
    // A new step is shown at once, so that a short one is seen as well.
    if (now - painted_ < kPaintPause && step == step_)
        return;
    step_ = step;
    current_ = text_;
    if (!step.empty()) {
        if (!current_.empty())
            current_ << "\n";
        current_ << wxGetTranslation(wxString::FromUTF8(step));
        if (fraction > 0.0)
            current_ << wxString::Format(" %d %%", static_cast<int>(fraction * 100.0 + 0.5));
    }
    if (showAt_ == std::chrono::steady_clock::time_point::max() && !current_.empty())
        showAt_ = now + delay_;
    if (info_ || now >= showAt_)
        Show(current_);
    PaintNow();
}

void BusyMessage::Paint() {
    const auto now = std::chrono::steady_clock::now();
    if (now - painted_ < kPaintPause)
        return;
    if (!info_ && now >= showAt_)
        Show(current_);
    PaintNow();
}

void BusyMessage::PaintNow() {
    YieldPaints();
    painted_ = std::chrono::steady_clock::now();
}
