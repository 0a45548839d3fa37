/*
 * Declares a quick-scan kind that reads one trace for everything: presence, gaps and signal. The
 * base class drives the calculation and calls the protected overrides, which work on three
 * pointers set by ConnectKind and cleared by ForgetKind.
 */
#pragma once

#include "rebar/processing/RZDPQuickScanGeneric.h"

namespace VKF {
class RDQuickScan;
}

namespace MIREL {

// The MR50 quick scan (kind 5): the middle of the record's three traces,
// which the knowledge base's channel 3 describes.
class RZDPQuickScan : public RZDPQuickScanGeneric {
public:
    using RZDPQuickScanGeneric::RZDPQuickScanGeneric;

    const char* GetName() const override { return "DocumentProcessing.QuickScan.MR50"; }
    std::uint16_t GetLength() override;
    std::uint16_t GetNominalLength() override { return GetLength(); }
    bool IsReversed() override;
    bool GetKindFlag() override { return true; }
    int GetDiameterCount() override;

protected:
    bool IsKind() const override { return true; }
    // Testing record_ and knowledge_ does not cover trace_, which is null if the record returns no
    // trace; GetRawCount then gives 0, so the sample loops never index it.
    bool HasData() const override { return record_ && knowledge_; }
    bool ConnectKind() override;
    void ForgetKind() override;
    std::size_t GetRawCount() const override;
    std::uint16_t GetPresenceSample(std::size_t i) const override { return trace_[i]; }
    std::uint16_t GetGapSample(std::size_t i) const override { return trace_[i]; }
    void PrepareSignal() override;
    bool GetSignal(std::size_t i, float& signal) const override;
    std::uint8_t GetRecordedDiameter() const override;
    float GetDepthOffset() const override;
    int GetDepthCount() const override;
    float GetKnowledgeDepth(int index) const override;
    float GetCurveValue(int diameter, int depth) const override;

private:
    float GetSpacing() const;

    VKF::RDQuickScan* record_ = nullptr;
    const std::uint16_t* trace_ = nullptr;
    const std::uint8_t* knowledge_ = nullptr;
    // Set by PrepareSignal and read by GetSignal for each sample; it depends on the connected
    // record's spacing.
    float factor_ = 0.0f;
};

} // namespace MIREL
