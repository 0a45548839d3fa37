#include "base/scan/SweepLabel.h"

#include <string>

namespace HDF {

std::string AxisLabel(int axis) { return axis == 0 ? "X" : axis == 1 ? "Y" : "#" + std::to_string(axis); }

std::string SweepLabel(int axis, std::size_t index) { return AxisLabel(axis) + std::to_string(index + 1); }

} // namespace HDF
