#pragma once

#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/processing/RZDPImageScan.h"
#include "rebar/processing/RZDPImageScanClassic.h"

#include <array>

namespace MIREL {

// A block of 3 x 3 image scans on top of the image part of its line: the
// image part always holds the sub-scan selected last. The whole block is a
// 198 x 198 picture of 66 x 66 tiles, each the 3 x 3 mean of its
// sub-scan's level image, kept in a cache until connect or reset; a stored
// preview stands in for assembling it. In single mode one sub-scan is shown
// at full size.
template <typename ImagePart, typename BlockAdapter>
class RZDPBlockScanOf : public ImagePart, public virtual IDPBlockScan {
public:
    static constexpr std::uint8_t kSubScans = 9;
    static constexpr int kTile = 66;

    explicit RZDPBlockScanOf(AKernel* kernel) : ImagePart(kernel) {}

    void Reset() override;
    void Connect() override;
    bool RunImage() override;
    void AfterRun() override;

    const std::uint8_t* GetImage() override { return blockImage_.data(); }
    float GetCrossSection(std::int32_t position, bool vertical) override;
    void FillSignedCrossSection(std::int32_t position, bool vertical) override;
    bool IsOverlayValid() override { return single_ && ImagePart::IsOverlayValid(); }

    void SetSubScan(std::uint8_t index) override { selected_ = index < kSubScans ? index : 0; }
    std::uint8_t GetSubScan() override { return selected_; }
    void SetSingleMode(bool on) override { single_ = on; }
    bool IsSingleMode() override { return single_; }

    // Points the adapter and the image part at the selected sub-scan; quiet
    // keeps the adapter in sub-scan mode and the block's picture flags.
    void SelectSubScan(bool quiet);
    // The stored preview into the block image; false when there is none.
    bool LoadStoredPreview();
    // Image runs of sub-scans since construction, for the display's cost.
    int GetSubScanRunCount() const { return subScanRuns_; }

private:
    using Base = RZDPImageScanGeneric;

    BlockAdapter* GetBlockAdapter() const;
    void ClearBlock();
    bool RunSubScan();
    void ShrinkIntoTile(std::uint8_t index);
    bool WritePreview();

    std::array<std::uint8_t, Base::kSize * Base::kSize> blockImage_{};
    std::array<std::uint8_t, Base::kSize * Base::kSize> cachedImage_{};
    std::array<bool, kSubScans> present_{};
    bool cacheValid_ = false;
    bool assembling_ = false;
    bool single_ = false;
    std::uint8_t selected_ = 0;
    int subScanRuns_ = 0;
};

extern template class RZDPBlockScanOf<RZDPImageScan, RZXABlockScan>;
extern template class RZDPBlockScanOf<RZDPImageScanClassic, RZXABlockScanTest>;

// Kind 6.
class RZDPBlockScan : public RZDPBlockScanOf<RZDPImageScan, RZXABlockScan> {
public:
    explicit RZDPBlockScan(AKernel* kernel = nullptr) : RZDPBlockScanOf(kernel) {}
    const char* GetName() const override { return "DocumentProcessing.BlockScan.MR50"; }
};

// Kind 7.
class RZDPBlockScanTest : public RZDPBlockScanOf<RZDPImageScanClassic, RZXABlockScanTest> {
public:
    explicit RZDPBlockScanTest(AKernel* kernel = nullptr) : RZDPBlockScanOf(kernel) {}
    const char* GetName() const override { return "DocumentProcessing.BlockScan.Test"; }
};

} // namespace MIREL
