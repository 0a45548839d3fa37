#pragma once

#include <cstdint>

namespace MIREL {

// The 16 levels of the full displays as greys 15, 31, ... 255. A level above
// 15 in a damaged document is drawn as 15.
inline std::uint8_t LevelToGrey(std::uint8_t level) {
    return static_cast<std::uint8_t>((level > 15 ? 15 : level) * 16 + 15);
}

} // namespace MIREL
