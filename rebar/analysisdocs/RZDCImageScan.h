#pragma once

#include "rebar/analysisdocs/RZDCImageScanGeneric.h"

#include <array>

namespace MIREL {

// MR50 image scans.
class RZDCImageScan : public RZDCImageScanGeneric {
public:
    using RZDCImageScanGeneric::RZDCImageScanGeneric;
    const char* GetName() const override { return "DocumentCalibration.ImageScan.MR50"; }
    bool PrepareLine(std::uint8_t line) override;
};

// MR50 block scans: the selected sub-scan, calibration for the whole block.
class RZDCBlockScan : public RZDCImageScan {
public:
    using RZDCImageScan::RZDCImageScan;
    const char* GetName() const override { return "DocumentCalibration.BlockScan.MR50"; }
    bool CanCalibrate() override;
    void Run() override;
    bool PrepareLine(std::uint8_t line) override {
        return CanCalibrate() && RZDCImageScan::PrepareLine(line);
    }
};

// Classic (MT40) image scans, against their converted knowledge base.
class RZDCImageScanClassic : public RZDCImageScanGeneric {
public:
    explicit RZDCImageScanClassic(AKernel* kernel = nullptr);
    const char* GetName() const override { return "DocumentCalibration.ImageScan.Classic"; }
    void ClearDocument() override;
    bool PrepareLine(std::uint8_t line) override;

private:
    std::array<std::uint8_t, 13720> knowledge_{};
};

// Classic block scans.
class RZDCBlockScanTest : public RZDCImageScanClassic {
public:
    using RZDCImageScanClassic::RZDCImageScanClassic;
    const char* GetName() const override { return "DocumentCalibration.BlockScan.Classic"; }
    bool CanCalibrate() override;
    void Run() override;
    bool PrepareLine(std::uint8_t line) override {
        return CanCalibrate() && RZDCImageScanClassic::PrepareLine(line);
    }
};

} // namespace MIREL
