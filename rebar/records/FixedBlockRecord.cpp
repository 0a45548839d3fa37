#include "rebar/records/FixedBlockRecord.h"

#include "rebar/vkf/AVKF_Visitor.h"

#include <algorithm>

namespace VKF {

void FixedBlockRecord::SetBlock(const std::uint8_t* source) {
    if (source) {
        std::copy(source, source + block_.size(), block_.begin());
    }
}

void FixedBlockRecord::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        visitor->WriteUNDEFINED(static_cast<std::uint32_t>(block_.size()), block_.data());
    }
}

void FixedBlockRecord::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const std::uint8_t* data = nullptr;
    std::uint32_t count = 0;
    visitor->GetUNDEFINED(data, count);
    if (!data || count != block_.size()) {
        visitor->AddError();
        return;
    }
    std::copy(data, data + count, block_.begin());
    if (visitor->IsBigEndian()) {
        ConvertFromBigEndian();
    }
}

} // namespace VKF
