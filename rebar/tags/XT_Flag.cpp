#include "rebar/tags/XT_Flag.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/SingleValue.h"

namespace VKF {

void XT_Flag::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        const std::uint16_t code = GetCode();
        visitor->WriteSHORT(1, &code);
    }
}

void XT_Flag::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const std::optional<std::uint16_t> code = GetSingleValue(*visitor, &AVKF_Visitor::GetSHORT);
    if (!code) {
        flag_ = unknownSets_;
        return;
    }
    flag_ = *code == setCode_ ? true : *code == clearCode_ ? false : unknownSets_;
}

} // namespace VKF
