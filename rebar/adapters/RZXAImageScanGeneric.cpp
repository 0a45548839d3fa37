/*
 * Gives image scans typed access to area results, recorded areas, thumbnail and preview blocks,
 * and a separate diameter choice for each of two directions. Reads go from the directory through
 * the slot's raw-data node to its first record, and a cast to the expected record type turns
 * foreign content into null. The Find and Has methods create nothing, while the Get...Record
 * methods build a missing sub-file first and then look it up again. Nothing is cached here, so
 * each call follows the directory that is current at that moment.
 */
#include "rebar/adapters/RZXAImageScanGeneric.h"

#include "rebar/adapters/AdapterNodes.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/PictureRecords.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/vkf/XT_RAWDATA.h"

namespace MIREL {

using AdapterNodes::Find;

namespace {
constexpr std::uint32_t kRecordingScanType = 1034;
// Shared by the four parameterless Create methods, for pictures as well as for results and
// recording.
constexpr std::uint32_t kImageSubIndex = 1;
} // namespace

float RZXAImageScanGeneric::GetDetectedDiameterValue() const {
    if (!GetKernel()) {
        return kNoDiameterValue;
    }
    // With the use flags set and index 5 stored, this looks up 5; with them clear it looks up the
    // detected index, which is 254 unless a derived adapter overrides it.
    return GetDiameterValue(GetDiameterIndexUse() ? GetDiameterIndex() : GetDetectedDiameterIndex());
}

VKF::ERDResult_Area* RZXAImageScanGeneric::FindAreaResultRecord() const {
    const VKF::XT_RAWDATA* node = GetResultNode();
    return node ? dynamic_cast<VKF::ERDResult_Area*>(node->GetRecord(0)) : nullptr;
}

bool RZXAImageScanGeneric::HasResultEntries() const {
    VKF::ERDResult_Area* record = FindAreaResultRecord();
    return record && !record->GetResults().empty();
}

void RZXAImageScanGeneric::ClearResults() {
    // Leaving early keeps a document without entries untouched: no sub-file is built and the
    // completion mark stays as it is.
    if (!HasResultEntries()) {
        return;
    }
    VKF::ERDResult_Area* record = GetAreaResultRecord();
    SetResultsComplete(false);
    if (record) {
        record->ClearResults();
    }
}

VKF::XT_RAWDATA* RZXAImageScanGeneric::GetRecordingNode() const {
    return FindSlotData(GetDirectory(), kRecordingSlot);
}

VKF::VKF_Dir* RZXAImageScanGeneric::CreateRecordingSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex) {
    return CreateRecordSubFile(directory, kRecordingSlot, kRecordingScanType, subIndex);
}

void RZXAImageScanGeneric::SetDiameterIndexUseFor(bool use, bool first) {
    VKF::VKF_Dir* directory = GetDirectory();
    auto* tag = Find<VKF::XT_DIAMETERINDEX_USE>(directory);
    // The tag is created only on a write, and only when a directory is open to hold it.
    if (!tag && directory) {
        tag = CreateDiameterIndexUseNode(directory);
    }
    if (!tag) {
        return;
    }
    if (first) {
        tag->SetFirst(use);
    } else {
        tag->SetSecond(use);
    }
    // Reached only after a flag was written, so a call without a directory announces no change.
    NotifyChanged();
}

bool RZXAImageScanGeneric::GetDiameterIndexUseFor(bool first) const {
    const auto* tag = Find<VKF::XT_DIAMETERINDEX_USE>(GetDirectory());
    return tag && (first ? tag->IsFirstUsed() : tag->IsSecondUsed());
}

// Fallback that ignores the index. The value getters call it virtually, so RZXAImageScanKind's
// override answers from its cache instead.
float RZXAImageScanGeneric::GetDiameterValue(std::uint8_t) const { return kNoDiameterValue; }

// Sets the directions independently, unlike SetDiameterIndex, which stores one index for both.
void RZXAImageScanGeneric::SetDiameterIndexPair(std::uint8_t first, std::uint8_t second) {
    VKF::VKF_Dir* directory = GetDirectory();
    auto* tag = Find<VKF::XT_DIAMETERINDEX>(directory);
    if (!tag && directory) {
        tag = CreateDiameterIndexNode(directory);
    }
    if (tag) {
        tag->SetIndexPair(first, second);
        NotifyChanged();
    }
}

