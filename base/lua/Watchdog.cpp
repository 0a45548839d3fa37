#include "base/lua/Watchdog.h"

namespace Lua {

Watchdog::Watchdog(std::chrono::nanoseconds delay, std::function<void()> alarm) {
    const auto due = std::chrono::steady_clock::now() + delay;
    thread_ = std::jthread([this, due, alarm = std::move(alarm)](std::stop_token stop) {
        std::unique_lock lock(lock_);
        // Only the stop request ends the wait early.
        wake_.wait_until(lock, stop, due, [] { return false; });
        lock.unlock();
        if (!stop.stop_requested())
            alarm();
    });
}

} // namespace Lua
