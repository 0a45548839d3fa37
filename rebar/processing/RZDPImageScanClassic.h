#pragma once

#include "rebar/processing/RZDPImageScanGeneric.h"

namespace MIREL {

// The MT40 image scan (kind 1). Its knowledge base has no channel
// dimension: the channels differ by their scale, calibration value x
// numerator / denominator, which turns gradients into knowledge-base units.
// Scan origins count from 1.
class RZDPImageScanClassic : public RZDPImageScanGeneric {
public:
    explicit RZDPImageScanClassic(AKernel* kernel = nullptr);

    const char* GetName() const override { return "DocumentProcessing.ImageScan.Classic"; }
    std::uint8_t MapChannel(std::uint8_t line, std::uint8_t channel, bool apply) override;
    void ComputeChannelFactors() override { factors_.fill(1.0f); }
    LineGeometry GetLineGeometry(std::uint8_t line) override;

    // The scale of a channel; 0 without a raw record.
    float GetChannelScale(int channel) const;

protected:
    bool IsKind() const override { return true; }
    void ResetImagePart() override;
    void ConnectKind() override;
    int GetDiameterCount() const override;
    int GetDepthCount() const override;
    float GetKnowledgeDepth(int index) const override;
    float GetResponse(int row, int diameter, int depth) const override;
    float GetRowScale(int row) const override { return GetChannelScale(row); }
    bool GetRangeScales(std::array<float, kChannels>& scales, bool& multiply) const override;
    bool GetCrossSectionFactor(int channel, float& factor) const override;

private:
    std::uint16_t origin_ = 1;
};

} // namespace MIREL
