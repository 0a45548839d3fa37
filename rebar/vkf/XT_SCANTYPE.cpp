#include "rebar/vkf/XT_SCANTYPE.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/SingleValue.h"

namespace VKF {

void XT_SCANTYPE::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        visitor->WriteLONG(1, &value_);
    }
}

void XT_SCANTYPE::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    if (const std::optional<std::uint32_t> value = GetSingleValue(*visitor, &AVKF_Visitor::GetLONG)) {
        value_ = *value;
    }
}

} // namespace VKF
