#include "common/Progress.h"

#include <algorithm>
#include <utility>

namespace Progress {

namespace {
thread_local Reporter* current = nullptr;
// The step the current reporter was told last.
thread_local std::string currentStep;
} // namespace

Scope::Scope(Reporter& reporter) : previous_(current), previousStep_(std::move(currentStep)) {
    current = &reporter;
    currentStep.clear();
}

Scope::~Scope() {
    current = previous_;
    currentStep = std::move(previousStep_);
}

void Report(const std::string& step, double fraction) {
    if (!current)
        return;
    currentStep = step;
    current->Step(step, fraction);
}

void Report(double fraction) {
    if (current)
        current->Step(currentStep, fraction);
}

bool WorkRunning() { return current != nullptr; }

bool Cancelled() { return current && current->Cancelled(); }

void Parts::Done() {
    done_ = std::min(done_ + 1, count_);
    if (count_ > 0)
        Report(static_cast<double>(done_) / static_cast<double>(count_));
}

} // namespace Progress
