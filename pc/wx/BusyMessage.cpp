#include "pc/wx/BusyMessage.h"

#include <wx/busyinfo.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/window.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// Between two turns of the paint events while work runs.
constexpr std::chrono::milliseconds kPaintPause(100);

int heldRenders = 0;

} // namespace

BusyMessage::BusyMessage(const wxString& text, wxWindow* parent, Renders renders,
                         std::chrono::milliseconds delay)
    : parent_(parent), text_(text), renders_(renders), showAt_(std::chrono::steady_clock::now() + delay),
      scope_(*this) {
    if (renders_ == Renders::held)
        ++heldRenders;
    if (delay.count() == 0)
        Show(text_);
    // Whatever the closed dialog or menu covered is drawn again before the
    // work starts.
    PaintNow();
}

BusyMessage::~BusyMessage() {
    if (renders_ == Renders::held)
        --heldRenders;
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

bool BusyMessage::RendersHeld() { return heldRenders > 0; }

wxString BusyMessage::GetShownText() const { return shown_; }

void BusyMessage::Show(const wxString& text) {
    if (!info_) {
        info_ = std::make_unique<wxBusyInfo>(wxBusyInfoFlags().Parent(parent_).Label(text));
    } else if (text != shown_) {
        info_->UpdateLabel(text);
    }
    shown_ = text;
}

void BusyMessage::Step(const std::string& step, double fraction) {
    const auto now = std::chrono::steady_clock::now();
    // A new step is shown at once, so that a short one is seen as well.
    if (now - painted_ < kPaintPause && step == step_)
        return;
    step_ = step;
    wxString text = text_;
    if (!step.empty()) {
        text << "\n" << wxGetTranslation(wxString::FromUTF8(step));
        if (fraction > 0.0)
            text << wxString::Format(" %d %%", static_cast<int>(fraction * 100.0 + 0.5));
    }
    if (info_ || now >= showAt_)
        Show(text);
    PaintNow();
}

void BusyMessage::Paint() {
    if (std::chrono::steady_clock::now() - painted_ < kPaintPause)
        return;
    if (!info_ && std::chrono::steady_clock::now() >= showAt_)
        Show(text_);
    PaintNow();
}

void BusyMessage::PaintNow() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
    painted_ = std::chrono::steady_clock::now();
}
