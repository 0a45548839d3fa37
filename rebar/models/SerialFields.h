#pragma once

#include "rebar/models/KnowledgeReading.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/ScanLayouts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace MIREL {

// The scanner serial numbers the devices wrote: nine characters in an MR50
// knowledge base, seven in an MT40 scan record. Empty without the field.
inline std::string ReadMR50Serial(const std::uint8_t* knowledge) {
    constexpr std::size_t kSerialSize = 9;
    return knowledge ? ReadFieldText(knowledge + VKF::KnowledgeMR50::kSerialNumber, kSerialSize)
                     : std::string();
}

// Image and quick scan records of the MT40 line keep it at the same place.
static_assert(VKF::ImageScanClassicLayout::kSerialNumber == VKF::QuickScanClassicLayout::kSerialNumber);

inline std::string ReadMT40Serial(const std::uint8_t* scanRecord) {
    constexpr std::size_t kSerialSize = 7;
    return scanRecord ? ReadFieldText(scanRecord + VKF::ImageScanClassicLayout::kSerialNumber, kSerialSize)
                      : std::string();
}

} // namespace MIREL
