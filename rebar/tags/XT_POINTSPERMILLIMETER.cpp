#include "rebar/tags/XT_POINTSPERMILLIMETER.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/SingleValue.h"

namespace VKF {

void XT_POINTSPERMILLIMETER::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        visitor->WriteFRACTION(1, &value_);
    }
}

void XT_POINTSPERMILLIMETER::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    if (const std::optional<VKF_Fraction> value = GetSingleValue(*visitor, &AVKF_Visitor::GetFRACTION)) {
        value_ = *value;
    }
}

void XT_POINTSPERMILLIMETER::SetValue(std::uint16_t numerator, std::uint16_t denominator) {
    value_.numerator = numerator == 0 ? 1 : numerator;
    value_.denominator = denominator == 0 ? 1 : denominator;
}

float XT_POINTSPERMILLIMETER::GetPointsPerMillimeter() const {
    if (value_.numerator == 0 || value_.denominator == 0) {
        return kDefaultDensity;
    }
    return static_cast<float>(value_.numerator) / static_cast<float>(value_.denominator);
}

} // namespace VKF
