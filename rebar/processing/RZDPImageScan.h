#pragma once

#include "rebar/processing/RZDPImageScanGeneric.h"

namespace MIREL {

// The MR50 image scan (kind 4): the raw record and knowledge base of the
// kernel's MR50 image adapter, channel factors from the knowledge base and
// scan origins 0-3.
class RZDPImageScan : public RZDPImageScanGeneric {
public:
    explicit RZDPImageScan(AKernel* kernel = nullptr);

    const char* GetName() const override { return "DocumentProcessing.ImageScan.MR50"; }
    std::uint8_t MapChannel(std::uint8_t line, std::uint8_t channel, bool apply) override;
    void ComputeChannelFactors() override;
    LineGeometry GetLineGeometry(std::uint8_t line) override;

protected:
    bool IsKind() const override { return true; }
    void ResetImagePart() override;
    void ConnectKind() override;
    int GetDiameterCount() const override;
    int GetDepthCount() const override;
    float GetKnowledgeDepth(int index) const override;
    float GetResponse(int row, int diameter, int depth) const override;

private:
    std::uint16_t origin_ = 0;
};

} // namespace MIREL
