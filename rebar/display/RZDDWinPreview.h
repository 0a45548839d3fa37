#pragma once

#include "rebar/display/ARZDDWinDisplay.h"
#include "rebar/processing/IDPPreview.h"

namespace MIREL {

// The 33 x 33 thumbnails of a file loaded for its information only, drawn
// from the thumbnail the document holds. A document without one gives a
// blank picture and counts as drawn.

class RZDDWinImageScanPreview : public RZDDWinDisplayOf<IDPImageScanPreview> {
public:
    static constexpr int kSide = 33;
    // Two 4-bit levels a byte, the high nibble first.
    static constexpr int kRowBytes = 17;

    explicit RZDDWinImageScanPreview(AKernel* kernel = nullptr) : RZDDWinDisplayOf(kernel, kSide, true) {}

    const char* GetName() const override { return "DocumentDisplay.ImageScan.Preview.Win"; }
    bool Draw() override;
};

class RZDDWinQuickScanPreview : public RZDDWinDisplayOf<IDPQuickScanPreview> {
public:
    static constexpr int kSide = 33;
    // Rows per unit of the column's cover value.
    static constexpr int kCoverPerRow = 6;

    explicit RZDDWinQuickScanPreview(AKernel* kernel = nullptr) : RZDDWinDisplayOf(kernel, kSide, true) {}

    const char* GetName() const override { return "DocumentDisplay.QuickScan.Preview.Win"; }
    bool Draw() override;
};

} // namespace MIREL