std::uint8_t RZXAImageScanGeneric::GetFirstDiameterIndex() const {
    const auto* tag = Find<VKF::XT_DIAMETERINDEX>(GetDirectory());
    return tag ? tag->GetFirstIndex() : kNoDiameter;
}

std::uint8_t RZXAImageScanGeneric::GetSecondDiameterIndex() const {
    const auto* tag = Find<VKF::XT_DIAMETERINDEX>(GetDirectory());
    return tag ? tag->GetEffectiveSecondIndex() : kNoDiameter;
}

float RZXAImageScanGeneric::GetFirstDiameterValue() const {
    if (!GetKernel()) {
        return kNoDiameterValue;
    }
    return GetDiameterValue(GetFirstDiameterIndexUse() ? GetFirstDiameterIndex()
                                                       : GetDetectedDiameterIndex());
}

float RZXAImageScanGeneric::GetSecondDiameterValue() const {
    if (!GetKernel()) {
        return kNoDiameterValue;
    }
    return GetDiameterValue(GetSecondDiameterIndexUse() ? GetSecondDiameterIndex()
                                                        : GetDetectedDiameterIndex());
}

VKF::ERDRecording_Area* RZXAImageScanGeneric::FindRecordingRecord() const {
    const VKF::XT_RAWDATA* node = GetRecordingNode();
    return node ? dynamic_cast<VKF::ERDRecording_Area*>(node->GetRecord(0)) : nullptr;
}

bool RZXAImageScanGeneric::HasRecordingEntries() const {
    const VKF::ERDRecording_Area* record = FindRecordingRecord();
    return record && !record->GetAreas().empty();
}

void RZXAImageScanGeneric::ClearRecording() {
    if (HasRecordingEntries()) {
        // The check above has just found this record, so the repeated lookup needs no null test.
        FindRecordingRecord()->ClearAreas();
    }
}

void RZXAImageScanGeneric::AddRecording(const VKF::AreaEntry& entry) {
    if (VKF::ERDRecording_Area* record = GetRecordingRecord()) {
        record->AddArea(entry);
    }
}

bool RZXAImageScanGeneric::CreateThumbnail() {
    // Pictures belong to the root directory, where GetThumbnailData and GetPreviewData also look;
    // results and recording go into the current directory.
    return CreateThumbnailSubFile(GetRootDirectory(), kImageSubIndex) != nullptr;
}

bool RZXAImageScanGeneric::CreatePreview() {
    return CreatePreviewSubFile(GetRootDirectory(), kImageSubIndex) != nullptr;
}

bool RZXAImageScanGeneric::CreateResults() {
    return CreateResultSubFile(GetDirectory(), kImageSubIndex) != nullptr;
}

bool RZXAImageScanGeneric::CreateRecording() {
    return CreateRecordingSubFile(GetDirectory(), kImageSubIndex) != nullptr;
}

const std::uint8_t* RZXAImageScanGeneric::GetThumbnailData() const {
    const auto* record =
        dynamic_cast<const VKF::ERDThumbnail_IS*>(FindSlotRecord(GetRootDirectory(), kThumbnailSlot));
    return record ? record->GetBlock() : nullptr;
}

const std::uint8_t* RZXAImageScanGeneric::GetPreviewData() const {
    const auto* record =
        dynamic_cast<const VKF::ERDPreview_IS*>(FindSlotRecord(GetRootDirectory(), kPreviewSlot));
    return record ? record->GetBlock() : nullptr;
}

VKF::ERDResult_Area* RZXAImageScanGeneric::GetAreaResultRecord() {
    // CreateResults builds a new record, so it runs only when there is no result node. An existing
    // node with another record type is left alone and the answer is null, which callers must
    // check.
    if (!HasResults() && !CreateResults()) {
        return nullptr;
    }
    return FindAreaResultRecord();
}

VKF::ERDRecording_Area* RZXAImageScanGeneric::GetRecordingRecord() {
    // Same rule as for the results: an existing recording node is never rebuilt here, even if its
    // record has another type.
    if (!HasRecording() && !CreateRecording()) {
        return nullptr;
    }
    return FindRecordingRecord();
}

} // namespace MIREL
