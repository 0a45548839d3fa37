#pragma once

#include <cstddef>
#include <string>

namespace HDF {

// "X" for axis 0, "Y" for axis 1, "#" and the axis number for any other axis.
std::string AxisLabel(int axis);

// "X1", "Y12", "#53": the axis label and the 1-based sweep number.
std::string SweepLabel(int axis, std::size_t index);

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::AxisLabel;
using HDF::SweepLabel;
