/*
 * Gets the knowledge base and the serial field of a quick scan from the linked adapter, with null
 * for a missing or different adapter.
 */
#include "rebar/models/RZModQuickScan.h"

#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/models/SerialFields.h"

namespace MIREL {

const std::uint8_t* RZModQuickScan::FindKnowledgeBase() {
    auto* adapter = dynamic_cast<RZXAQuickScan*>(GetAdapterLink());
    return adapter ? adapter->GetKnowledgeBase() : nullptr;
}

std::string RZModQuickScan::ReadScannerSerial() {
    auto* adapter = dynamic_cast<RZXAQuickScan*>(GetAdapterLink());
    const std::uint8_t* block = adapter ? adapter->GetRawData() : nullptr;
    // Null has to be tested before the offset is added: null plus kKnowledgeBase would no longer
    // compare as null, and ReadMR50Serial would read from it.
    return ReadMR50Serial(block ? block + VKF::ImageScanLayout::kKnowledgeBase : nullptr);
}

const std::uint8_t* RZModQuickScanClassic::FindKnowledgeBase() {
    auto* adapter = dynamic_cast<RZXAQuickScanClassic*>(GetAdapterLink());
    return adapter ? adapter->GetKnowledgeBase() : nullptr;
}

std::string RZModQuickScanClassic::ReadScannerSerial() {
    auto* adapter = dynamic_cast<RZXAQuickScanClassic*>(GetAdapterLink());
    return ReadMT40Serial(adapter ? adapter->GetRawData() : nullptr);
}

} // namespace MIREL
