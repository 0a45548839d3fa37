#include "base/scan/DistanceItem.h"

#include "base/scan/MarkerJson.h"

#include <cmath>

namespace HDF {

DistanceItem::DistanceItem(double value) : value_(value) {}

DistanceItem DistanceItem::FromJson(const Json::Value& json) {
    return DistanceItem(MarkerJson::Coordinate(json));
}

Json::Value DistanceItem::ToJson() const { return IsValid() ? Json::Value(value_) : Json::Value(); }

bool DistanceItem::IsValid() const { return !std::isnan(value_); }

bool DistanceItem::operator==(const DistanceItem& other) const {
    return MarkerJson::SameCoordinate(value_, other.value_);
}

} // namespace HDF
