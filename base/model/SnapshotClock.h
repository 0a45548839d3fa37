#pragma once

#include <ctime>
#include <functional>
#include <string>

// A snapshot's name: the local date and time, "YYYY-MM-DD HH:MM:SS".
std::string SnapshotNameAt(std::time_t time);

// The name for a new snapshot. Only when last already took the current
// second does it wait, in steps, for the next one, so that a quick series of
// snapshots keeps distinct names without holding up every call.
std::string NextSnapshotName(const std::string& last, const std::function<std::time_t()>& now,
                             const std::function<void()>& waitStep);
