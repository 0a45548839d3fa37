#include "base/zemf/ZemfAScanHeader.h"

namespace HDF {

std::string ZemfAScanHeader::ToString() const {
    return "{ pos : " + std::to_string(index) + ", SPUR : " + std::to_string(track) +
           ", XORY : " + std::to_string(axis) + ", DIR : " + std::to_string(direction) +
           ", ORIENT : " + std::to_string(orientation) + " }";
}

} // namespace HDF
