/*
 * Reads and writes the trigger and cut-off tags of the current directory and reaches its line
 * results and pictures. Nothing is cached here: tags and records are looked up again on a call.
 * The value getters answer 100 for a missing tag, while the setters create the tag, change it and
 * then notify. The enable methods sit on top of these and write nothing when the setting is
 * already in the wanted state.
 */
#include "rebar/adapters/RZXAQuickScanGeneric.h"

#include "rebar/adapters/AdapterNodes.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/records/PictureRecords.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_QS_TRIGGER.h"
#include "rebar/vkf/XT_RAWDATA.h"

namespace MIREL {

using AdapterNodes::Find;
using AdapterNodes::Insert;

namespace {
constexpr std::uint32_t kQuickSubIndex = 2;
} // namespace

VKF::ERDResult_Line* RZXAQuickScanGeneric::FindLineResultRecord() const {
    // Record 0 of the result node may be of another type; the cast then gives null, just as a
    // missing node does.
    const VKF::XT_RAWDATA* node = GetResultNode();
    return node ? dynamic_cast<VKF::ERDResult_Line*>(node->GetRecord(0)) : nullptr;
}

bool RZXAQuickScanGeneric::HasResultEntries() const {
    // Looks the record up without creating it, so that asking adds no sub-file.
    VKF::ERDResult_Line* record = FindLineResultRecord();
    return record && !record->GetResults().empty();
}

void RZXAQuickScanGeneric::ClearResults() {
    // Tested first because GetLineResultRecord would otherwise create a sub-file just to empty it.
    // With no entries the completion state is left as it is, too.
    if (!HasResultEntries()) {
        return;
    }
    VKF::ERDResult_Line* record = GetLineResultRecord();
    SetResultsComplete(false);
    if (record) {
        record->ClearResults();
    }
}

VKF::XT_QS_TRIGGER* RZXAQuickScanGeneric::CreateTriggerNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_QS_TRIGGER>(directory);
}

VKF::XT_QS_TRIGGER* RZXAQuickScanGeneric::GetTriggerNode() const {
    return Find<VKF::XT_QS_TRIGGER>(GetDirectory());
}

VKF::XT_QS_CUTOFF* RZXAQuickScanGeneric::CreateCutoffNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_QS_CUTOFF>(directory);
}

VKF::XT_QS_CUTOFF* RZXAQuickScanGeneric::GetCutoffNode() const {
    return Find<VKF::XT_QS_CUTOFF>(GetDirectory());
}

VKF::XT_QS_TRIGGER* RZXAQuickScanGeneric::GetOrCreateTriggerNode() {
    VKF::XT_QS_TRIGGER* node = GetTriggerNode();
    return node ? node : CreateTriggerNode(GetDirectory());
}

std::uint32_t RZXAQuickScanGeneric::GetTriggerFor(int selector) const {
    const VKF::XT_QS_TRIGGER* node = GetTriggerNode();
    // A missing tag gives 100 for whichever selector, the same default as in GetTrigger.
    if (!node) {
        return kOn;
    }
    switch (selector) {
    case 2:
        return node->GetByte1();
    case 3:
        return node->GetByte2();
    default:
        return node->GetByte0();
    }
}

std::uint8_t RZXAQuickScanGeneric::GetEffectiveDiameterIndex() const {
    // The detected index comes from a virtual call, so a quick kind can answer with the device's
    // stored index where this class answers 2.
    return GetDiameterIndexUse() ? GetDiameterIndex() : GetDetectedDiameterIndex();
}

// Common path of the trigger setters: the tag is fetched or created, changed in place, and the
// notification goes out with the new word already stored. When no tag can be created, nothing
// changes and no notification is sent.
template <typename Change> void RZXAQuickScanGeneric::ChangeTrigger(Change change) {
    if (VKF::XT_QS_TRIGGER* node = GetOrCreateTriggerNode()) {
        change(*node);
        NotifyChanged();
    }
}

// A value that already means on is kept: a single value of 60 stays 60 when switched on. Switching
// off overwrites it with 101, so switching on again gives 100, not 60.
void RZXAQuickScanGeneric::EnableTrigger(bool on) {
    const bool enabled = IsTriggerEnabled();
    if (on && !enabled) {
        SetTrigger(kOn);
    } else if (!on && enabled) {
        SetTrigger(kOff);
    }
}

bool RZXAQuickScanGeneric::IsTriggerEnabled() const {
    const VKF::XT_QS_TRIGGER* node = GetTriggerNode();
    // A missing tag counts as off here although GetTrigger answers 100 for it. EnableTrigger(true)
    // therefore still writes the tag, and EnableTrigger(false) does not create one.
    return node && node->GetNumberOrByte0() <= kOn;
}

