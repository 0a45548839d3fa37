#pragma once

#include "rebar/kernel/IActiveBlockScanModel.h"
#include "rebar/models/ARZModImageScanGeneric.h"

#include <cstdint>

namespace MIREL {

class IDPBlockScan;

// The model of a block of 3 x 3 image scans, shown whole or as one selected
// sub-scan. The image-scan operations follow the selected sub-scan: results,
// areas and the result at the cursor reach the document only while one
// sub-scan is shown. View and selection live in the block processing
// document (and, in the variants, in the adapter), never in the model.
class ARZModBlockScanGeneric : public ARZModImageScanGeneric, public virtual IActiveBlockScanModel {
public:
    static constexpr std::uint8_t kSubScans = 9;

    ARZModBlockScanGeneric() = default;
    explicit ARZModBlockScanGeneric(AKernel* kernel);

    const char* GetName() const override { return "Model.BlockScan.Generic"; }
    void Reset() override;
    void AttachToKernel() override;
    // An index of 9 or more selects sub-scan 0.
    virtual void SelectSubScanIndex(std::uint8_t index);
    virtual std::uint8_t GetSubScanIndex();
    virtual void SetSubScanView(bool subScan);
    virtual bool IsSubScanView();

    void ShowFullScan(bool full) override { SetSubScanView(!full); }
    bool IsFullScanShown() override { return !IsSubScanView(); }
    void SelectSubScan(std::uint8_t row, std::uint8_t column) override {
        SelectSubScanIndex(IndexOf(row, column));
    }
    std::uint8_t GetSubScanRow() override { return GetSubScanIndex() / 3; }
    std::uint8_t GetSubScanColumn() override { return GetSubScanIndex() % 3; }

    void SetDiameterIndexes(std::uint8_t x, std::uint8_t y) override;

protected:
    // Row x 3 + column inside the grid, else 0.
    static std::uint8_t IndexOf(std::uint8_t row, std::uint8_t column) {
        return row < 3 && column < 3 ? static_cast<std::uint8_t>(row * 3 + column) : 0;
    }
    bool ReachesDocument() override { return IsSubScanView(); }

private:
    IDPBlockScan* blockProcessing_ = nullptr;
};

} // namespace MIREL
