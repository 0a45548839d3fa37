#pragma once

#include <cstddef>
#include <vector>

namespace TPX {

// A thread's scratch values for one use, kept for the thread's later calls
// and runs: an array the size of a B-scan allocated afresh for every B-scan
// is mapped and zeroed by the kernel each time, which costs more than the
// work done on it. Each use names its own tag type, so that two uses inside
// one call never share their values. The values are what the thread's last
// use left; at least count of them.
template <typename Tag, typename T = float> T* ThreadScratch(std::size_t count) {
    thread_local std::vector<T> values;
    if (values.size() < count)
        values.resize(count);
    return values.data();
}

} // namespace TPX
