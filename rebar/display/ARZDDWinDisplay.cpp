#include "rebar/display/ARZDDWinDisplay.h"

#include "rebar/kernel/IStatusHolder.h"

namespace MIREL {

ARZDDWinDisplay::ARZDDWinDisplay(AKernel* kernel, int side, bool preview)
    : ARZDocumentDisplay(kernel), side_(side), preview_(preview) {}

void ARZDDWinDisplay::SetDC(DisplayHandle handle) {
    const DisplayHandle old = GetDC();
    const bool replaced = preview_ ? handle != old : (handle && old && handle != old);
    if (replaced) {
        Discard();
    }
    ARZDocumentDisplay::SetDC(handle);
}

DisplayHandle ARZDDWinDisplay::GetBitmap() {
    if (!bitmap_ && !Draw()) {
        return nullptr;
    }
    return bitmap_ ? bitmap_->GetHandle() : nullptr;
}

GreyBitmap& ARZDDWinDisplay::NewBitmap() {
    ReleaseBitmap();
    if (!GetDC()) {
        AKernel* kernel = GetKernel();
        IStatusHolder* status = kernel ? kernel->GetStatusHolder() : nullptr;
        if (DisplayHandle* stored = status ? status->GetDisplayDC() : nullptr) {
            ARZDocumentDisplay::SetDC(*stored);
        }
    }
    bitmap_ = std::make_unique<GreyBitmap>(side_, side_);
    return *bitmap_;
}

int ARZDDWinDisplay::Run(void*) {
    // The kernel hears done whatever the drawing gave: a failed drawing
    // leaves an unfilled or no picture, which the model reports.
    Draw();
    return 0;
}

void ARZDDWinDisplay::Start() {
    AKernel* kernel = GetKernel();
    if (!kernel) {
        return;
    }
    if (preview_) {
        kernel->PostEvent(Draw() ? EV_Done : EV_Failed);
    } else if (kernel->IsLoaded()) {
        StartThread();
    } else {
        kernel->PostEvent(EV_Failed);
    }
}

} // namespace MIREL
