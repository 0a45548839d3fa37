#include "rebar/models/ARZModImageScanGeneric.h"

#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kernel/ProcessingInterfaces.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ERDResult_Area.h"

namespace MIREL {

namespace {
// How far from the cursor a result is still the one at the cursor.
constexpr double kCursorRadius = 105.0; // millimetres
} // namespace

ARZModImageScanGeneric::ARZModImageScanGeneric(AKernel* kernel) : RZModGeneric(kernel) {
    ARZModImageScanGeneric::AttachToKernel();
}

void ARZModImageScanGeneric::Reset() {
    RZModGeneric::Reset();
    resultAtCursor_ = VKF::FoundResult{};
    results_.clear();
    areas_.clear();
    imageProcessing_ = nullptr;
    imageAdapter_ = nullptr;
    cursorX_ = 0;
    cursorY_ = 0;
    fullAnalysis_ = false;
}

void ARZModImageScanGeneric::AttachToKernel() {
    RZModGeneric::AttachToKernel();
    if (auto* kernel = dynamic_cast<RZKernel*>(GetKernel())) {
        imageProcessing_ = dynamic_cast<IDPImageScan*>(kernel->GetProcessingDocument());
        imageAdapter_ = dynamic_cast<RZXAImageScanGeneric*>(kernel->GetAdapter());
    }
}

std::uint8_t ARZModImageScanGeneric::GetEffectiveDiameterIndex() {
    return GetDiameterIndexUse() ? GetDiameterIndex() : GetDetectedDiameterIndex();
}

void ARZModImageScanGeneric::SetDiameterIndexes(std::uint8_t x, std::uint8_t y) {
    if (RZXAImageScanGeneric* adapter = GetImageAdapter()) {
        adapter->SetDiameterIndexPair(x, y);
    }
}

std::uint8_t ARZModImageScanGeneric::GetDiameterIndexX() {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    return adapter ? adapter->GetFirstDiameterIndex() : kNoDiameter;
}

std::uint8_t ARZModImageScanGeneric::GetDiameterIndexY() {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    return adapter ? adapter->GetSecondDiameterIndex() : kNoDiameter;
}

std::uint8_t ARZModImageScanGeneric::GetEffectiveDiameterIndexX() {
    return GetDiameterUseX() ? GetDiameterIndexX() : GetDetectedDiameterIndex();
}

std::uint8_t ARZModImageScanGeneric::GetEffectiveDiameterIndexY() {
    return GetDiameterUseY() ? GetDiameterIndexY() : GetDetectedDiameterIndex();
}

void ARZModImageScanGeneric::SetDiameterUse(bool use, bool x) {
    if (RZXAImageScanGeneric* adapter = GetImageAdapter()) {
        adapter->SetDiameterIndexUseFor(use, x);
        adapter->NotifyChanged();
    }
}

void ARZModImageScanGeneric::SetDiameterUseX(bool use) { SetDiameterUse(use, true); }
void ARZModImageScanGeneric::SetDiameterUseY(bool use) { SetDiameterUse(use, false); }

bool ARZModImageScanGeneric::GetDiameterUseX() {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    return adapter && adapter->GetFirstDiameterIndexUse();
}

bool ARZModImageScanGeneric::GetDiameterUseY() {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    return adapter && adapter->GetSecondDiameterIndexUse();
}

void ARZModImageScanGeneric::SetCursor(std::uint32_t x, std::uint32_t y) {
    cursorX_ = x;
    cursorY_ = y;
}

void ARZModImageScanGeneric::ShowDepthCut(bool show) {
    if (imageProcessing_) {
        imageProcessing_->ShowDepthCut(show);
    }
}

bool ARZModImageScanGeneric::IsDepthCutShown() {
    return imageProcessing_ && imageProcessing_->IsDepthCutShown();
}

void ARZModImageScanGeneric::SetDepthCut(float depth) {
    if (imageProcessing_) {
        imageProcessing_->SetDepthCut(depth, true);
    }
}

float ARZModImageScanGeneric::GetDepthCut() {
    return imageProcessing_ ? imageProcessing_->GetDepthCut() : 0.0f;
}

VKF::ERDResult_Area* ARZModImageScanGeneric::FindResultRecord() {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    return adapter && ReachesDocument() ? adapter->GetAreaResultRecord() : nullptr;
}

VKF::ERDRecording_Area* ARZModImageScanGeneric::FindAreaRecord() {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    return adapter && ReachesDocument() ? adapter->GetRecordingRecord() : nullptr;
}

const VKF::FoundResult& ARZModImageScanGeneric::GetResultAtCursor() {
    resultAtCursor_ = VKF::FoundResult{};
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    VKF::ERDResult_Area* record = adapter && ReachesDocument() ? adapter->GetAreaResultRecord() : nullptr;
    if (record) {
        resultAtCursor_ = record->FindResult(static_cast<float>(cursorX_), static_cast<float>(cursorY_),
                                             VKF::AreaResults::kFindBoth, kCursorRadius);
    }
    return resultAtCursor_;
}

const std::vector<VKF::ResultEntry>& ARZModImageScanGeneric::GetResults() {
    results_.clear();
    if (VKF::ERDResult_Area* record = FindResultRecord()) {
        results_ = record->GetResults();
    }
    return results_;
}

const std::vector<VKF::AreaEntry>& ARZModImageScanGeneric::GetAreas() {
    areas_.clear();
    if (VKF::ERDRecording_Area* record = FindAreaRecord()) {
        areas_ = record->GetAreas();
    }
    return areas_;
}

void ARZModImageScanGeneric::ClearAreas() {
    areas_.clear();
    if (VKF::ERDRecording_Area* record = FindAreaRecord()) {
        record->ClearAreas();
        GetImageAdapter()->NotifyChanged();
    }
}

void ARZModImageScanGeneric::AddArea(const VKF::AreaEntry& area) {
    areas_.push_back(area);
    if (VKF::ERDRecording_Area* record = FindAreaRecord()) {
        record->AddArea(area);
        GetImageAdapter()->NotifyChanged();
    }
}

void ARZModImageScanGeneric::RemoveLastArea() {
    if (areas_.empty()) {
        return;
    }
    areas_.pop_back();
    if (VKF::ERDRecording_Area* record = FindAreaRecord()) {
        record->RemoveLastArea();
        GetImageAdapter()->NotifyChanged();
    }
}

} // namespace MIREL
