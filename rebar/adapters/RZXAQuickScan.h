#pragma once

#include "rebar/adapters/RZXAQuickScanGeneric.h"
#include "rebar/adapters/ScanKindCache.h"

namespace MIREL {

// A quick kind's adapter: between Connect and Disconnect it holds the raw
// quick-scan data and the knowledge base of the current directory. The
// detected diameter index is the one the device stored with the scan.
class RZXAQuickScanKind : public RZXAQuickScanGeneric {
public:
    void Disconnect() override { cache_.Clear(); }
    void Connect() override;
    std::uint8_t GetDetectedDiameterIndex() const override;

    virtual VKF::ARAWDATA* GetRawRecord() const { return cache_.GetRawRecord(); }
    virtual std::uint8_t* GetRawData() const { return cache_.GetRawData(); }
    virtual const std::uint8_t* GetKnowledgeBase() const { return cache_.GetKnowledgeBase(); }
    virtual float GetDiameterValue(std::uint8_t index) const { return cache_.GetDiameterValue(index); }

protected:
    RZXAQuickScanKind(AKernel* kernel, const ScanKindLayout& layout)
        : RZXAQuickScanGeneric(kernel), cache_(layout) {}
    // The device's byte: the diameter index plus 1, 0 for none.
    virtual std::uint8_t GetStoredDiameterByte() const = 0;

private:
    ScanKindCache cache_;
};

// Kind 5.
class RZXAQuickScan : public RZXAQuickScanKind {
public:
    explicit RZXAQuickScan(AKernel* kernel = nullptr) : RZXAQuickScanKind(kernel, kQuickScanMR50) {}
    const char* GetName() const override { return "VKFAdapter.QuickScan.MR50"; }

protected:
    std::uint8_t GetStoredDiameterByte() const override;
};

// Kind 2.
class RZXAQuickScanClassic : public RZXAQuickScanKind {
public:
    explicit RZXAQuickScanClassic(AKernel* kernel = nullptr) : RZXAQuickScanKind(kernel, kQuickScanMT40) {}
    const char* GetName() const override { return "VKFAdapter.QuickScan.Classic"; }

protected:
    std::uint8_t GetStoredDiameterByte() const override;
};

} // namespace MIREL
