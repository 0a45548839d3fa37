#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace HDF {

// CS32: the bytes summed as unsigned 8-bit numbers into an unsigned 32-bit
// number that wraps. Continues from sum, so a long run can be summed in blocks.
std::uint32_t Cs32(std::span<const std::byte> bytes, std::uint32_t sum = 0);

// The stored and the calculated CS32 checksum of one form. A stored 0 means the
// form carries none: nothing is summed and the calculated value stays 0.
struct ZemfChecksums {
    std::uint32_t inFile = 0;
    std::uint32_t calculated = 0;
    bool summed = false; // false also when the covered bytes were not read

    // InconsistentDataException "Invalid checksum in scanner file" when the
    // bytes were summed and the values differ.
    void Verify() const;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::Cs32;
using HDF::ZemfChecksums;
