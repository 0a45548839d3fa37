#include "rebar/commands/QuickScanCommands.h"

#include "rebar/kernel/AKernel.h"
#include "rebar/kernel/IActiveQuickScanModel.h"
#include "rebar/kernel/IStatusHolder.h"

#include <cstdint>

namespace MIREL {

namespace {

constexpr std::uint8_t kDefaultDiameterIndex = 2;
constexpr std::uint8_t kNoDiameter = 254;

} // namespace

void UI_QS_DiameterChange_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    std::uint8_t index = kDefaultDiameterIndex;
    bool use = false;
    if (status) {
        index = status->GetDiameterIndex();
        use = status->GetDiameterUse();
        status->SetChanged(true);
    }
    IActiveModel* model = GetModel();
    if (!model) {
        SetChanged(false);
        return;
    }
    if (model->GetDiameterIndex() == index && model->GetDiameterIndexUse() == use &&
        model->GetEffectiveDiameterIndex() == index) {
        return;
    }
    model->ClearResults();
    model->SetDiameterIndex(use ? index : model->GetDetectedDiameterIndex());
    if (index < model->GetDiameterCount()) {
        model->SetDiameterIndexUse(use);
    } else {
        model->SetDiameterIndex(model->GetDetectedDiameterIndex());
        model->SetDiameterIndexUse(false);
    }
    const bool refused = index < kNoDiameter &&
                         ((use && model->GetDiameterIndex() != index) || model->GetDiameterIndexUse() != use);
    if (status) {
        status->SetDiameterIndex(model->GetDiameterIndex());
        status->SetDiameterUse(model->GetDiameterIndexUse());
    }
    if (refused) {
        SetChanged(false);
    } else {
        Post(EV_Process);
    }
}

void UI_QS_StartAnalysis_Cmd::Execute() { Post(EV_Analyse); }

void UI_QS_ZoomIn_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    if (auto* quick = GetModelAs<IActiveQuickScanModel>()) {
        const std::uint8_t level = quick->GetZoomLevel();
        if (!quick->IsZoomed()) {
            quick->SetZoomed(true);
        } else if (level < UINT8_MAX) {
            // The display refuses levels above its deepest.
            quick->SetZoomLevel(static_cast<std::uint8_t>(level + 1));
        }
    }
    Post(EV_Draw);
}

void UI_QS_ZoomOut_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    if (auto* quick = GetModelAs<IActiveQuickScanModel>()) {
        const std::uint8_t level = quick->GetZoomLevel();
        if (level > 0) {
            // Level 0 switches the zoom off.
            quick->SetZoomLevel(static_cast<std::uint8_t>(level - 1));
        }
        IStatusHolder* status = GetStatusHolder();
        if (!quick->IsZoomed() && status) {
            status->SetQuickScanZoomFlag(false);
        }
    }
    Post(EV_Draw);
}

void UI_QS_MoveZoomLeft_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    if (auto* quick = GetModelAs<IActiveQuickScanModel>(); quick && quick->IsZoomed()) {
        const std::int32_t position = quick->GetZoomPosition();
        if (position > 0) {
            quick->SetZoomPosition(position - 1);
        }
    }
    Post(EV_Draw);
}

void UI_QS_MoveZoomRight_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    if (auto* quick = GetModelAs<IActiveQuickScanModel>(); quick && quick->IsZoomed()) {
        // The display keeps the window inside the scan.
        quick->SetZoomPosition(quick->GetZoomPosition() + 1);
    }
    Post(EV_Draw);
}

void UI_QS_ShowDefault_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    if (auto* quick = GetModelAs<IActiveQuickScanModel>()) {
        quick->SetZoomed(false);
    }
    Post(EV_Draw);
}

} // namespace MIREL
