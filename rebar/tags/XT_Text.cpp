#include "rebar/tags/XT_Text.h"

#include "rebar/vkf/AVKF_Visitor.h"

#include <cstring>

namespace VKF {

std::string ReadTextValue(AVKF_Visitor* visitor, std::uint16_t type) {
    const char* data = nullptr;
    std::uint32_t count = 0;
    if (type == VT_UTF8) {
        visitor->GetUTF8(data, count);
    } else {
        visitor->GetASCII(data, count);
    }
    if (!data || count == 0) {
        return std::string();
    }
    const void* nul = std::memchr(data, 0, count);
    return std::string(data, nul ? static_cast<const char*>(nul) - data : count);
}

void XT_Text::Accept(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const auto length = static_cast<std::uint32_t>(text_.size());
    if (type_ == VT_UTF8) {
        visitor->WriteUTF8(length, text_.c_str());
    } else {
        visitor->WriteASCII(length, text_.c_str());
    }
}

void XT_Text::Read(AVKF_Visitor* visitor) {
    if (visitor) {
        text_ = ReadTextValue(visitor, type_);
    }
}

} // namespace VKF
