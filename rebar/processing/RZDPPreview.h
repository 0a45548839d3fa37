/*
 * Hands out an adapter's ready-made thumbnail as the result of a processing document. Connect
 * looks the adapter up through the kernel and copies its pointer and sizes into the members, which
 * the getters then return unchanged. Run connects only if no thumbnail is held yet, and Start does
 * the same on the calling thread before it posts the done event.
 */
#pragma once

#include "rebar/adapters/RZXAPreview.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kernel/DocumentModules.h"
#include "rebar/processing/IDPPreview.h"

namespace MIREL {

// The info-only processing document: it takes the thumbnail, width and
// height from the kernel's preview adapter and has nothing to process.
template <typename Interface, typename Adapter>
class RZDPThumbnailPreviewOf : public ARZDocumentProcessing, public Interface {
public:
    explicit RZDPThumbnailPreviewOf(AKernel* kernel) : ARZDocumentProcessing(kernel) {}

    void AttachToKernel() override { Connect(); }
    void Reset() override { Forget(); }

    void Connect() {
        // Clearing first means that a missing kernel or an adapter of another type leaves a null
        // thumbnail with zero sizes, never the values of an earlier connection.
        Forget();
        auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
        if (auto* adapter = kernel ? dynamic_cast<Adapter*>(kernel->GetAdapter()) : nullptr) {
            thumbnail_ = adapter->GetThumbnail();
            width_ = adapter->GetThumbnailWidth();
            height_ = adapter->GetThumbnailHeight();
        }
    }

    void Run() override {
        // A pointer already held is kept, so picking up a different adapter takes a call to
        // Connect or Reset first.
        if (!thumbnail_) {
            Connect();
        }
    }
    // Run has nothing that can fail: the kernel always hears done.
    void Start() override {
        Run();
        if (AKernel* kernel = GetKernel()) {
            kernel->PostEvent(EV_Done);
        }
    }
    void AfterRun() override {}

    // The pointer comes from the adapter and is not freed here; it is null while nothing is
    // connected.
    const std::uint8_t* GetThumbnail() override { return thumbnail_; }
    int GetThumbnailWidth() override { return width_; }
    int GetThumbnailHeight() override { return height_; }

private:
    void Forget() {
        thumbnail_ = nullptr;
        width_ = 0;
        height_ = 0;
    }

    const std::uint8_t* thumbnail_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

class RZDPImageScanPreview : public RZDPThumbnailPreviewOf<IDPImageScanPreview, RZXAImageScanPreview> {
public:
    explicit RZDPImageScanPreview(AKernel* kernel = nullptr) : RZDPThumbnailPreviewOf(kernel) {}
    const char* GetName() const override { return "DocumentProcessing.ImageScan.Preview"; }
};

class RZDPQuickScanPreview : public RZDPThumbnailPreviewOf<IDPQuickScanPreview, RZXAQuickScanPreview> {
public:
    explicit RZDPQuickScanPreview(AKernel* kernel = nullptr) : RZDPThumbnailPreviewOf(kernel) {}
    const char* GetName() const override { return "DocumentProcessing.QuickScan.Preview"; }
};

} // namespace MIREL
