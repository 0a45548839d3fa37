#pragma once

#include "ipp/CachedPlan.h"
#include "ipp/IppTypes.h"

#include <climits>

namespace IPP::Detail {

// A real two-dimensional transform of contiguous rows x columns points and
// its inverse, unscaled; plans per direction and alignment. An image of
// which only the first usedRows rows carry values (the rest being zero
// padding on the way in and not wanted on the way out) is transformed in
// two passes, the rows and then the columns, so that the padding rows cost
// nothing on the row pass.
class RealTransform {
public:
    RealTransform(int rows, int columns, int usedRows = INT_MAX);

    void Forward(const Ipp32f* src, Ipp32fc* dst) const;
    // Overwrites src; with fewer used rows than rows only they are written.
    void Inverse(Ipp32fc* src, Ipp32f* dst) const;

private:
    PlanKey KeyOf(PlanKind kind, bool aligned) const;
    PlanKey ColumnsKeyOf(int sign) const;
    bool Padded() const { return usedRows_ < rows_; }

    int rows_;
    int columns_;
    int usedRows_;
    CachedPlan forwardAligned_;
    CachedPlan forwardUnaligned_;
    CachedPlan inverseAligned_;
    CachedPlan inverseUnaligned_;
    // The two passes of a padded image, on aligned arrays.
    CachedPlan rowsForward_;
    CachedPlan columnsForward_;
    CachedPlan columnsInverse_;
    CachedPlan rowsInverse_;
};

} // namespace IPP::Detail
