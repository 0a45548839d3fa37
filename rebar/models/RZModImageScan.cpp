/*
 * Finds the knowledge base and the serial field through the linked adapter; a missing adapter or
 * one of another type gives null, which ends as an empty serial, so that GetScannerSerialNumber
 * falls back to the device's.
 */
#include "rebar/models/RZModImageScan.h"

#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/models/SerialFields.h"

namespace MIREL {

const std::uint8_t* RZModImageScan::FindKnowledgeBase() {
    auto* adapter = dynamic_cast<RZXAImageScan*>(GetAdapterLink());
    return adapter ? adapter->GetKnowledgeBase() : nullptr;
}

std::string RZModImageScan::ReadScannerSerial() { return ReadMR50Serial(FindKnowledgeBase()); }

const std::uint8_t* RZModImageScanClassic::FindKnowledgeBase() {
    auto* adapter = dynamic_cast<RZXAImageScanClassic*>(GetAdapterLink());
    return adapter ? adapter->GetKnowledgeBase() : nullptr;
}

std::string RZModImageScanClassic::ReadScannerSerial() {
    auto* adapter = dynamic_cast<RZXAImageScanClassic*>(GetAdapterLink());
    return ReadMT40Serial(adapter ? adapter->GetRawData() : nullptr);
}

} // namespace MIREL
