#pragma once

#include "rebar/vkf/AVKF_Visitor.h"

#include <cstdint>
#include <optional>

namespace VKF {

// The one element the value of a single-valued tag holds, taken by the given
// getter; none, with an error counted, where the stored value has another
// count or type.
template <typename T>
std::optional<T> GetSingleValue(AVKF_Visitor& visitor, void (AVKF_Visitor::*get)(const T*&, std::uint32_t&)) {
    const T* data = nullptr;
    std::uint32_t count = 0;
    (visitor.*get)(data, count);
    if (data && count == 1) {
        return data[0];
    }
    visitor.AddError();
    return std::nullopt;
}

} // namespace VKF
