#pragma once

#include "rebar/kernel/IActiveImageScanModel.h"
#include "rebar/models/RZModGeneric.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ResultEntry.h"

#include <cstdint>
#include <vector>

namespace VKF {
class ERDResult_Area;
} // namespace VKF

namespace MIREL {

class IDPImageScan;
class RZXAImageScanGeneric;

// The model of an area scan: the diameters of the two bar layers, the cursor,
// the depth cut of the processing document, the results and the recorded
// areas. Results and areas are copies of the document's, refilled on every
// get; the area operations change copy and document together.
class ARZModImageScanGeneric : public RZModGeneric, public virtual IActiveImageScanModel {
public:
    ARZModImageScanGeneric() = default;
    explicit ARZModImageScanGeneric(AKernel* kernel);

    const char* GetName() const override { return "Model.ImageScan.Generic"; }
    void Reset() override;
    void AttachToKernel() override;

    std::uint8_t GetEffectiveDiameterIndex() override;

    void SetDiameterIndexes(std::uint8_t x, std::uint8_t y) override;
    std::uint8_t GetDiameterIndexX() override;
    std::uint8_t GetDiameterIndexY() override;
    std::uint8_t GetEffectiveDiameterIndexX() override;
    std::uint8_t GetEffectiveDiameterIndexY() override;
    void SetDiameterUseX(bool use) override;
    void SetDiameterUseY(bool use) override;
    bool GetDiameterUseX() override;
    bool GetDiameterUseY() override;
    void SetCursor(std::uint32_t x, std::uint32_t y) override;
    std::uint32_t GetCursorX() override { return cursorX_; }
    std::uint32_t GetCursorY() override { return cursorY_; }
    void ShowDepthCut(bool show) override;
    bool IsDepthCutShown() override;
    void SetDepthCut(float depth) override;
    float GetDepthCut() override;
    void SetFullAnalysis(bool full) override { fullAnalysis_ = full; }
    bool IsFullAnalysis() override { return fullAnalysis_; }
    const VKF::FoundResult& GetResultAtCursor() override;
    const std::vector<VKF::ResultEntry>& GetResults() override;
    const std::vector<VKF::AreaEntry>& GetAreas() override;
    void ClearAreas() override;
    void AddArea(const VKF::AreaEntry& area) override;
    void RemoveLastArea() override;

protected:
    // The image-scan adapter the operations work on.
    virtual RZXAImageScanGeneric* GetImageAdapter() const { return imageAdapter_; }
    IDPImageScan* GetImageProcessing() const { return imageProcessing_; }
    // Whether results and areas reach the document; a block does only while
    // one sub-scan is shown.
    virtual bool ReachesDocument() { return true; }
    // The record the results are copied from; null when there is none.
    virtual VKF::ERDResult_Area* FindResultRecord();

private:
    void SetDiameterUse(bool use, bool x);
    VKF::ERDRecording_Area* FindAreaRecord();

    IDPImageScan* imageProcessing_ = nullptr;
    RZXAImageScanGeneric* imageAdapter_ = nullptr;
    std::uint32_t cursorX_ = 0;
    std::uint32_t cursorY_ = 0;
    bool fullAnalysis_ = false;
    VKF::FoundResult resultAtCursor_;
    std::vector<VKF::ResultEntry> results_;
    std::vector<VKF::AreaEntry> areas_;
};

} // namespace MIREL
