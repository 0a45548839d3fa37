#include "rebar/tags/XT_DIAMETERINDEX.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/SingleValue.h"

namespace VKF {

namespace {
constexpr std::uint32_t kPairFlag = 1u << 16;
std::uint8_t Index(std::uint32_t stored) {
    return stored >= 254 ? XT_DIAMETERINDEX::kNone : static_cast<std::uint8_t>(stored);
}
} // namespace

void XT_DIAMETERINDEX::Reset() {
    first_ = kNone;
    second_ = kNone;
    pair_ = false;
}

void XT_DIAMETERINDEX::SetIndex(std::uint8_t index) {
    first_ = Index(index);
    second_ = first_;
    pair_ = false;
}

void XT_DIAMETERINDEX::SetIndexPair(std::uint8_t first, std::uint8_t second) {
    first_ = Index(first);
    second_ = Index(second);
    pair_ = true;
}

void XT_DIAMETERINDEX::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        const std::uint32_t value = pair_ ? first_ | std::uint32_t{second_} << 8 | kPairFlag : first_;
        visitor->WriteLONG(1, &value);
    }
}

void XT_DIAMETERINDEX::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const std::optional<std::uint32_t> stored = GetSingleValue(*visitor, &AVKF_Visitor::GetLONG);
    if (!stored) {
        return;
    }
    first_ = Index(*stored & 0xFF);
    second_ = Index(*stored >> 8 & 0xFF);
    pair_ = (*stored >> 16) == 1;
    if (!pair_) {
        second_ = first_;
    }
}

} // namespace VKF
