#pragma once

#include "rebar/display/ARZDDWinDisplay.h"
#include "rebar/kernel/ProcessingInterfaces.h"

#include <array>
#include <cstdint>

namespace MIREL {

// The picture of a quick scan to work on, 198 x 198: columns run along the
// line, rows into the depth at 2 rows per millimetre of cover, so covers 0
// to 99 fill the height. Unanalysed, it shows black below the measured cover
// with dotted lines at the bar marks; analysed, the measured cover in grey
// (or not at all with display option 0) and the analysed bars in black, as
// wide as the detected diameter when zoomed.
//
// The zoom cuts the line into 4 x 2^level steps of which a window of 4 is
// shown; a scan recorded in reverse is drawn from right to left, so its
// window keeps its right edge when the level changes.
class RZDDWinQuickScanGeneric : public RZDDWinDisplayOf<IDPQuickScan>, public IDDQuickScanZoom {
public:
    static constexpr int kSide = 198;
    static constexpr int kLastColumn = kSide - 1;
    static constexpr std::uint8_t kMaxZoomLevel = 4;
    static constexpr int kWindowSteps = 4;
    // More samples than the processing document keeps are not drawn.
    static constexpr std::uint32_t kMaxSamples = 20000;

    explicit RZDDWinQuickScanGeneric(AKernel* kernel = nullptr) : RZDDWinDisplayOf(kernel, kSide, false) {}

    const char* GetName() const override { return "DocumentDisplay.QuickScan.Generic.Win"; }
    bool Draw() override;
    void FreeBitmap() override { FreeBitmap(false); }
    // With the flag the zoom is switched off as well.
    void FreeBitmap(bool switchZoomOff);

    // IDDQuickScanZoom
    void SetZoom(bool on) override;
    bool IsZoomed() override { return zoomed_; }
    void SetZoomLevel(std::uint8_t level) override;
    std::uint8_t GetZoomLevel() override { return level_; }
    void SetZoomPosition(std::int32_t position) override;
    std::int32_t GetZoomPosition() override { return position_; }
    std::int32_t GetZoomPositionCount() override { return count_; }
    std::int32_t GetZoomStart() override;
    std::int32_t GetZoomEnd() override;
    bool IsAtStart() override;
    bool IsAtEnd() override;
    void SetZoomMode(std::int32_t mode) override;
    std::int32_t GetZoomMode() override { return mode_; }
    void SetFreeZoomStart(float start) override { freeStart_ = start; }
    float GetFreeZoomStart() override { return freeStart_; }
    void SetFreeZoomWidth(float width) override { freeWidth_ = width; }
    float GetFreeZoomWidth() override { return freeWidth_; }

protected:
    void OnConnected() override;
    void Discard() override { FreeBitmap(true); }

private:
    using Columns = std::array<std::uint8_t, kSide>;

    // A window edge in length units: limited to the length and mirrored for
    // a reversed scan.
    std::int32_t WindowEdge(std::int64_t value, std::int32_t length) const;
    std::int32_t Length();
    void FillColumns(IDPQuickScan& partner);
    void Compose(GreyBitmap& bitmap) const;

    Columns barMarks_{};
    Columns profile_{};
    Columns resultProfile_{};
    std::uint8_t profileLevel_ = 0;
    bool reversed_ = false;
    bool mirrorProfile_ = false;
    bool zoomed_ = false;
    std::int32_t mode_ = 0;
    float freeStart_ = 0.0f;
    float freeWidth_ = 0.0f;
    std::uint8_t level_ = 0;
    std::uint8_t factor_ = 1;
    std::uint16_t count_ = 1;
    std::uint16_t position_ = 0;
};

} // namespace MIREL
