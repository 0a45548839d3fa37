#pragma once

#include "base/zemf/ZemfInput.h"

#include <cstdint>
#include <string_view>

namespace HDF {

// The 12 bytes that open a raw scanner file: "ZEMF", two unused bytes, the
// characters "1" and "0" and a length field that must exceed 24.
struct ZemfFileHeader {
    std::uint64_t end = 0; // position after the header

    // A wrong magic, format mark or length throws InvalidScannerFileException
    // "File is not a ZEMF".
    static ZemfFileHeader Read(ZemfInput& input);
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::ZemfFileHeader;
