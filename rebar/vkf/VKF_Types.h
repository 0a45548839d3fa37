#pragma once

#include <cstdint>

// The value types and fixed records of the VKF tagged file format.
namespace VKF {

enum VKF_ValueType : std::uint16_t {
    VT_NOTYPE = 0,
    VT_BYTE = 1,
    VT_SBYTE = 2,
    VT_UNDEFINED = 3,
    VT_ASCII = 4,
    VT_UTF8 = 5,
    VT_SHORT = 6,
    VT_SSHORT = 7,
    VT_LONG = 8,
    VT_SLONG = 9,
    VT_FRACTION = 10,
    VT_RATIONAL = 11,
    VT_SRATIONAL = 12,
    VT_FLOAT = 13,
    VT_DOUBLE = 14,
    VT_DATACHUNKS = 15,
    VT_VARCONTAINER = 16,
};
constexpr std::uint16_t kLastValueType = VT_VARCONTAINER;

struct VKF_Fraction {
    std::uint16_t numerator;
    std::uint16_t denominator;
};

struct VKF_Rational {
    std::uint32_t numerator;
    std::uint32_t denominator;
};

struct VKF_SRational {
    std::int32_t numerator;
    std::int32_t denominator;
};

// One 24-byte chunk descriptor of a sub-file (tag 255) or raw-data (tag 287)
// entry. A raw-data descriptor carries a whole entry for the record's value:
// tag, valueType, count and offset.
struct VKF_ChunkDescriptor {
    std::uint32_t offset;    // +0, relative to the enclosing stream's base
    std::uint32_t length;    // +4, bytes written; 0 when nothing was
    std::uint32_t index;     // +8, sub-file slot or list position
    std::uint32_t type;      // +12, scan type, or kind << 16 | sub-index
    std::uint32_t count;     // +16, element count of a record's value
    std::uint16_t tag;       // +20
    std::uint16_t valueType; // +22
};
static_assert(sizeof(VKF_ChunkDescriptor) == 24);

// A 12-byte directory entry in host order. The value field holds the offset of
// an out-of-line value, or the value's own bytes (as stored) when inline.
struct VKF_Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
};
static_assert(sizeof(VKF_Entry) == 12);

// One item of a container section, handed between visitor and record.
struct VKF_Item {
    std::uint32_t length = 0;
    const std::uint8_t* data = nullptr;
    std::uint8_t flag = 0; // when writing: append a NUL
};

} // namespace VKF
