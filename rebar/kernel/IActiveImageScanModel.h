#pragma once

#include "rebar/kernel/IActiveModel.h"

#include <cstdint>
#include <vector>

namespace VKF {
struct AreaEntry;
struct FoundResult;
struct ResultEntry;
} // namespace VKF

namespace MIREL {

// What only an area scan offers: the diameters of the x and y bar layers,
// the cursor, the depth cut, the full-analysis mark, the results and the
// recorded areas. Result and area lists are copies, refilled on every get.
class IActiveImageScanModel : public virtual IActiveModel {
public:
    virtual void SetDiameterIndexes(std::uint8_t x, std::uint8_t y) = 0;
    virtual std::uint8_t GetDiameterIndexX() = 0;
    virtual std::uint8_t GetDiameterIndexY() = 0;
    virtual std::uint8_t GetEffectiveDiameterIndexX() = 0;
    virtual std::uint8_t GetEffectiveDiameterIndexY() = 0;
    virtual void SetDiameterUseX(bool use) = 0;
    virtual void SetDiameterUseY(bool use) = 0;
    virtual bool GetDiameterUseX() = 0;
    virtual bool GetDiameterUseY() = 0;
    virtual void SetCursor(std::uint32_t x, std::uint32_t y) = 0;
    virtual std::uint32_t GetCursorX() = 0;
    virtual std::uint32_t GetCursorY() = 0;
    virtual void ShowDepthCut(bool show) = 0;
    virtual bool IsDepthCutShown() = 0;
    // Millimetres; 0 or less hides the cut.
    virtual void SetDepthCut(float depth) = 0;
    virtual float GetDepthCut() = 0;
    virtual void SetFullAnalysis(bool full) = 0;
    virtual bool IsFullAnalysis() = 0;
    virtual const VKF::FoundResult& GetResultAtCursor() = 0;
    virtual const std::vector<VKF::ResultEntry>& GetResults() = 0;
    virtual const std::vector<VKF::AreaEntry>& GetAreas() = 0;
    virtual void ClearAreas() = 0;
    virtual void AddArea(const VKF::AreaEntry& area) = 0;
    virtual void RemoveLastArea() = 0;
};

} // namespace MIREL
