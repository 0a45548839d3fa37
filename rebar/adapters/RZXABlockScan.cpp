/*
 * Presents a block of sub-scans either as one scan or one sub-scan at a time. The adapter template
 * asks the helper for the selected sub-scan and returns its directory from GetDirectory; outside
 * sub-scan mode it uses the root and results merged from the sub-scans present. The helper in turn
 * reaches the document through the mediator. Mode and index must be set before the image is
 * reconnected, because that step reads them.
 */
#include "rebar/adapters/RZXABlockScan.h"

#include "rebar/adapters/AdapterNodes.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/vkf/XT_RAWDATA.h"

namespace MIREL {

namespace {
// Null when the slot, its type tag, its raw data or a record of the area class is absent.
VKF::ERDResult_Area* AreaResultsOf(const VKF::VKF_Dir* subScan) {
    const VKF::XT_RAWDATA* node =
        RZXAGeneric::FindSlotData(subScan, RZXAGeneric::kResultSlot, VKF::XT_IRESULT_TYPES::kTagId);
    return node ? dynamic_cast<VKF::ERDResult_Area*>(node->GetRecord(0)) : nullptr;
}

// Needs a non-null sub-scan. A missing result slot or work-done mark counts as not complete.
bool IsComplete(const VKF::VKF_Dir* subScan) {
    const VKF::VKF_Dir* results = subScan->GetSubFile(RZXAGeneric::kResultSlot);
    const auto* workDone = AdapterNodes::Find<VKF::XT_IRESULT_WORK_DONE>(results);
    return workDone && workDone->GetValue() == RZXAGeneric::kResultsComplete;
}
} // namespace

// The helper.

VKF::VKF_Dir* RZXABlockScanHelper::GetSubScan(std::uint8_t index) const {
    const VKF::VKF_Dir* root = supporter_->GetRootDirectory();
    // Index 4 reads slot 11 + 4 = 15; an index of 9 or more gives null instead of some other slot.
    return root && index < kSubScans ? root->GetSubFile(kFirstSubScanSlot + index) : nullptr;
}

VKF::VKF_Dir* RZXABlockScanHelper::GetSelectedDirectory() const {
    return IsSubScanSelected() ? GetSubScan(index_) : nullptr;
}

std::vector<VKF::VKF_Dir*> RZXABlockScanHelper::GetDiameterTargets() const {
    std::vector<VKF::VKF_Dir*> targets;
    if (mode_) {
        if (VKF::VKF_Dir* selected = GetSelectedDirectory()) {
            targets.push_back(selected);
        }
        return targets;
    }
    if (VKF::VKF_Dir* root = supporter_->GetRootDirectory()) {
        targets.push_back(root);
    }
    for (std::uint8_t n = 0; n < kSubScans; ++n) {
        if (VKF::VKF_Dir* subScan = GetSubScan(n)) {
            targets.push_back(subScan);
        }
    }
    return targets;
}

void RZXABlockScanHelper::SetDiameterIndexUse(bool use) {
    for (VKF::VKF_Dir* directory : GetDiameterTargets()) {
        auto* tag = AdapterNodes::Find<VKF::XT_DIAMETERINDEX_USE>(directory);
        // A target without the tag gets one first. Where that fails the target is skipped without
        // a notice, and the others are still set.
        if (!tag) {
            tag = supporter_->CreateDiameterIndexUseNode(directory);
        }
        if (tag) {
            tag->SetBoth(use);
            supporter_->NotifyChanged();
        }
    }
}

void RZXABlockScanHelper::SetDiameterIndexPair(std::uint8_t first, std::uint8_t second) {
    for (VKF::VKF_Dir* directory : GetDiameterTargets()) {
        auto* tag = AdapterNodes::Find<VKF::XT_DIAMETERINDEX>(directory);
        if (!tag) {
            tag = supporter_->CreateDiameterIndexNode(directory);
        }
        if (tag) {
            tag->SetIndexPair(first, second);
            supporter_->NotifyChanged();
        }
    }
}

void RZXABlockScanHelper::ClearResults() {
    for (std::uint8_t n = 0; n < kSubScans; ++n) {
        if (mode_ && n != index_) {
            continue;
        }
        if (VKF::ERDResult_Area* results = AreaResultsOf(GetSubScan(n))) {
            results->ClearResults();
        }
    }
}

bool RZXABlockScanHelper::AreAllResultsComplete() const {
    bool any = false;
    for (std::uint8_t n = 0; n < kSubScans; ++n) {
        if (const VKF::VKF_Dir* subScan = GetSubScan(n)) {
            if (!IsComplete(subScan)) {
                return false;
            }
            any = true;
        }
    }
    // Stays false when there is no sub-scan at all, so an empty block does not count as complete.
    return any;
}

// The result is the helper's own record, so each call overwrites what an earlier returned pointer
// shows.
VKF::ERDResult_Area* RZXABlockScanHelper::MergeResults() {
    merged_.ClearResults();
    for (std::uint8_t n = 0; n < kSubScans; ++n) {
        if (VKF::ERDResult_Area* results = AreaResultsOf(GetSubScan(n))) {
            // Sub-scan 5 is in column 5 % 3 = 2 and row 5 / 3 = 1, so its entries move by 1200 and
            // 600.
            merged_.AddResultsShifted(results->GetResults(), kSubScanSize * static_cast<float>(n % 3),
                                      kSubScanSize * static_cast<float>(n / 3));
        }
    }
    return &merged_;
}

// The block adapters.

template <typename ImageKind> VKF::VKF_Dir* RZXABlockScanOf<ImageKind>::GetDirectory() const {
    if (helper_.IsSubScanSelected()) {
        // A selected but absent sub-scan gives null and not the root, so a change meant for one
        // sub-scan cannot land on the whole block.
        return helper_.GetSelectedDirectory();
    }
    return this->GetRootDirectory();
}

template <typename ImageKind> void RZXABlockScanOf<ImageKind>::ReconnectSubScan() {
    if (helper_.IsSubScanSelected()) {
        ImageKind::Connect();
    } else {
        ImageKind::Disconnect();
    }
}

template <typename ImageKind> void RZXABlockScanOf<ImageKind>::Disconnect() {
    ImageKind::Disconnect();
    helper_.ClearMergedResults();
    helper_.SetSubScanMode(false);
    helper_.SelectSubScan(0);
}

template <typename ImageKind> void RZXABlockScanOf<ImageKind>::Connect() {
    // This must be the image kind's version: the override above switches sub-scan mode off, and
    // the test below would then fail every time.
    ImageKind::Disconnect();
    if (helper_.IsSubScanSelected()) {
        ImageKind::Connect();
    }
}

template <typename ImageKind> bool RZXABlockScanOf<ImageKind>::HasThumbnail() const {
    // Searches the root and not GetDirectory, so the answer does not depend on the selected
    // sub-scan.
    return RZXAGeneric::FindSlotData(this->GetRootDirectory(), RZXAGeneric::kThumbnailSlot,
                                     VKF::XT_THUMBNAILTYPE::kTagId) != nullptr;
}

template <typename ImageKind> bool RZXABlockScanOf<ImageKind>::HasPreview() const {
    return RZXAGeneric::FindSlotData(this->GetRootDirectory(), RZXAGeneric::kPreviewSlot,
                                     VKF::XT_PREVIEWTYPE::kTagId) != nullptr;
}

template <typename ImageKind> bool RZXABlockScanOf<ImageKind>::AreResultsComplete() const {
    return helper_.IsSubScanMode() ? ImageKind::AreResultsComplete() : helper_.AreAllResultsComplete();
}

template <typename ImageKind> VKF::ERDResult_Area* RZXABlockScanOf<ImageKind>::GetAreaResultRecord() {
    if (helper_.IsSubScanSelected()) {
        // Without its directory a selected sub-scan has no record; the merged one is handed out
        // only outside sub-scan mode.
        return helper_.GetSelectedDirectory() ? ImageKind::GetAreaResultRecord() : nullptr;
    }
    return helper_.IsSubScanMode() ? nullptr : helper_.MergeResults();
}

template <typename ImageKind> bool RZXABlockScanOf<ImageKind>::HasSubScan(std::uint8_t index) const {
    return helper_.GetSubScan(index) != nullptr;
}

template <typename ImageKind> void RZXABlockScanOf<ImageKind>::SelectSubScan(std::uint8_t index) {
    // The index is stored first because the reconnect reads it. Outside sub-scan mode the image
    // kind is only disconnected, but the index is kept for later.
    helper_.SelectSubScan(index);
    ReconnectSubScan();
}

template <typename ImageKind> void RZXABlockScanOf<ImageKind>::SetSubScanMode(bool on) {
    helper_.SetSubScanMode(on);
    ReconnectSubScan();
}

// The template members are defined in this source file and the header declares these instances
// extern, so another image kind needs a line in both places.
template class RZXABlockScanOf<RZXAImageScan>;
template class RZXABlockScanOf<RZXAImageScanClassic>;

} // namespace MIREL
