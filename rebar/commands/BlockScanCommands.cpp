#include "rebar/commands/BlockScanCommands.h"

#include "rebar/kernel/AKernel.h"
#include "rebar/kernel/IActiveBlockScanModel.h"
#include "rebar/kernel/IStatusHolder.h"

#include <cstdint>

namespace MIREL {

namespace {

constexpr std::uint8_t kNoDiameter = 254;

// A place outside 0..255 is outside the grid too, which the model maps to
// sub-scan 0; it must not wrap onto a place inside.
std::uint8_t GridPlace(std::int32_t value) {
    return value < 0 || value > UINT8_MAX ? UINT8_MAX : static_cast<std::uint8_t>(value);
}

void ClearDiameter(IStatusHolder& status) {
    status.SetChanged(true);
    status.SetDiameterUse(false);
    status.SetDiameterIndex(kNoDiameter);
}

} // namespace

void UI_BS_ShowFullScan_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    if (IStatusHolder* status = GetStatusHolder()) {
        ClearDiameter(*status);
        status->SetShowFullBlockScan(true);
    }
    if (auto* block = GetModelAs<IActiveBlockScanModel>()) {
        block->ShowFullScan(true);
    }
    Post(EV_Process);
}

void UI_BS_ShowSubScan_Cmd::Execute() {
    if (!CancelFirst()) {
        return;
    }
    IStatusHolder* status = GetStatusHolder();
    std::int32_t row = 0;
    std::int32_t column = 0;
    if (status) {
        row = status->GetSubScanRow();
        column = status->GetSubScanColumn();
        status->SetShowFullBlockScan(false);
    }
    if (auto* block = GetModelAs<IActiveBlockScanModel>()) {
        block->SelectSubScan(GridPlace(row), GridPlace(column));
        block->ShowFullScan(false);
        if (status) {
            status->SetChanged(true);
            status->SetDiameterUse(block->GetDiameterIndexUse());
            status->SetDiameterIndex(block->GetDiameterIndex());
        }
    } else if (status) {
        ClearDiameter(*status);
    }
    Post(EV_Process);
}

} // namespace MIREL
