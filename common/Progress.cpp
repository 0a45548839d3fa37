#include "common/Progress.h"

#include <algorithm>
#include <utility>

namespace Progress {

namespace {
thread_local Scope* innermost = nullptr;
} // namespace

Scope::Scope(Reporter& reporter) : reporter_(reporter), outer_(innermost) { innermost = this; }

Scope::~Scope() {
    Scope** link = &innermost;
    while (*link && *link != this)
        link = &(*link)->outer_;
    if (*link)
        *link = outer_;
}

void Report(const std::string& step, double fraction) {
    if (!innermost)
        return;
    innermost->step_ = step;
    innermost->reporter_.Step(step, fraction);
}

void Report(double fraction) {
    if (innermost)
        innermost->reporter_.Step(innermost->step_, fraction);
}

bool WorkRunning() { return innermost != nullptr; }

bool Cancelled() { return innermost && innermost->reporter_.Cancelled(); }

void Parts::Done() {
    done_ = std::min(done_ + 1, count_);
    if (count_ > 0)
        Report(static_cast<double>(done_) / static_cast<double>(count_));
}

} // namespace Progress
