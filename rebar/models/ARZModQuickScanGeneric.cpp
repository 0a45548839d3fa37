#include "rebar/models/ARZModQuickScanGeneric.h"

#include "rebar/adapters/RZXAQuickScanGeneric.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kernel/IStatusHolder.h"
#include "rebar/kernel/ProcessingInterfaces.h"
#include "rebar/records/ERDResult_Line.h"

#include <algorithm>
#include <numeric>

namespace MIREL {

namespace {
// The device's quick scans are analysed without a diameter choice with this
// index.
constexpr std::uint8_t kQuickDefaultIndex = 2;
constexpr std::uint32_t kResultClasses = 100;
// The statistics count overlays up to 12 mm (in tenths) and no cut-off of
// 255 or more.
constexpr std::uint32_t kMaxOverlay = 120;
constexpr std::uint32_t kNoCutoff = 255;
constexpr std::uint32_t kPackedMark = 0xFF000000u;
constexpr std::uint32_t kPlainLimit = 0x1000000u;
// The display's stepped zoom mode in which the window is mirrored for a
// line recorded backwards.
constexpr std::int32_t kMirroredZoomMode = 2;

std::uint32_t SumClasses(const VKF::LineStatistics& statistics, std::uint32_t count) {
    return std::accumulate(statistics.counters, statistics.counters + count, 0u);
}
} // namespace

ARZModQuickScanGeneric::ARZModQuickScanGeneric(AKernel* kernel) : RZModGeneric(kernel) {
    ARZModQuickScanGeneric::AttachToKernel();
}

RZXAQuickScanGeneric* ARZModQuickScanGeneric::GetQuickAdapter() const {
    return dynamic_cast<RZXAQuickScanGeneric*>(GetAdapterLink());
}

void ARZModQuickScanGeneric::Reset() {
    RZModGeneric::Reset();
    quickProcessing_ = nullptr;
    quickDisplay_ = nullptr;
    lineResults_.clear();
    cursorPosition_ = 0;
    statistics_ = VKF::LineStatistics{};
}

void ARZModQuickScanGeneric::AttachToKernel() {
    RZModGeneric::AttachToKernel();
    quickProcessing_ = nullptr;
    quickDisplay_ = nullptr;
    if (!GetKernel()) {
        return;
    }
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        triggerValue_ = adapter->GetTriggerRaw();
        cutoffValue_ = adapter->GetCutoff();
        triggerOn_ = adapter->IsTriggerEnabled();
        cutoffOn_ = adapter->IsCutoffEnabled();
    }
    if (auto* kernel = dynamic_cast<RZKernel*>(GetKernel())) {
        quickProcessing_ = dynamic_cast<IDPQuickScan*>(kernel->GetProcessingDocument());
        quickDisplay_ = dynamic_cast<IDDQuickScanZoom*>(kernel->GetDisplayModule());
    }
}

std::uint8_t ARZModQuickScanGeneric::GetEffectiveDiameterIndex() {
    return GetDiameterIndexUse() ? GetDiameterIndex() : GetDetectedDiameterIndex();
}

void ARZModQuickScanGeneric::ClearLineResults() {
    RZXAQuickScanGeneric* adapter = GetQuickAdapter();
    if (VKF::ERDResult_Line* record = adapter ? adapter->GetLineResultRecord() : nullptr) {
        record->ClearResults();
    }
}

void ARZModQuickScanGeneric::SetDiameterIndexUse(bool use) {
    const std::uint8_t before = GetEffectiveDiameterIndex();
    RZModGeneric::SetDiameterIndexUse(use);
    if (quickProcessing_) {
        quickProcessing_->SetDiameterIndex(use ? GetDiameterIndex() : GetDetectedDiameterIndex());
    }
    if (GetEffectiveDiameterIndex() != before) {
        ClearLineResults();
    }
}

void ARZModQuickScanGeneric::SetDiameterIndex(std::uint8_t index) {
    if (index == GetDiameterIndex()) {
        return;
    }
    RZModGeneric::SetDiameterIndex(index);
    if (quickProcessing_) {
        quickProcessing_->SetDiameterIndex(index);
    }
    ClearLineResults();
}

std::uint8_t ARZModQuickScanGeneric::GetDiameterIndex() {
    return GetAdapterLink() ? RZModGeneric::GetDiameterIndex() : kQuickDefaultIndex;
}

void ARZModQuickScanGeneric::SetCursorPosition(std::uint32_t position) {
    cursorPosition_ = position;
    if (IStatusHolder* status = GetStatusLink()) {
        status->SetCursorX(static_cast<std::int32_t>(position));
    }
}

