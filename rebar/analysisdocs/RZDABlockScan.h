#pragma once

#include "rebar/analysisdocs/RZDAImageScan.h"

#include <cstdint>

namespace MIREL {

class IActiveImageScanModel;

// Block scans: the image-scan analysis of the selected sub-scan, or, asked
// for a full analysis while the block is shown whole, of each of the nine
// sub-scans in turn.
template <typename ImageKind> class RZDABlockScanOf : public ImageKind {
public:
    static constexpr std::uint8_t kNone = 255;
    static constexpr std::uint8_t kSubScans = 9;

    explicit RZDABlockScanOf(AKernel* kernel = nullptr) : ImageKind(kernel) {}

    void Reset() override;
    bool HasResults() override;
    bool HasResultEntries() override;
    void Run() override;
    bool PrepareTrack(std::uint8_t line, std::uint8_t channel, std::uint8_t diameter) override;

    std::uint8_t GetSelectedSubScan() const { return selected_; }

protected:
    void StoreFullProgress(int step) override;

private:
    bool IsSubScanSelected();
    void RunAllSubScans();

    std::uint8_t selected_ = kNone;
    std::uint8_t last_ = kNone;
};

extern template class RZDABlockScanOf<RZDAImageScan>;
extern template class RZDABlockScanOf<RZDAImageScanClassic>;

// Kind 6.
class RZDABlockScan : public RZDABlockScanOf<RZDAImageScan> {
public:
    using RZDABlockScanOf::RZDABlockScanOf;
    const char* GetName() const override { return "DocumentAnalysis.BlockScan.MR50"; }
};

// Kind 7.
class RZDABlockScanTest : public RZDABlockScanOf<RZDAImageScanClassic> {
public:
    using RZDABlockScanOf::RZDABlockScanOf;
    const char* GetName() const override { return "DocumentAnalysis.BlockScan.Test"; }
};

} // namespace MIREL
