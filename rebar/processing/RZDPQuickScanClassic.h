#pragma once

#include "rebar/processing/RZDPQuickScanGeneric.h"

#include <array>

namespace MIREL {

// The MT40 quick scan (kind 2). Its recording mode decides the number of
// samples and whether three channels were recorded side by side as rows
// 6666 samples apart; the signal then sums the three rows, each scaled by
// its channel's calibration.
class RZDPQuickScanClassic : public RZDPQuickScanGeneric {
public:
    using RZDPQuickScanGeneric::RZDPQuickScanGeneric;

    const char* GetName() const override { return "DocumentProcessing.QuickScan.Classic"; }
    std::uint16_t GetLength() override;
    std::uint16_t GetNominalLength() override;
    bool IsReversed() override;
    bool GetKindFlag() override { return false; }
    int GetDiameterCount() override;

protected:
    bool IsKind() const override { return true; }
    bool HasData() const override { return raw_ && knowledge_; }
    bool ConnectKind() override;
    void ForgetKind() override;
    std::size_t GetRawCount() const override;
    std::uint16_t GetPresenceSample(std::size_t i) const override { return Row(0)[i]; }
    std::uint16_t GetGapSample(std::size_t i) const override { return Row(IsThreeRows() ? 1 : 0)[i]; }
    bool MirrorGaps() override { return false; }
    void PrepareSignal() override;
    bool GetSignal(std::size_t i, float& signal) const override;
    std::uint8_t GetRecordedDiameter() const override;
    float GetDepthOffset() const override;
    int GetDepthCount() const override;
    float GetKnowledgeDepth(int index) const override;
    float GetCurveValue(int diameter, int depth) const override;

private:
    std::uint8_t GetMode() const;
    bool IsThreeRows() const;
    const std::uint16_t* Row(std::size_t row) const;

    std::uint8_t* raw_ = nullptr;
    const std::uint8_t* knowledge_ = nullptr;
    // Per row: the weight of its difference, and whether the record gives one.
    std::array<float, 3> weights_{};
    std::array<bool, 3> weighted_{};
};

} // namespace MIREL