// Passes the word on unmasked, so the caller decides through the top byte whether it holds one
// value or three.
void RZXAQuickScanGeneric::SetTriggerRaw(std::uint32_t word) {
    ChangeTrigger([word](VKF::XT_QS_TRIGGER& node) { node.SetValue(word); });
}

void RZXAQuickScanGeneric::SetTrigger(std::uint32_t value) {
    ChangeTrigger([value](VKF::XT_QS_TRIGGER& node) { node.SetNumber(value); });
}

void RZXAQuickScanGeneric::SetTriggerTriple(std::uint8_t first, std::uint8_t second, std::uint8_t third) {
    ChangeTrigger([=](VKF::XT_QS_TRIGGER& node) { node.SetBytes(first, second, third); });
}

void RZXAQuickScanGeneric::SetTriggerFirst(std::uint8_t value) {
    ChangeTrigger([value](VKF::XT_QS_TRIGGER& node) { node.SetByte0(value); });
}

void RZXAQuickScanGeneric::SetTriggerSecond(std::uint8_t value) {
    ChangeTrigger([value](VKF::XT_QS_TRIGGER& node) { node.SetByte1(value); });
}

void RZXAQuickScanGeneric::SetTriggerThird(std::uint8_t value) {
    ChangeTrigger([value](VKF::XT_QS_TRIGGER& node) { node.SetByte2(value); });
}

std::uint32_t RZXAQuickScanGeneric::GetTrigger() const {
    const VKF::XT_QS_TRIGGER* node = GetTriggerNode();
    return node ? node->GetNumberOrByte0() : kOn;
}

std::uint32_t RZXAQuickScanGeneric::GetTriggerRaw() const {
    const VKF::XT_QS_TRIGGER* node = GetTriggerNode();
    return node ? node->GetValue() : kOn;
}

void RZXAQuickScanGeneric::EnableCutoff(bool on) {
    const bool enabled = IsCutoffEnabled();
    if (on && !enabled) {
        SetCutoff(kOn);
    } else if (!on && enabled) {
        SetCutoff(kOff);
    }
}

bool RZXAQuickScanGeneric::IsCutoffEnabled() const {
    const VKF::XT_QS_CUTOFF* node = GetCutoffNode();
    // As with the trigger, a missing tag is off while GetCutoff answers 100, so the state has to
    // be asked here and not derived from GetCutoff.
    return node && node->GetValue() <= kOn;
}

void RZXAQuickScanGeneric::SetCutoff(std::uint32_t value) {
    VKF::XT_QS_CUTOFF* node = GetCutoffNode();
    if (!node) {
        node = CreateCutoffNode(GetDirectory());
    }
    // The notification is sent even when the value equals the old one, but not when the tag could
    // not be created.
    if (node) {
        node->SetValue(value);
        NotifyChanged();
    }
}

std::uint32_t RZXAQuickScanGeneric::GetCutoff() const {
    const VKF::XT_QS_CUTOFF* node = GetCutoffNode();
    return node ? node->GetValue() : kOn;
}

bool RZXAQuickScanGeneric::CreateThumbnail() {
    return CreateThumbnailSubFile(GetDirectory(), kQuickSubIndex) != nullptr;
}

bool RZXAQuickScanGeneric::CreatePreview() {
    return CreatePreviewSubFile(GetDirectory(), kQuickSubIndex) != nullptr;
}

bool RZXAQuickScanGeneric::CreateResults() {
    return CreateResultSubFile(GetDirectory(), kQuickSubIndex) != nullptr;
}

const std::uint8_t* RZXAQuickScanGeneric::GetThumbnailData() const {
    // A record of another picture type in the slot fails the cast and gives null.
    const auto* record =
        dynamic_cast<const VKF::ERDThumbnail_QS*>(FindSlotRecord(GetDirectory(), kThumbnailSlot));
    return record ? record->GetBlock() : nullptr;
}

const std::uint8_t* RZXAQuickScanGeneric::GetPreviewData() const {
    const auto* record =
        dynamic_cast<const VKF::ERDPreview_QS*>(FindSlotRecord(GetDirectory(), kPreviewSlot));
    return record ? record->GetBlock() : nullptr;
}

VKF::ERDResult_Line* RZXAQuickScanGeneric::GetLineResultRecord() {
    // The record is looked up again after creation. HasResults alone does not promise a line
    // record, so the result can still be null and callers have to test it.
    if (!HasResults() && !CreateResults()) {
        return nullptr;
    }
    return FindLineResultRecord();
}

} // namespace MIREL
