/*
 * Names snapshots by local time at one-second resolution, polling the caller's clock and wait step
 * until the name is new.
 */
#include "base/model/SnapshotClock.h"

#include <array>

std::string SnapshotNameAt(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
    return text.data();
}

std::string NextSnapshotName(const std::string& last, const std::function<std::time_t()>& now,
                             const std::function<void()>& waitStep) {
    std::string name = SnapshotNameAt(now());
    // Only equality waits, so a clock set back gives its earlier time at once.
    while (name == last) {
        waitStep();
        name = SnapshotNameAt(now());
    }
    return name;
}
