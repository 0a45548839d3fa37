/*
 * Locates a scan directory's raw block and the knowledge base that goes with it, as one kind's
 * layout describes them, and reads bar diameters from that base. Connect settles the pointers once
 * and the getters just hand them out, so it has to run again after the document changes.
 */
#include "rebar/adapters/ScanKindCache.h"

#include "rebar/adapters/AdapterNodes.h"
#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/records/FixedBlockRecord.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/tags/XT_Flag.h"
#include "rebar/vkf/XT_RAWDATA.h"

namespace MIREL {

const ScanKindLayout kImageScanMR50{4, 2, VKF::ImageScanLayout::kKnowledgeBase,
                                    VKF::KnowledgeMR50::kDiameters};
const ScanKindLayout kImageScanMT40{1, 1, VKF::ImageScanClassicLayout::kKnowledgeBase,
                                    VKF::KnowledgeMT40::kDiameters};
// The quick kinds take their knowledge-base offsets from the image layouts, so the blocks of both
// must keep the base at the same place.
const ScanKindLayout kQuickScanMR50{5, 2, VKF::ImageScanLayout::kKnowledgeBase,
                                    VKF::KnowledgeMR50::kDiameters};
const ScanKindLayout kQuickScanMT40{2, 1, VKF::ImageScanClassicLayout::kKnowledgeBase,
                                    VKF::KnowledgeMT40::kDiameters};

namespace {
constexpr std::uint16_t kKnowledgeKind = 1030;
// Both layouts count their diameters at the same place.
constexpr std::size_t kDiameterCount = VKF::KnowledgeMR50::kDiameterCount;
static_assert(VKF::KnowledgeMT40::kDiameterCount == kDiameterCount);
// Bounds the index apart from the stored count, so that a count byte above 12 cannot lead a read
// past the table.
constexpr std::size_t kMaxDiameters = 12;

// Quick-scan records are tried apart from the fixed-block ones. Another type gives null, so the
// cache can hold a record while its raw pointer is null.
std::uint8_t* BlockOf(VKF::ARAWDATA* record) {
    if (auto* block = dynamic_cast<VKF::FixedBlockRecord*>(record)) {
        return block->GetBlock();
    }
    if (auto* quick = dynamic_cast<VKF::RDQuickScan*>(record)) {
        return quick->GetBlock();
    }
    return nullptr;
}
} // namespace

void ScanKindCache::Clear() {
    record_ = nullptr;
    raw_ = nullptr;
    knowledge_ = nullptr;
}

void ScanKindCache::Connect(const VKF::VKF_Dir* directory) {
    Clear();
    if (!directory) {
        return;
    }
    const auto* data = AdapterNodes::Find<VKF::XT_RAWDATA>(directory);
    VKF::ARAWDATA* record = data ? data->GetRecord(0) : nullptr;
    // A record of another kind is ignored, because the layout's offsets would not fit its block.
    if (record && record->GetKind() == layout_.rawKind) {
        record_ = record;
        raw_ = BlockOf(record);
    }
    const auto* use = AdapterNodes::Find<VKF::XT_KNOWLEDGEBASE_USE>(directory);
    if (use && use->IsSet()) {
        auto* knowledge = dynamic_cast<VKF::FixedBlockRecord*>(
            RZXAGeneric::FindSlotRecord(directory, RZXAGeneric::kKnowledgeBaseSlot));
        // The sub-index must match as well, since the diameter table's offset depends on it: a
        // layout that wants 2 passes over a record with 1 and goes on to the embedded base.
        if (knowledge && knowledge->GetKind() == kKnowledgeKind &&
            knowledge->GetSubIndex() == layout_.knowledgeSubIndex) {
            knowledge_ = knowledge->GetBlock();
            return;
        }
    }
    if (raw_) {
        knowledge_ = raw_ + layout_.knowledgeInRaw;
    }
}

float ScanKindCache::GetDiameterValue(std::uint8_t index) const {
    if (!knowledge_ || index >= knowledge_[kDiameterCount] || index >= kMaxDiameters) {
        return RZXAGeneric::kNoDiameterValue;
    }
    // Entries are 4 bytes wide, so index 3 reads from 12 bytes past the table's start.
    return VKF::RecordFields::Load<float>(knowledge_, layout_.diameterTable + 4 * std::size_t{index});
}

} // namespace MIREL
