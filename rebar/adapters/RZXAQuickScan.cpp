/*
 * Connects a quick kind's cache to the current directory and decodes the detected diameter index
 * from a byte that the two kinds read at different places.
 */
#include "rebar/adapters/RZXAQuickScan.h"

#include "rebar/records/RDQuickScan.h"
#include "rebar/records/ScanLayouts.h"

namespace MIREL {

void RZXAQuickScanKind::Connect() { cache_.Connect(GetDirectory()); }

std::uint8_t RZXAQuickScanKind::GetDetectedDiameterIndex() const {
    const std::uint8_t stored = GetStoredDiameterByte();
    // A stored 5 gives index 4. A 0, also returned when there is no raw data, falls back to the
    // generic adapter's index 2.
    return stored != 0 ? static_cast<std::uint8_t>(stored - 1)
                       : RZXAQuickScanGeneric::GetDetectedDiameterIndex();
}

std::uint8_t RZXAQuickScan::GetStoredDiameterByte() const {
    const auto* record = dynamic_cast<const VKF::RDQuickScan*>(GetRawRecord());
    return record ? record->GetTraceHeader()[VKF::QuickScanLayout::kDetectedDiameter] : 0;
}

std::uint8_t RZXAQuickScanClassic::GetStoredDiameterByte() const {
    const std::uint8_t* raw = GetRawData();
    return raw ? raw[VKF::QuickScanClassicLayout::kDetectedDiameter] : 0;
}

} // namespace MIREL
