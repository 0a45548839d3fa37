#pragma once

#include "rebar/vkf/VKF_Node.h"
#include "rebar/vkf/VKF_Types.h"

namespace VKF {

// Tag 260: the sampling density along the scan, a fraction of points per
// millimetre (2/3 by default).
class XT_POINTSPERMILLIMETER : public VKF_Node {
public:
    static constexpr std::uint16_t kTagId = 260;
    static constexpr float kDefaultDensity = 2.0f / 3.0f;

    void Reset() override { value_ = {2, 3}; }
    std::uint16_t GetTagId() const override { return kTagId; }
    void Accept(AVKF_Visitor* visitor) override;
    void Read(AVKF_Visitor* visitor) override;

    // A part of 0 is stored as 1.
    virtual void SetValue(std::uint16_t numerator, std::uint16_t denominator);
    // The default density when a part read is 0.
    virtual float GetPointsPerMillimeter() const;
    virtual std::uint16_t GetNumerator() const { return value_.numerator; }
    virtual std::uint16_t GetDenominator() const { return value_.denominator; }

private:
    VKF_Fraction value_{2, 3};
};

} // namespace VKF
