#pragma once

#include <algorithm>
#include <atomic>
#include <exception>

namespace TPX {

// Runs body(i) for i in [0, count) as an OpenMP loop. Each thread takes the
// next iteration when it is done with its last one: on a busy machine a thread
// that lost its core for a while holds up only the iteration it is in, not a
// fixed share of the loop. What an iteration computes must therefore not
// depend on the thread that runs it. An exception cannot cross the end of a
// parallel region, so the first one thrown is kept and rethrown once every
// thread has left the loop. Iterations not yet started are skipped then: the
// output of a failed run is undefined anyway.
template <typename Body> void ParallelFor(int count, Body&& body) {
    std::exception_ptr failure;
    std::atomic<bool> failed = false;
#pragma omp parallel for schedule(dynamic)
    for (int i = 0; i < count; ++i) {
        if (failed.load(std::memory_order_relaxed))
            continue;
        try {
            body(i);
        } catch (...) {
#pragma omp critical(TPX_ParallelForFailure)
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Copies count values, the threads sharing the work as the stages share a
// volume: one thread alone moves only a part of what the memory can.
inline void ParallelCopy(const float* in, long long count, float* out) {
    constexpr long long kPart = 1 << 16;
    const long long parts = (count + kPart - 1) / kPart;
    ParallelFor(static_cast<int>(parts), [&](int part) {
        const long long first = kPart * part;
        std::copy_n(in + first, std::min(kPart, count - first), out + first);
    });
}

} // namespace TPX
