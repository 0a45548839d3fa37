#pragma once

#include "ipp/CachedPlan.h"
#include "ipp/IppTypes.h"

namespace IPP::Detail {

// A real two-dimensional transform of contiguous rows x columns points and
// its inverse, unscaled; plans per direction and alignment.
class RealTransform {
public:
    RealTransform(int rows, int columns);

    void Forward(const Ipp32f* src, Ipp32fc* dst) const;
    // Overwrites src.
    void Inverse(Ipp32fc* src, Ipp32f* dst) const;

private:
    PlanKey KeyOf(PlanKind kind, bool aligned) const;

    int rows_;
    int columns_;
    CachedPlan forwardAligned_;
    CachedPlan forwardUnaligned_;
    CachedPlan inverseAligned_;
    CachedPlan inverseUnaligned_;
};

} // namespace IPP::Detail