std::uint32_t ARZModQuickScanGeneric::GetCursorPosition() {
    IStatusHolder* status = GetStatusLink();
    cursorPosition_ = status ? static_cast<std::uint32_t>(status->GetCursorX()) : 0;
    return cursorPosition_;
}

std::uint16_t ARZModQuickScanGeneric::GetProcessingValue3() {
    return quickProcessing_ ? quickProcessing_->GetLength() : 0;
}

std::uint16_t ARZModQuickScanGeneric::GetLineLength() {
    return quickProcessing_ ? quickProcessing_->GetNominalLength() : 0;
}

bool ARZModQuickScanGeneric::IsLineReversed() { return quickProcessing_ && quickProcessing_->IsReversed(); }

std::uint16_t ARZModQuickScanGeneric::GetProcessingValue6() {
    return quickProcessing_ ? quickProcessing_->GetCount() : 0;
}

void ARZModQuickScanGeneric::SetZoomed(bool zoomed) {
    if (!quickDisplay_) {
        return;
    }
    quickDisplay_->SetZoom(zoomed);
    if (IStatusHolder* status = GetStatusLink()) {
        status->SetQuickScanZoomFlag(quickDisplay_->IsZoomed());
    }
}

bool ARZModQuickScanGeneric::IsZoomed() { return quickDisplay_ && quickDisplay_->IsZoomed(); }

void ARZModQuickScanGeneric::SetZoomLevel(std::uint8_t level) {
    if (!quickDisplay_) {
        return;
    }
    quickDisplay_->SetZoomLevel(level);
    if (IStatusHolder* status = GetStatusLink()) {
        status->SetOptionB(quickDisplay_->GetZoomLevel());
    }
}

std::uint8_t ARZModQuickScanGeneric::GetZoomLevel() {
    return quickDisplay_ ? quickDisplay_->GetZoomLevel() : 0;
}

void ARZModQuickScanGeneric::SetZoomPosition(std::int32_t position) {
    if (!quickDisplay_) {
        return;
    }
    quickDisplay_->SetZoomPosition(position);
    if (IStatusHolder* status = GetStatusLink()) {
        status->SetOptionC(static_cast<std::uint16_t>(quickDisplay_->GetZoomPosition()));
    }
}

std::int32_t ARZModQuickScanGeneric::GetZoomPosition() {
    return quickDisplay_ ? quickDisplay_->GetZoomPosition() : 0;
}

std::int32_t ARZModQuickScanGeneric::GetZoomWindowSize() {
    return quickDisplay_ ? quickDisplay_->GetZoomPositionCount() : 0;
}

std::int32_t ARZModQuickScanGeneric::GetVisibleStart() {
    return quickDisplay_ ? quickDisplay_->GetZoomStart() : 0;
}

std::int32_t ARZModQuickScanGeneric::GetVisibleEnd() {
    return quickDisplay_ ? quickDisplay_->GetZoomEnd() : GetLineLength();
}

bool ARZModQuickScanGeneric::IsAtStart() { return !quickDisplay_ || quickDisplay_->IsAtStart(); }

bool ARZModQuickScanGeneric::IsAtEnd() { return !quickDisplay_ || quickDisplay_->IsAtEnd(); }

void ARZModQuickScanGeneric::SetZoomMode(std::int32_t mode) {
    if (quickDisplay_) {
        quickDisplay_->SetZoomMode(mode);
    }
}

std::int32_t ARZModQuickScanGeneric::GetZoomMode() {
    return quickDisplay_ ? quickDisplay_->GetZoomMode() : 0;
}

void ARZModQuickScanGeneric::SetWindowStart(float start) {
    if (!quickDisplay_ || !quickProcessing_) {
        return;
    }
    if (quickDisplay_->GetZoomMode() == kMirroredZoomMode && IsLineReversed()) {
        start = static_cast<float>(static_cast<double>(GetLineLength()) -
                                   (static_cast<double>(quickDisplay_->GetFreeZoomWidth()) + start));
    }
    quickDisplay_->SetFreeZoomStart(start);
}

void ARZModQuickScanGeneric::SetWindowWidth(float width) {
    if (!quickDisplay_ || !quickProcessing_) {
        return;
    }
    if (quickDisplay_->GetZoomMode() == kMirroredZoomMode && IsLineReversed()) {
        // The far end of a mirrored window stays where it was.
        quickDisplay_->SetFreeZoomStart(quickDisplay_->GetFreeZoomStart() +
                                        quickDisplay_->GetFreeZoomWidth() - width);
    }
    quickDisplay_->SetFreeZoomWidth(width);
}

void ARZModQuickScanGeneric::SetTriggerOn(bool on) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->EnableTrigger(on);
        if (on) {
            adapter->SetTriggerRaw(triggerValue_);
        }
    }
    triggerOn_ = on;
}

