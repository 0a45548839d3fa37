#include "rebar/models/ARZModBlockScanGeneric.h"

#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/kernel/ProcessingInterfaces.h"

namespace MIREL {

ARZModBlockScanGeneric::ARZModBlockScanGeneric(AKernel* kernel) : ARZModImageScanGeneric(kernel) {
    ARZModBlockScanGeneric::AttachToKernel();
}

void ARZModBlockScanGeneric::Reset() {
    ARZModImageScanGeneric::Reset();
    blockProcessing_ = nullptr;
}

void ARZModBlockScanGeneric::AttachToKernel() {
    ARZModImageScanGeneric::AttachToKernel();
    blockProcessing_ = dynamic_cast<IDPBlockScan*>(GetProcessingDocument());
}

void ARZModBlockScanGeneric::SelectSubScanIndex(std::uint8_t index) {
    if (blockProcessing_) {
        blockProcessing_->SetSubScan(index < kSubScans ? index : 0);
    }
}

std::uint8_t ARZModBlockScanGeneric::GetSubScanIndex() {
    return blockProcessing_ ? blockProcessing_->GetSubScan() : 0;
}

void ARZModBlockScanGeneric::SetSubScanView(bool subScan) {
    if (blockProcessing_) {
        blockProcessing_->SetSingleMode(subScan);
    }
}

bool ARZModBlockScanGeneric::IsSubScanView() { return blockProcessing_ && blockProcessing_->IsSingleMode(); }

void ARZModBlockScanGeneric::SetDiameterIndexes(std::uint8_t x, std::uint8_t y) {
    if (RZXAImageScanGeneric* adapter = GetImageAdapter()) {
        adapter->SetDiameterIndexPair(x, y);
        // A block's diameters are always the chosen ones.
        adapter->SetDiameterIndexUse(true);
    }
}

} // namespace MIREL
