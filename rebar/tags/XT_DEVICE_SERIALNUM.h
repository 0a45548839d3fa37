#pragma once

#include "rebar/tags/XT_Text.h"
#include "rebar/vkf/VKF_Types.h"

namespace VKF {

// Tag 257: the serial number of the device that recorded the scan.
class XT_DEVICE_SERIALNUM : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 257;
    // The device keeps its serial number in a field of 8 characters.
    static constexpr std::size_t kFieldSize = 8;

    XT_DEVICE_SERIALNUM() : XT_Text(kTagId, VT_UTF8) {}

    // The text up to the first NUL among the field's 8 characters.
    virtual void SetFromChars(const char* chars);
    virtual void SetFromNumber(std::uint32_t number);
};

} // namespace VKF
