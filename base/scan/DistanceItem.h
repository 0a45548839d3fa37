#pragma once

#include <json/value.h>

namespace HDF {

// A distance mark: a position along the scan in mm, NaN when unset. Scans
// started right-left or bottom-up carry negative values.
class DistanceItem {
public:
    explicit DistanceItem(double value);
    // A number or a bool (1, 0) is taken; anything else gives an unset mark.
    static DistanceItem FromJson(const Json::Value& json);
    // The number, or null when unset.
    Json::Value ToJson() const;

    bool IsValid() const;
    bool HasPosition() const { return IsValid(); }
    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }

    // Unset marks compare equal.
    bool operator==(const DistanceItem& other) const;

private:
    double value_;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::DistanceItem;
