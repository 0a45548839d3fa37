#include "rebar/vkf/AVKF_Visitor.h"

#include "rebar/vkf/IReadingCancelProtocol.h"

namespace VKF {

bool AVKF_Visitor::IsReadingCancelled() const { return cancel_ && cancel_->IsCancelled(); }

void AVKF_Visitor::GetVARCONTAINER(const std::uint8_t*& data, std::uint32_t& count) {
    data = nullptr;
    count = 0;
    AddError();
}

} // namespace VKF
