#pragma once

#include "rebar/readers/LegacyReader.h"

namespace MIREL {

// Reads an MT40 memory image (".BAR") into an MT40 image or quick scan.
class RZReaderBar : public LegacyReader {
public:
    using LegacyReader::LegacyReader;

    const char* GetName() const override { return "Reader.Bar"; }
    // An image that cannot be read, is short or fails its checksum answers
    // false with the document emptied. The info-only flag changes nothing.
    bool Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
              bool infoOnly) override;

    // The skeletons in the data holder's first directory; true also without
    // a data holder or a library, when there is nothing to build into.
    virtual bool BuildImageScanDirectory();
    virtual bool BuildQuickScanDirectory();
};

} // namespace MIREL
