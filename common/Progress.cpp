#include "common/Progress.h"

namespace Progress {

namespace {
thread_local Reporter* current = nullptr;
} // namespace

Scope::Scope(Reporter& reporter) : previous_(current) { current = &reporter; }

Scope::~Scope() { current = previous_; }

void Report(const std::string& step, double fraction) {
    if (current)
        current->Step(step, fraction);
}

} // namespace Progress
