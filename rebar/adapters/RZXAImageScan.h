#pragma once

#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/adapters/ScanKindCache.h"

namespace MIREL {

// An image kind's adapter: between Connect and Disconnect it holds the raw
// image data, the knowledge base and the scan-origin code of the current
// directory. The origin codes count from 0 on the MR50 line and from 1 on
// the MT40 line.
class RZXAImageScanKind : public RZXAImageScanGeneric {
public:
    void Disconnect() override;
    void Connect() override;
    float GetDiameterValue(std::uint8_t index) const override { return cache_.GetDiameterValue(index); }

    virtual std::uint8_t* GetRawData() const { return cache_.GetRawData(); }
    virtual const std::uint8_t* GetKnowledgeBase() const { return cache_.GetKnowledgeBase(); }
    virtual std::uint16_t GetScanOrigin() const { return origin_; }

protected:
    RZXAImageScanKind(AKernel* kernel, const ScanKindLayout& layout, std::uint16_t firstOrigin)
        : RZXAImageScanGeneric(kernel), cache_(layout), firstOrigin_(firstOrigin), origin_(firstOrigin) {}

private:
    ScanKindCache cache_;
    std::uint16_t firstOrigin_;
    std::uint16_t origin_;
};

// Kind 4.
class RZXAImageScan : public RZXAImageScanKind {
public:
    explicit RZXAImageScan(AKernel* kernel = nullptr) : RZXAImageScanKind(kernel, kImageScanMR50, 0) {}
    const char* GetName() const override { return "VKFAdapter.ImageScan.MR50"; }
};

// Kind 1.
class RZXAImageScanClassic : public RZXAImageScanKind {
public:
    explicit RZXAImageScanClassic(AKernel* kernel = nullptr) : RZXAImageScanKind(kernel, kImageScanMT40, 1) {}
    const char* GetName() const override { return "VKFAdapter.ImageScan.Classic"; }
};

} // namespace MIREL
