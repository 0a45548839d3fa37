#pragma once

#include "rebar/kernel/DocumentModules.h"
#include "rebar/kernel/ProcessingInterfaces.h"

#include <array>
#include <cstdint>
#include <vector>

namespace MIREL {

class RZXAQuickScanGeneric;

// The shared layer of the quick-scan processing documents: every sample of
// the one recorded line becomes a cover in whole millimetres through the
// knowledge base's curve of the chosen diameter, or 65535 where there is
// no bar signal. The kinds supply the samples, the signal of a sample and
// the curve; on this layer alone the kind operations report that they are
// missing.
class RZDPQuickScanGeneric : public ARZDocumentProcessing, public virtual IDPQuickScan {
public:
    static constexpr std::size_t kMaxCount = 20000;
    static constexpr int kProfileSize = 198;
    static constexpr std::uint16_t kNoCover = 65535;
    static constexpr int kCurveSize = 20;

    explicit RZDPQuickScanGeneric(AKernel* kernel = nullptr) : ARZDocumentProcessing(kernel) {}

    const char* GetName() const override { return "DocumentProcessing.QuickScan.Generic"; }
    void AttachToKernel() override { Connect(); }
    void Reset() override;

    // IDocumentProcessing
    void Run() override;
    int Run(void*) override {
        Run();
        return 0;
    }
    void Start() override;
    void AfterRun() override;

    // IDPQuickScan
    const std::uint16_t* GetCovers() override { return covers_.data(); }
    void SetDiameterIndex(std::uint8_t index) override;
    std::uint8_t GetDiameterIndex(bool autoCode) override;
    std::uint16_t GetLength() override;
    std::uint16_t GetNominalLength() override;
    bool IsReversed() override;
    std::uint16_t GetCount() override { return count_; }
    bool GetKindFlag() override;
    const std::vector<std::uint16_t>& GetGapPositions() override { return gaps_; }

    // The module operations of the family.
    virtual void Connect();
    virtual bool StoreThumbnail();
    virtual bool StorePreview();
    virtual void BuildGapList();
    virtual void ComputeCovers();
    virtual bool IsReady() { return HasData(); }
    virtual int GetDiameterCount() { return 0; }

    // Twice the smallest cover below 100 mm per column, 0 for none.
    const std::uint8_t* GetCoverProfile() const { return profile_.data(); }
    std::uint8_t GetDiameterIndexInUse() const { return indexInUse_; }

protected:
    // Whether this is a kind and not the shared layer alone.
    virtual bool IsKind() const { return false; }
    virtual bool HasData() const { return false; }
    // Takes the kind's references; false without the kind's adapter.
    virtual bool ConnectKind() { return false; }
    virtual void ForgetKind() {}
    // The number of samples the record holds, before the buffer's limit.
    virtual std::size_t GetRawCount() const { return 0; }
    // The sample that decides whether a position was recorded.
    virtual std::uint16_t GetPresenceSample(std::size_t) const { return 0; }
    // The sample the gap list follows.
    virtual std::uint16_t GetGapSample(std::size_t) const { return 0; }
    virtual bool MirrorGaps() { return IsReversed(); }
    // Called once before the samples; the signal of sample i (i >= 3) in
    // knowledge-base units, false where the record gives none.
    virtual void PrepareSignal() {}
    virtual bool GetSignal(std::size_t, float&) const { return false; }
    virtual std::uint8_t GetRecordedDiameter() const { return 0; }
    virtual float GetDepthOffset() const { return 0.0f; }
    virtual int GetDepthCount() const { return 0; }
    virtual float GetKnowledgeDepth(int) const { return 0.0f; }
    virtual float GetCurveValue(int, int) const { return 0.0f; }

    RZXAQuickScanGeneric* GetQuickAdapter() const;
    void ReportKindError();
    // The four-sample difference at i of a row of samples.
    static int Difference(const std::uint16_t* row, std::size_t i);

    bool thumbnailPresent_ = false;
    bool previewPresent_ = false;
    bool busy_ = false;

private:
    void Invalidate(std::size_t i);
    std::uint16_t CoverOf(float signal) const;
    void BuildProfile();
    std::uint8_t DefaultIndex();

    std::array<std::uint16_t, kMaxCount> covers_{};
    std::array<float, kCurveSize> curve_{};
    std::uint16_t count_ = 0;
    std::vector<std::uint16_t> gaps_;
    bool gapsDirty_ = true;
    std::array<std::uint8_t, kProfileSize> profile_{};
    bool diameterChosen_ = false;
    std::uint8_t chosenIndex_ = 2;
    std::uint8_t indexInUse_ = 0;
};

} // namespace MIREL
