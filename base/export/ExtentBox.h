#pragma once

#include <array>

// Six ints (x0, x1, y0, y1, z0, z1) in VTK extent order, each pair minimum
// first.
class ExtentBox {
public:
    ExtentBox(int x0, int x1, int y0, int y1, int z0, int z1);
    // Each value truncated toward zero.
    explicit ExtentBox(const std::array<double, 6>& bounds);

    // Each bound clamped into the limit's range on its axis.
    ExtentBox Intersect(const ExtentBox& limit) const;

    const int* Data() const { return values_.data(); }
    int operator[](int i) const { return values_[i]; }

private:
    std::array<int, 6> values_;
};
