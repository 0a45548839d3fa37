#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Conversions of computed values into the integer fields of the processing
// documents. Every one is limited to the target's range first: a float
// beyond the range of the target type is undefined behaviour when
// converted, and a file may hold values that lead there.
namespace MIREL::Processing {

// Truncated toward zero into lo..hi; NaN gives lo.
inline long long TruncateInto(double value, long long lo, long long hi) {
    if (!(value > static_cast<double>(lo))) {
        return lo;
    }
    if (value >= static_cast<double>(hi)) {
        return hi;
    }
    return static_cast<long long>(value);
}

inline std::uint16_t ToU16(double value) {
    return static_cast<std::uint16_t>(TruncateInto(value, 0, std::numeric_limits<std::uint16_t>::max()));
}

inline std::int16_t ToI16(double value) {
    return static_cast<std::int16_t>(TruncateInto(value, std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max()));
}

inline int ToInt(double value) {
    return static_cast<int>(
        TruncateInto(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The expected-signal rule of thresholds and depth tables: 65535 above
// 65535, else truncated, and values below 2 raised to 1.
inline std::uint16_t ToSignalThreshold(float value) {
    const std::uint16_t truncated = ToU16(value);
    return truncated < 2 ? 1 : truncated;
}

} // namespace MIREL::Processing
