#pragma once

#include "ipp/IppTypes.h"
#include "ipp/plans/FftwPlanCache.h"

#include <atomic>

namespace IPP::Detail {

// A plan of one fixed shape, looked up in the cache on first use and then
// read without a lock, so that a transform shared by the threads of a
// parallel loop costs no lock per call.
class CachedPlan {
public:
    explicit CachedPlan(const PlanKey& key) : key_(key) {}
    CachedPlan(const CachedPlan&) = delete;
    CachedPlan& operator=(const CachedPlan&) = delete;

    fftwf_plan Get() const {
        fftwf_plan plan = plan_.load(std::memory_order_acquire);
        if (plan == nullptr) {
            plan = FftwPlanCache::Instance().Get(key_);
            plan_.store(plan, std::memory_order_release);
        }
        return plan;
    }

private:
    PlanKey key_;
    mutable std::atomic<fftwf_plan> plan_{nullptr};
};

// FFTW's SIMD plans need the arrays they run on to share the alignment of
// the arrays they were made for.
inline bool IsSimdAligned(const void* data) {
    return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(data))) == 0;
}

// FFTW's complex type is two floats, as Ipp32fc is; FFTW's execute functions
// take non-const arrays even where they only read them.
inline fftwf_complex* AsFftw(const Ipp32fc* data) {
    return reinterpret_cast<fftwf_complex*>(const_cast<Ipp32fc*>(data));
}

} // namespace IPP::Detail
