#pragma once

#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/records/PictureRecords.h"

namespace MIREL {

// The adapter of a document opened for its information only: between
// Connect and Disconnect it holds the thumbnail of the current directory
// (slot 2) with its size.
template <typename Thumbnail> class RZXAThumbnailPreview : public RZXAGeneric {
public:
    using RZXAGeneric::RZXAGeneric;

    void Disconnect() override {
        data_ = nullptr;
        width_ = 0;
        height_ = 0;
    }
    // Clears first, so that no picture of an earlier document stays.
    void Connect() override {
        Disconnect();
        if (auto* thumbnail = dynamic_cast<Thumbnail*>(FindSlotRecord(GetDirectory(), kThumbnailSlot))) {
            data_ = thumbnail->GetBlock();
            width_ = thumbnail->GetWidth();
            height_ = thumbnail->GetHeight();
        }
    }

    virtual const std::uint8_t* GetThumbnail() const { return data_; }
    virtual int GetThumbnailWidth() const { return width_; }
    virtual int GetThumbnailHeight() const { return height_; }

private:
    const std::uint8_t* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

class RZXAImageScanPreview : public RZXAThumbnailPreview<VKF::ERDThumbnail_IS> {
public:
    using RZXAThumbnailPreview::RZXAThumbnailPreview;
    const char* GetName() const override { return "VKFAdapter.ImageScan.Preview"; }
};

class RZXAQuickScanPreview : public RZXAThumbnailPreview<VKF::ERDThumbnail_QS> {
public:
    using RZXAThumbnailPreview::RZXAThumbnailPreview;
    const char* GetName() const override { return "VKFAdapter.QuickScan.Preview"; }
};

} // namespace MIREL
