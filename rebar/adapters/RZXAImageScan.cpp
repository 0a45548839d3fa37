#include "rebar/adapters/RZXAImageScan.h"

#include "rebar/adapters/AdapterNodes.h"
#include "rebar/tags/XT_NumberTags.h"

namespace MIREL {

void RZXAImageScanKind::Disconnect() {
    cache_.Clear();
    origin_ = firstOrigin_;
}

void RZXAImageScanKind::Connect() {
    RZXAImageScanKind::Disconnect();
    const VKF::VKF_Dir* directory = GetDirectory();
    if (!directory) {
        return;
    }
    cache_.Connect(directory);
    // The tag counts the corners 1 to 4 from the one the device starts at.
    if (const auto* origin = AdapterNodes::Find<VKF::XT_SCANORIGIN>(directory)) {
        const std::uint16_t corner = origin->GetValue();
        origin_ =
            corner >= 2 && corner <= 4 ? static_cast<std::uint16_t>(firstOrigin_ + corner - 1) : firstOrigin_;
    }
}

} // namespace MIREL
