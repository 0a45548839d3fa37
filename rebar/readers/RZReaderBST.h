#pragma once

#include "rebar/readers/LegacyReader.h"

namespace MIREL {

// Reads an MT40 block-scan bundle (".BST"): a 32-byte header and up to nine
// memory images, each an image scan at its grid position.
class RZReaderBST : public LegacyReader {
public:
    using LegacyReader::LegacyReader;

    const char* GetName() const override { return "Reader.BST"; }
    // A bundle that cannot be opened or has an invalid header answers false
    // with the document emptied. A member cut short or failing its checksum
    // keeps its empty skeleton. The info-only flag changes nothing.
    bool Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
              bool infoOnly) override;

    // The MT40 image skeleton in the directory; false without library or
    // directory.
    virtual bool BuildImageScanDirectory(VKF::VKF_Dir* directory);
};

} // namespace MIREL
