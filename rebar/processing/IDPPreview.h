#pragma once

#include "rebar/kernel/DocumentInterfaces.h"

#include <cstdint>

namespace MIREL {

// The processing documents of a file opened for its information only: they
// hand on the thumbnail the document holds.
class IDPImageScanPreview : public virtual IDocumentProcessing {
public:
    virtual const std::uint8_t* GetThumbnail() = 0;
    virtual int GetThumbnailWidth() = 0;
    virtual int GetThumbnailHeight() = 0;
};

class IDPQuickScanPreview : public virtual IDocumentProcessing {
public:
    virtual const std::uint8_t* GetThumbnail() = 0;
    virtual int GetThumbnailWidth() = 0;
    virtual int GetThumbnailHeight() = 0;
};

} // namespace MIREL
