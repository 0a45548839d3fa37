#pragma once

#include <string>

namespace KdTest {

// Nesting depths that JSON readers meet in damaged or hostile files: one past
// the common limit, and ten thousand.
constexpr int DeepNestings[] = {1001, 10000};

// A JSON text of arrays nested levels deep, well-formed but for its depth.
inline std::string NestedArrays(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

} // namespace KdTest
