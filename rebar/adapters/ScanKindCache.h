#pragma once

#include <cstddef>
#include <cstdint>

namespace VKF {
class ARAWDATA;
class VKF_Dir;
} // namespace VKF

namespace MIREL {

// Where a scan kind keeps what its adapter caches.
struct ScanKindLayout {
    std::uint16_t rawKind;
    // Of the knowledge-base record (kind 1030): 1 MT40, 2 MR50.
    std::uint16_t knowledgeSubIndex;
    // The knowledge base embedded in the raw data.
    std::size_t knowledgeInRaw;
    // The 12 diameters (floats, mm) in the knowledge base.
    std::size_t diameterTable;
};

extern const ScanKindLayout kImageScanMR50;
extern const ScanKindLayout kImageScanMT40;
extern const ScanKindLayout kQuickScanMR50;
extern const ScanKindLayout kQuickScanMT40;

// The raw record of a scan directory and the knowledge base the analysis
// uses: the separate knowledge-base record (slot 6) when tag 303 says so,
// else the one embedded in the raw data. The pointers point into records
// the document owns and hold only until the document changes.
class ScanKindCache {
public:
    explicit ScanKindCache(const ScanKindLayout& layout) : layout_(layout) {}

    void Clear();
    // Clears first; a directory without a raw record of the kind leaves
    // the knowledge base null unless a knowledge-base record is used.
    void Connect(const VKF::VKF_Dir* directory);

    VKF::ARAWDATA* GetRawRecord() const { return record_; }
    // The record's fixed block (the head block of an MR50 quick scan).
    std::uint8_t* GetRawData() const { return raw_; }
    const std::uint8_t* GetKnowledgeBase() const { return knowledge_; }
    // 10.0 without a knowledge base and for an index at or past the
    // base's diameter count or the table's 12 entries.
    float GetDiameterValue(std::uint8_t index) const;

private:
    const ScanKindLayout& layout_;
    VKF::ARAWDATA* record_ = nullptr;
    std::uint8_t* raw_ = nullptr;
    const std::uint8_t* knowledge_ = nullptr;
};

} // namespace MIREL
