#pragma once

#include <cstdint>
#include <string>

namespace MIREL {

// Where the kernel's information read of a file puts what it found: the
// scan kind, the header texts and the thumbnail. Texts are UTF-8; the
// thumbnails are the 561-byte picture of an image scan or the 33 column
// values of a quick scan, null when the file has none, and valid only
// during the call.
class IRZInfoSink {
public:
    virtual ~IRZInfoSink() = default;
    virtual void Clear() = 0;
    virtual void SetScanType(std::uint16_t scanType) = 0;
    virtual void SetImageScanThumbnail(const std::uint8_t* picture) = 0;
    virtual void SetQuickScanThumbnail(const std::uint8_t* values) = 0;
    virtual void SetLocation(const std::string& text) = 0;
    virtual void SetOperator(const std::string& text) = 0;
    virtual void SetCustomer(const std::string& text) = 0;
    virtual void SetSerialNumber(const std::string& text) = 0;
    virtual void SetDateTime(const std::string& text) = 0;
};

} // namespace MIREL
