#include "base/export/ExtentBox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

ExtentBox::ExtentBox(int x0, int x1, int y0, int y1, int z0, int z1) : values_{x0, x1, y0, y1, z0, z1} {
    for (int axis = 0; axis < 3; ++axis)
        if (values_[2 * axis] > values_[2 * axis + 1])
            std::swap(values_[2 * axis], values_[2 * axis + 1]);
}

namespace {
// Bounds with nothing in them run to +-1e299, far outside int: those saturate
// instead of overflowing, and NaN gives 0.
int Truncate(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}
} // namespace

ExtentBox::ExtentBox(const std::array<double, 6>& bounds)
    : ExtentBox(Truncate(bounds[0]), Truncate(bounds[1]), Truncate(bounds[2]), Truncate(bounds[3]),
                Truncate(bounds[4]), Truncate(bounds[5])) {}

ExtentBox ExtentBox::Intersect(const ExtentBox& limit) const {
    int v[6];
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        v[i] = std::min(limit[2 * axis + 1], std::max(limit[2 * axis], values_[i]));
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}
