#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Lua {

// Calls an alarm once, on a thread of its own, when a time has passed, unless
// the watchdog is gone before; going waits for an alarm under way.
class Watchdog {
public:
    Watchdog(std::chrono::nanoseconds delay, std::function<void()> alarm);
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable_any wake_;
    // Last, so that it ends before what it uses goes.
    std::jthread thread_;
};

} // namespace Lua
