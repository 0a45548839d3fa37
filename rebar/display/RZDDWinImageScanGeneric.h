#pragma once

#include "rebar/display/ARZDDWinDisplay.h"
#include "rebar/kernel/ProcessingInterfaces.h"

namespace MIREL {

// The picture of an image, block or block-test scan to work on: the
// processing document's 198 x 198 levels as greys 15 to 255.
class RZDDWinImageScanGeneric : public RZDDWinDisplayOf<IDPImageScan> {
public:
    static constexpr int kSide = 198;

    explicit RZDDWinImageScanGeneric(AKernel* kernel = nullptr) : RZDDWinDisplayOf(kernel, kSide, false) {}

    const char* GetName() const override { return "DocumentDisplay.ImageScan.Generic.Win"; }
    bool Draw() override;
};

} // namespace MIREL
