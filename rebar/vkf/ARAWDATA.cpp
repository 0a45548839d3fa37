#include "rebar/vkf/ARAWDATA.h"

#include "rebar/vkf/AVKF_Visitor.h"

namespace VKF {

void ARAWDATA::Accept(AVKF_Visitor* visitor) {
    static const std::uint8_t kNothing = 0;
    if (visitor) {
        visitor->WriteUNDEFINED(0, &kNothing);
    }
}

void ARAWDATA::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const std::uint8_t* data = nullptr;
    std::uint32_t count = 0;
    visitor->GetUNDEFINED(data, count);
    if (count != 0) {
        visitor->AddError();
    }
}

} // namespace VKF
