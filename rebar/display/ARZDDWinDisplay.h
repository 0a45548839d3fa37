#pragma once

#include "rebar/display/GreyBitmap.h"
#include "rebar/kernel/AKernel.h"
#include "rebar/kernel/DocumentModules.h"

#include <memory>

namespace MIREL {

// What the four display documents share: the picture they own and hand out,
// the surface they were given, and the two ways the kernel's drawing state
// starts them.
//
// A handed-out picture stays valid until the next Draw, Reset, FreeBitmap,
// Connect or surface change; after that the handle dangles, so callers copy
// what they keep.
class ARZDDWinDisplay : public ARZDocumentDisplay {
public:
    // side: the square picture's width and height in pixels.
    ARZDDWinDisplay(AKernel* kernel, int side, bool preview);

    void AttachToKernel() override { Connect(); }
    // Frees the picture and fetches the processing partner again.
    virtual void Connect() = 0;
    // The full displays free the picture only when one surface replaces
    // another; the previews on any change.
    void SetDC(DisplayHandle handle) override;
    // Draws first when there is no picture yet; null when that failed.
    DisplayHandle GetBitmap() override;
    virtual void FreeBitmap() { ReleaseBitmap(); }
    void Start() override;

    // The pseudo thread's body: the full displays draw there.
    int Run(void*) override;

protected:
    // Frees the old picture, takes the status holder's surface when there
    // is none, and makes a blank one, which stays even when filling it then
    // fails. Throws when none could be made.
    GreyBitmap& NewBitmap();
    void ReleaseBitmap() { bitmap_.reset(); }
    // The freeing done by Reset, Connect and surface changes.
    virtual void Discard() { ReleaseBitmap(); }
    // Runs the filling and turns an exception into a freed picture and false.
    template <typename Fill> bool Guarded(Fill fill) {
        try {
            return fill();
        } catch (...) {
            ReleaseBitmap();
            return false;
        }
    }

private:
    int side_;
    bool preview_;
    std::unique_ptr<GreyBitmap> bitmap_;
};

// A display document over one kind of processing partner, fetched from the
// kernel at Connect; null when the kernel's processing document is another.
template <typename Partner> class RZDDWinDisplayOf : public ARZDDWinDisplay {
public:
    using ARZDDWinDisplay::ARZDDWinDisplay;

    void Connect() override {
        Discard();
        AKernel* kernel = GetKernel();
        partner_ = kernel ? dynamic_cast<Partner*>(kernel->GetProcessingDocument()) : nullptr;
        OnConnected();
    }
    void Reset() override {
        Discard();
        partner_ = nullptr;
    }

protected:
    virtual void OnConnected() {}
    Partner* GetPartner() const { return partner_; }

private:
    Partner* partner_ = nullptr;
};

} // namespace MIREL
