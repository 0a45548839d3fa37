#pragma once

#include <json/value.h>

#include <cmath>
#include <string>

namespace HDF {

// How the marker items read their members. Older files wrote flags as numbers
// and removed items as null, so the readers are lenient where that is safe.
namespace MarkerJson {

// The member, or null when `item` is no object.
inline const Json::Value& Member(const Json::Value& item, const char* key) {
    const Json::Value* member =
        item.isObject() ? item.find(key, key + std::char_traits<char>::length(key)) : nullptr;
    return member != nullptr ? *member : Json::Value::nullSingleton();
}

// A position coordinate: a number or a bool (1, 0); anything else is unset.
inline double Coordinate(const Json::Value& value) {
    return value.isNumeric() || value.isBool() ? value.asDouble() : std::nan("");
}

// Two coordinates are the same when equal or both unset.
inline bool SameCoordinate(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace MarkerJson

} // namespace HDF
