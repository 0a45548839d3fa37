#pragma once

#include "rebar/kernel/IActiveModel.h"

#include <cstdint>
#include <vector>

namespace VKF {
struct LineResultEntry;
struct LineStatistics;
} // namespace VKF

namespace MIREL {

// What only a line scan offers: the cursor along the line, the zoom window
// of its display, trigger and cut-off, and the line results with their
// statistics.
//
// The trigger value is a plain value below 0x1000000, or three components in
// its bytes 0 to 2 marked by 0xFF in byte 3.
class IActiveQuickScanModel : public virtual IActiveModel {
public:
    virtual void SetCursorPosition(std::uint32_t position) = 0;
    virtual std::uint32_t GetCursorPosition() = 0;
    // The results counted in the cover classes 0 to resultClass.
    virtual std::uint32_t GetResultCountUpTo(std::uint32_t resultClass) = 0;
    virtual std::uint16_t GetProcessingValue3() = 0;
    virtual std::uint16_t GetLineLength() = 0;
    virtual bool IsLineReversed() = 0;
    virtual std::uint16_t GetProcessingValue6() = 0;
    virtual void SetZoomed(bool zoomed) = 0;
    virtual bool IsZoomed() = 0;
    virtual void SetZoomLevel(std::uint8_t level) = 0;
    virtual std::uint8_t GetZoomLevel() = 0;
    virtual void SetZoomPosition(std::int32_t position) = 0;
    virtual std::int32_t GetZoomPosition() = 0;
    virtual std::int32_t GetZoomWindowSize() = 0;
    virtual std::int32_t GetVisibleStart() = 0;
    virtual std::int32_t GetVisibleEnd() = 0;
    virtual bool IsAtStart() = 0;
    virtual bool IsAtEnd() = 0;
    virtual void SetZoomMode(std::int32_t mode) = 0;
    virtual std::int32_t GetZoomMode() = 0;
    virtual void SetWindowStart(float start) = 0;
    virtual void SetWindowWidth(float width) = 0;
    virtual void SetTriggerOn(bool on) = 0;
    virtual bool IsTriggerOn() = 0;
    virtual void SetTriggerValue(std::uint32_t value) = 0;
    virtual void SetTriggerComponents(std::uint8_t first, std::uint8_t second, std::uint8_t third) = 0;
    virtual void SetTriggerComponent1(std::uint8_t value) = 0;
    virtual void SetTriggerComponent2(std::uint8_t value) = 0;
    virtual void SetTriggerComponent3(std::uint8_t value) = 0;
    virtual std::uint32_t GetTriggerValue() = 0;
    virtual std::uint8_t GetTriggerComponent1() = 0;
    virtual std::uint8_t GetTriggerComponent2() = 0;
    virtual std::uint8_t GetTriggerComponent3() = 0;
    virtual void SetCutoffOn(bool on) = 0;
    virtual bool IsCutoffOn() = 0;
    virtual void SetCutoffValue(std::uint32_t value) = 0;
    virtual std::uint32_t GetCutoffValue() = 0;
    virtual const std::vector<VKF::LineResultEntry>& GetLineResults() = 0;
    virtual const VKF::LineStatistics& GetLineStatistics() = 0;
    virtual std::uint8_t GetLineCode() = 0;
    // The stored statistics, not computed again.
    virtual std::uint32_t GetStoredResultCountUpTo(std::uint32_t resultClass) = 0;
};

} // namespace MIREL
