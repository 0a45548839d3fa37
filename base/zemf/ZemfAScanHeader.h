#pragma once

#include <cstdint>
#include <string>

namespace HDF {

// The head of a record as the reader holds it; the four byte fields are 255
// where the record has none.
struct ZemfAScanHeader {
    std::int16_t index = 0;
    std::uint8_t track = 255;
    std::uint8_t axis = 255;
    std::uint8_t direction = 255;
    std::uint8_t orientation = 255;

    std::string ToString() const;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::ZemfAScanHeader;
