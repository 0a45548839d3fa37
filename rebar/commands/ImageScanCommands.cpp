#include "rebar/commands/ImageScanCommands.h"

#include "rebar/kernel/AKernel.h"
#include "rebar/kernel/IActiveImageScanModel.h"
#include "rebar/kernel/IStatusHolder.h"

#include <cstdint>

namespace MIREL {

namespace {

constexpr std::int32_t kDefaultDepthCut = 125;     // millimetres, the status holder's maximum
constexpr std::int32_t kDefaultIncreasedCut = 100; // without a status holder
constexpr std::int32_t kDefaultDecreasedCut = 95;
constexpr std::uint8_t kNoDiameter = 254;
// The calibration state of a calibration that is about to run.
constexpr std::int32_t kCalibrationStarted = 0;

std::int32_t DepthCutMax(const IStatusHolder* status) {
    return status ? status->GetDepthCutMax() : kDefaultDepthCut;
}

} // namespace

// Analysis.

void UI_IS_StartAnalysis_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    if (IActiveModel* model = GetModel(); status && model) {
        if (auto* image = GetModelAs<IActiveImageScanModel>()) {
            image->SetCursor(static_cast<std::uint32_t>(status->GetCursorX()),
                             static_cast<std::uint32_t>(status->GetCursorY()));
        }
        status->SetChanged(true);
    }
    Post(EV_Analyse);
}

void UI_IS_StartFullAnalysis_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    if (IActiveModel* model = GetModel(); status && model) {
        if (auto* image = GetModelAs<IActiveImageScanModel>()) {
            image->SetFullAnalysis(true);
        }
        status->SetChanged(true);
    }
    Post(EV_Analyse);
}

// Depth cut.

void UI_IS_ShowDepthCut_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    const std::int32_t depth = DepthCutMax(status);
    if (status) {
        status->SetDepthCut(depth);
    }
    if (auto* image = GetModelAs<IActiveImageScanModel>()) {
        image->SetDepthCut(static_cast<float>(depth));
        image->ShowDepthCut(true);
    }
    Post(EV_Process);
}

void UI_IS_HideDepthCut_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    const std::int32_t depth = DepthCutMax(GetStatusHolder());
    if (auto* image = GetModelAs<IActiveImageScanModel>()) {
        image->SetDepthCut(static_cast<float>(depth));
        image->ShowDepthCut(false);
    }
    Post(EV_Process);
}

void UI_IS_IncDepthCut_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    std::int32_t depth = kDefaultIncreasedCut;
    if (status) {
        // Compared unsigned, as the device does: a negative maximum limits nothing.
        const auto raised = static_cast<std::uint32_t>(status->GetDepthCut() + status->GetDepthCutStep());
        const auto limit = static_cast<std::uint32_t>(status->GetDepthCutMax());
        depth = static_cast<std::int32_t>(raised > limit ? limit : raised);
        status->SetDepthCut(depth);
    }
    if (auto* image = GetModelAs<IActiveImageScanModel>()) {
        image->SetDepthCut(static_cast<float>(depth));
    }
    Post(EV_Process);
}

void UI_IS_DecDepthCut_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    std::int32_t depth = kDefaultDecreasedCut;
    if (status) {
        const std::int32_t current = status->GetDepthCut();
        const std::int32_t step = status->GetDepthCutStep();
        depth = current < step ? 0 : current - step;
        status->SetDepthCut(depth);
    }
    if (auto* image = GetModelAs<IActiveImageScanModel>()) {
        image->SetDepthCut(static_cast<float>(depth));
    }
    Post(EV_Process);
}

// Diameters.

void UI_IS_DiameterChange_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    std::uint8_t x = kNoDiameter;
    std::uint8_t y = kNoDiameter;
    bool useX = false;
    bool useY = false;
    if (status) {
        x = status->GetDiameterIndexX();
        y = status->GetDiameterIndexY();
        useX = status->GetDiameterUseX();
        useY = status->GetDiameterUseY();
        status->SetChanged(true);
    }
    auto* image = GetModelAs<IActiveImageScanModel>();
    if (!image) {
        SetChanged(false);
        return;
    }
    if (image->GetDiameterIndexX() == x && image->GetDiameterIndexY() == y &&
        image->GetDiameterUseX() == useX && image->GetDiameterUseY() == useY &&
        image->GetEffectiveDiameterIndex() == x) {
        return;
    }
    const std::uint8_t count = image->GetDiameterCount();
    image->ClearResults();
    if (x >= count) {
        x = kNoDiameter;
        useX = false;
    }
    if (y >= count) {
        y = kNoDiameter;
        useY = false;
    }
    image->SetDiameterIndexes(x, y);
    image->SetDiameterUseX(useX);
    image->SetDiameterUseY(useY);
    image->ResetCalibration();
    const bool refused = (useX && image->GetDiameterIndexX() != x) || useX != image->GetDiameterUseX() ||
                         (useY && image->GetDiameterIndexY() != y) || useY != image->GetDiameterUseY();
    if (status) {
        status->SetDiameterIndexes(image->GetDiameterIndexX(), image->GetDiameterIndexY());
        status->SetDiameterUseX(image->GetDiameterUseX());
        status->SetDiameterUseY(image->GetDiameterUseY());
    }
    if (refused) {
        SetChanged(false);
    } else {
        Post(EV_Process);
    }
}

// Calibration.

void UI_IS_DoCalibrate_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    if (IActiveModel* model = GetModel(); status && model) {
        if (auto* image = GetModelAs<IActiveImageScanModel>()) {
            image->SetCursor(static_cast<std::uint32_t>(status->GetCursorX()),
                             static_cast<std::uint32_t>(status->GetCursorY()));
            image->SetCalibratedDiameterCode(status->GetReferenceDiameterCode());
            image->SetCalibratedCover(status->GetReferenceCover());
            image->SetCalibrationByte(status->GetReferenceValue());
        }
        status->SetChanged(true);
        status->SetCalibrationState(kCalibrationStarted);
    }
    Post(EV_Calibrate);
}

void UI_IS_UseCalbration_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    IActiveModel* model = GetModel();
    if (!status || !model) {
        return;
    }
    if (!model->IsCalibrationUsed()) {
        model->UseCalibration();
        status->SetDiameterIndex(model->GetDiameterIndex());
        status->SetDiameterUse(model->GetDiameterIndexUse());
        status->SetReferenceDiameterCode(model->GetCalibratedDiameterCode());
        status->SetReferenceCover(model->GetCalibratedCover());
        status->SetReferenceValue(model->GetCalibrationByte());
        Post(EV_Process);
    }
    status->SetChanged(true);
}

void UI_IS_ResetCalbration_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    IActiveModel* model = GetModel();
    if (!status || !model) {
        return;
    }
    if (model->IsCalibrationUsed()) {
        model->ResetCalibration();
        Post(EV_Process);
    }
    status->SetChanged(true);
}

} // namespace MIREL