void ARZModQuickScanGeneric::SetTriggerValue(std::uint32_t value) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->SetTrigger(value);
    }
    triggerValue_ = value & (kPlainLimit - 1);
}

void ARZModQuickScanGeneric::SetTriggerComponents(std::uint8_t first, std::uint8_t second,
                                                  std::uint8_t third) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->SetTriggerTriple(first, second, third);
    }
    triggerValue_ = kPackedMark + third * 0x10000u + second * 0x100u + first;
}

void ARZModQuickScanGeneric::SetTriggerByte(int component, std::uint8_t value) {
    const int shift = 8 * (component - 1);
    triggerValue_ = (triggerValue_ & ~(0xFFu << shift)) | kPackedMark | (std::uint32_t{value} << shift);
}

void ARZModQuickScanGeneric::SetTriggerComponent1(std::uint8_t value) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->SetTriggerFirst(value);
    }
    SetTriggerByte(1, value);
}

void ARZModQuickScanGeneric::SetTriggerComponent2(std::uint8_t value) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->SetTriggerSecond(value);
    }
    SetTriggerByte(2, value);
}

void ARZModQuickScanGeneric::SetTriggerComponent3(std::uint8_t value) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->SetTriggerThird(value);
    }
    SetTriggerByte(3, value);
}

std::uint32_t ARZModQuickScanGeneric::GetTriggerValue() {
    return triggerValue_ < kPlainLimit ? triggerValue_ : (triggerValue_ & 0xFFu);
}

std::uint8_t ARZModQuickScanGeneric::GetTriggerComponent1() { return triggerValue_ & 0xFFu; }

std::uint8_t ARZModQuickScanGeneric::GetTriggerComponent2() {
    return triggerValue_ < kPlainLimit ? (triggerValue_ & 0xFFu) : ((triggerValue_ >> 8) & 0xFFu);
}

std::uint8_t ARZModQuickScanGeneric::GetTriggerComponent3() {
    return triggerValue_ < kPlainLimit ? (triggerValue_ & 0xFFu) : ((triggerValue_ >> 16) & 0xFFu);
}

void ARZModQuickScanGeneric::SetCutoffOn(bool on) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->EnableCutoff(on);
        if (on) {
            adapter->SetCutoff(cutoffValue_);
        }
    }
    cutoffOn_ = on;
}

void ARZModQuickScanGeneric::SetCutoffValue(std::uint32_t value) {
    if (RZXAQuickScanGeneric* adapter = GetQuickAdapter()) {
        adapter->SetCutoff(value);
    }
    cutoffValue_ = value;
}

const std::vector<VKF::LineResultEntry>& ARZModQuickScanGeneric::GetLineResults() {
    lineResults_.clear();
    RZXAQuickScanGeneric* adapter = GetQuickAdapter();
    if (VKF::ERDResult_Line* record = adapter ? adapter->GetLineResultRecord() : nullptr) {
        lineResults_ = record->GetResults();
    }
    return lineResults_;
}

const VKF::LineStatistics& ARZModQuickScanGeneric::GetLineStatistics() {
    RZXAQuickScanGeneric* adapter = GetQuickAdapter();
    if (!adapter) {
        statistics_ = VKF::LineStatistics{};
        return statistics_;
    }
    VKF::ERDResult_Line* record = adapter->GetLineResultRecord();
    const std::uint32_t overlay = std::min(GetOverlay(), kMaxOverlay);
    const std::uint32_t cutoff = GetCutoffValue() < kNoCutoff ? GetCutoffValue() : 0;
    if (record) {
        statistics_ = record->ComputeStatistics(
            static_cast<std::uint8_t>(cutoff), static_cast<std::uint8_t>(overlay),
            static_cast<float>(GetVisibleStart()), static_cast<float>(GetVisibleEnd()));
    }
    return statistics_;
}

std::uint32_t ARZModQuickScanGeneric::GetResultCountUpTo(std::uint32_t resultClass) {
    resultClass = std::min(resultClass, kResultClasses - 1);
    const VKF::LineStatistics& statistics = GetLineStatistics();
    return statistics.count == 0 ? 0 : SumClasses(statistics, resultClass + 1);
}

std::uint32_t ARZModQuickScanGeneric::GetStoredResultCountUpTo(std::uint32_t resultClass) {
    return SumClasses(statistics_, std::min(resultClass, kResultClasses - 1) + 1);
}

std::uint8_t ARZModQuickScanGeneric::GetLineCode() {
    RZXAQuickScanGeneric* adapter = GetQuickAdapter();
    VKF::ERDResult_Line* record = adapter ? adapter->GetLineResultRecord() : nullptr;
    return record ? record->GetLineCode() : 0;
}

} // namespace MIREL
