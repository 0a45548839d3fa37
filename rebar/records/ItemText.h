#pragma once

#include "rebar/vkf/VKF_Types.h"

#include <cstring>
#include <string>

namespace VKF {

// The text of a container item: up to its first NUL, or its whole length
// when it holds none, so a text never reaches past its item.
inline std::string ItemText(const VKF_Item& item) {
    if (item.length == 0 || !item.data) {
        return std::string();
    }
    const void* nul = std::memchr(item.data, 0, item.length);
    const std::size_t length = nul ? static_cast<const std::uint8_t*>(nul) - item.data : item.length;
    return std::string(reinterpret_cast<const char*>(item.data), length);
}

} // namespace VKF
