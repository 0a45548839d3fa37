#pragma once

#include "rebar/analysisdocs/RZDAImageScanGeneric.h"

#include <array>

namespace MIREL {

// MR50 image scans: samples, counts and directions of the MR50 raw record.
class RZDAImageScan : public RZDAImageScanGeneric {
public:
    using RZDAImageScanGeneric::RZDAImageScanGeneric;
    const char* GetName() const override { return "DocumentAnalysis.ImageScan.MR50"; }
    bool PrepareTrack(std::uint8_t line, std::uint8_t channel, std::uint8_t diameter) override;
};

// Classic (MT40) image scans: the classic raw record, analysed against its
// knowledge base converted into the MR50 layout.
class RZDAImageScanClassic : public RZDAImageScanGeneric {
public:
    explicit RZDAImageScanClassic(AKernel* kernel = nullptr);
    const char* GetName() const override { return "DocumentAnalysis.ImageScan.Classic"; }
    void Reset() override;
    bool PrepareTrack(std::uint8_t line, std::uint8_t channel, std::uint8_t diameter) override;

private:
    std::array<std::uint8_t, 13720> knowledge_{};
};

} // namespace MIREL
