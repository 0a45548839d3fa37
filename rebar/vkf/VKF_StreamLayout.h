#pragma once

#include "rebar/vkf/VKF_Types.h"

#include <cstdint>

// The byte layout of a VKF stream that the visitor's reading and writing
// halves share.
namespace VKF::StreamLayout {

inline constexpr char kMagic[8] = {'T', 'A', 'L', 'V', 'O', 'R', 'Z', '5'};
inline constexpr std::uint32_t kHeaderSize = 16;
inline constexpr std::uint32_t kFirstDirectoryField = 12; // header offset of the first directory's offset
inline constexpr std::uint32_t kEntrySize = 12;

inline constexpr bool IsText(std::uint16_t type) { return type == VT_ASCII || type == VT_UTF8; }
inline constexpr bool IsByteType(std::uint16_t type) { return type >= VT_BYTE && type <= VT_UTF8; }
inline constexpr bool IsScalarType(std::uint16_t type) { return type >= VT_SHORT && type <= VT_SLONG; }

} // namespace VKF::StreamLayout
