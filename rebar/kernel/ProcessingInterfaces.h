#pragma once

#include "rebar/kernel/DocumentInterfaces.h"

#include <cstdint>
#include <vector>

namespace MIREL {

// The processing documents of the three scan kinds as the models and the
// display and analysis documents reach them. Positions are millimetres
// along the scan.

class IDPImageScan : public virtual IDocumentProcessing {
public:
    // 198 x 198 levels, row-major.
    virtual const std::uint8_t* GetImage() = 0;
    virtual float GetCrossSection(std::int32_t position, bool vertical) = 0;
    virtual void FillSignedCrossSection(std::int32_t position, bool vertical) = 0;
    virtual const std::uint16_t* GetCrossSectionData() = 0;
    // A depth of 0 or less stores 0 and hides the cut.
    virtual void SetDepthCut(float depth, bool show) = 0;
    virtual float GetDepthCut() = 0;
    virtual void ShowDepthCut(bool show) = 0;
    virtual bool IsDepthCutShown() = 0;
    virtual const std::uint8_t* GetDepthMap() = 0;
    virtual bool ComputeDepthMap() = 0;
    virtual void UpdateOverlay(bool force) = 0;
    virtual const std::uint8_t* GetOverlay() = 0;
    virtual bool IsOverlayValid() = 0;
};

class IDPQuickScan : public virtual IDocumentProcessing {
public:
    virtual const std::uint16_t* GetCovers() = 0;
    virtual void SetDiameterIndex(std::uint8_t index) = 0;
    virtual std::uint8_t GetDiameterIndex(bool autoCode) = 0;
    virtual std::uint16_t GetLength() = 0;
    virtual std::uint16_t GetNominalLength() = 0;
    virtual bool IsReversed() = 0;
    virtual std::uint16_t GetCount() = 0;
    virtual bool GetKindFlag() = 0;
    virtual const std::vector<std::uint16_t>& GetGapPositions() = 0;
};

// The nine sub-scans of a block, index row x 3 + column.
class IDPBlockScan : public virtual IDPImageScan {
public:
    // An index above 8 selects 0.
    virtual void SetSubScan(std::uint8_t index) = 0;
    virtual std::uint8_t GetSubScan() = 0;
    virtual void SetSingleMode(bool on) = 0;
    virtual bool IsSingleMode() = 0;
};

// The zoom of the quick-scan display: a stepped window of 4 of count
// positions (mode 0) or a free window given by start and width (modes 1 and
// 2), in the scan's length units.
class IDDQuickScanZoom {
public:
    virtual ~IDDQuickScanZoom() = default;
    virtual void SetZoom(bool on) = 0;
    virtual bool IsZoomed() = 0;
    virtual void SetZoomLevel(std::uint8_t level) = 0;
    virtual std::uint8_t GetZoomLevel() = 0;
    virtual void SetZoomPosition(std::int32_t position) = 0;
    virtual std::int32_t GetZoomPosition() = 0;
    virtual std::int32_t GetZoomPositionCount() = 0;
    virtual std::int32_t GetZoomStart() = 0;
    virtual std::int32_t GetZoomEnd() = 0;
    virtual bool IsAtStart() = 0;
    virtual bool IsAtEnd() = 0;
    virtual void SetZoomMode(std::int32_t mode) = 0;
    virtual std::int32_t GetZoomMode() = 0;
    virtual void SetFreeZoomStart(float start) = 0;
    virtual float GetFreeZoomStart() = 0;
    virtual void SetFreeZoomWidth(float width) = 0;
    virtual float GetFreeZoomWidth() = 0;
};

} // namespace MIREL
