#pragma once

#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/records/ERDResult_Area.h"

namespace MIREL {

// What the block-scan helper needs of its adapter.
class IBlockScanSupporter {
public:
    virtual ~IBlockScanSupporter() = default;
    virtual void NotifyChanged() = 0;
    virtual RZVKFDataHolder* GetDataHolder() const = 0;
    virtual VKF::VKF_Dir* GetRootDirectory() const = 0;
    virtual VKF::XT_DIAMETERINDEX_USE* CreateDiameterIndexUseNode(VKF::VKF_Dir* directory) = 0;
    virtual VKF::XT_DIAMETERINDEX* CreateDiameterIndexNode(VKF::VKF_Dir* directory) = 0;
};

// The block of nine image scans in a 3 x 3 grid: sub-scan n lies in slot
// 11 + n of the root, at column n mod 3 and row n div 3, its origin 600 mm
// per column and row from the block's. The helper keeps the sub-scan mode,
// the selected sub-scan and the results of the whole block merged into one
// record.
class RZXABlockScanHelper {
public:
    static constexpr std::uint8_t kSubScans = 9;
    static constexpr std::uint32_t kFirstSubScanSlot = 11;
    static constexpr float kSubScanSize = 600.0f;

    explicit RZXABlockScanHelper(IBlockScanSupporter* supporter) : supporter_(supporter) {}

    void SetSubScanMode(bool on) { mode_ = on; }
    bool IsSubScanMode() const { return mode_; }
    // An index of 9 or more selects sub-scan 0.
    void SelectSubScan(std::uint8_t index) { index_ = index < kSubScans ? index : 0; }
    std::uint8_t GetSelectedSubScan() const { return index_; }
    // In sub-scan mode with an index below 9.
    bool IsSubScanSelected() const { return mode_ && index_ < kSubScans; }

    VKF::VKF_Dir* GetSubScan(std::uint8_t index) const;
    // The selected sub-scan's directory; null outside sub-scan mode.
    VKF::VKF_Dir* GetSelectedDirectory() const;

    // In sub-scan mode on the selected sub-scan, otherwise on the root and
    // every sub-scan; each directory changed is announced.
    void SetDiameterIndexUse(bool use);
    void SetDiameterIndexPair(std::uint8_t first, std::uint8_t second);
    // Empties the area results of the selected sub-scan in sub-scan mode,
    // of every sub-scan otherwise; the work-done marks stay.
    void ClearResults();
    // Outside sub-scan mode: at least one sub-scan, and every one complete.
    bool AreAllResultsComplete() const;
    // The entries of every sub-scan at their place in the block; rebuilt on
    // every call.
    VKF::ERDResult_Area* MergeResults();
    void ClearMergedResults() { merged_.ClearResults(); }

private:
    // The directories a diameter setting reaches.
    std::vector<VKF::VKF_Dir*> GetDiameterTargets() const;

    IBlockScanSupporter* supporter_;
    VKF::ERDResult_Area merged_{true};
    bool mode_ = false;
    std::uint8_t index_ = 0;
};

// A block adapter over the image kind of its line: the current directory is
// the selected sub-scan in sub-scan mode and the root otherwise;
// calibration, thumbnail and preview belong to the whole block.
template <typename ImageKind> class RZXABlockScanOf : public ImageKind {
public:
    // Lets the helper reach its adapter.
    class BSSMediator : public IBlockScanSupporter {
    public:
        explicit BSSMediator(RZXABlockScanOf* owner) : owner_(owner) {}
        void NotifyChanged() override { owner_->NotifyChanged(); }
        RZVKFDataHolder* GetDataHolder() const override { return owner_->GetDataHolder(); }
        VKF::VKF_Dir* GetRootDirectory() const override { return owner_->GetRootDirectory(); }
        VKF::XT_DIAMETERINDEX_USE* CreateDiameterIndexUseNode(VKF::VKF_Dir* directory) override {
            return owner_->CreateDiameterIndexUseNode(directory);
        }
        VKF::XT_DIAMETERINDEX* CreateDiameterIndexNode(VKF::VKF_Dir* directory) override {
            return owner_->CreateDiameterIndexNode(directory);
        }

    private:
        RZXABlockScanOf* owner_;
    };

    explicit RZXABlockScanOf(AKernel* kernel) : ImageKind(kernel) {}
    RZXABlockScanOf(const RZXABlockScanOf&) = delete;
    RZXABlockScanOf& operator=(const RZXABlockScanOf&) = delete;

    VKF::VKF_Dir* GetDirectory() const override;
    VKF::VKF_Dir* GetCalibrationDirectory() const override { return this->GetRootDirectory(); }
    void Disconnect() override;
    void Connect() override;
    bool HasThumbnail() const override;
    bool HasPreview() const override;
    void SetDiameterIndexUse(bool use) override { helper_.SetDiameterIndexUse(use); }
    void SetDiameterIndexPair(std::uint8_t first, std::uint8_t second) override {
        helper_.SetDiameterIndexPair(first, second);
    }
    void ClearResults() override { helper_.ClearResults(); }
    bool AreResultsComplete() const override;
    VKF::ERDResult_Area* GetAreaResultRecord() override;

    virtual bool HasSubScan(std::uint8_t index) const;
    virtual void SelectSubScan(std::uint8_t index);
    virtual std::uint8_t GetSelectedSubScan() const { return helper_.GetSelectedSubScan(); }
    virtual void SetSubScanMode(bool on);
    virtual bool IsSubScanMode() const { return helper_.IsSubScanMode(); }

private:
    // The image kind's connect on the selected sub-scan, else its disconnect.
    void ReconnectSubScan();

    BSSMediator mediator_{this};
    RZXABlockScanHelper helper_{&mediator_};
};

extern template class RZXABlockScanOf<RZXAImageScan>;
extern template class RZXABlockScanOf<RZXAImageScanClassic>;

// Kind 6.
class RZXABlockScan : public RZXABlockScanOf<RZXAImageScan> {
public:
    explicit RZXABlockScan(AKernel* kernel = nullptr) : RZXABlockScanOf(kernel) {}
    const char* GetName() const override { return "VKFAdapter.BlockScan.MR50"; }
    const std::string& GetVersion() const override { return GetVersionOf(GetRootDirectory()); }
};

// Kind 7.
class RZXABlockScanTest : public RZXABlockScanOf<RZXAImageScanClassic> {
public:
    explicit RZXABlockScanTest(AKernel* kernel = nullptr) : RZXABlockScanOf(kernel) {}
    const char* GetName() const override { return "VKFAdapter.BlockScan.Test"; }
};

} // namespace MIREL
