#include "rebar/tags/XT_DIAMETERINDEX_USE.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/SingleValue.h"

namespace VKF {

namespace {
constexpr std::uint16_t kNone = 0;
constexpr std::uint16_t kBoth = 1;
constexpr std::uint16_t kFirstOnly = 2;
constexpr std::uint16_t kSecondOnly = 3;
} // namespace

bool XT_DIAMETERINDEX_USE::UseBoth() {
    SetBoth(true);
    return true;
}

bool XT_DIAMETERINDEX_USE::UseNone() {
    SetBoth(false);
    return false;
}

std::uint16_t XT_DIAMETERINDEX_USE::GetCode() const {
    if (first_ && second_) {
        return kBoth;
    }
    return first_ ? kFirstOnly : second_ ? kSecondOnly : kNone;
}

void XT_DIAMETERINDEX_USE::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        const std::uint16_t code = GetCode();
        visitor->WriteSHORT(1, &code);
    }
}

void XT_DIAMETERINDEX_USE::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    first_ = second_ = false;
    const std::optional<std::uint16_t> code = GetSingleValue(*visitor, &AVKF_Visitor::GetSHORT);
    if (!code) {
        return;
    }
    first_ = *code == kBoth || *code == kFirstOnly;
    second_ = *code == kBoth || *code == kSecondOnly;
}

} // namespace VKF
