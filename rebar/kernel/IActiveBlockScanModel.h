#pragma once

#include "rebar/kernel/IActiveImageScanModel.h"

#include <cstdint>

namespace MIREL {

// A 3 x 3 block of image scans, shown whole or as one selected sub-scan at
// row index / 3 and column index % 3.
class IActiveBlockScanModel : public virtual IActiveImageScanModel {
public:
    virtual void ShowFullScan(bool full) = 0;
    virtual bool IsFullScanShown() = 0;
    // A place outside the grid selects sub-scan 0.
    virtual void SelectSubScan(std::uint8_t row, std::uint8_t column) = 0;
    virtual bool HasSubScan(std::uint8_t row, std::uint8_t column) = 0;
    virtual std::uint8_t GetSubScanRow() = 0;
    virtual std::uint8_t GetSubScanColumn() = 0;
};

} // namespace MIREL
