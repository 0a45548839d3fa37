#pragma once

#include <cstddef>
#include <cstring>
#include <span>

namespace HDF {

// A value stored in a raw scanner file's own layout at any alignment. The
// caller has already checked that the value's bytes lie within bytes.
template <typename T> T LoadAt(std::span<const std::byte> bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace HDF
