#pragma once

#include "rebar/vkf/ARZReader.h"

namespace MIREL {

// Reads a VKF file into the data holder's document.
class RZReaderVKF : public ARZReader {
public:
    using ARZReader::ARZReader;

    const char* GetName() const override { return "Reader.VKF"; }
    // Empties the data holder's document first; on failure it may hold the
    // directories read before the fault. Without a library nothing is read.
    bool Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
              bool infoOnly) override;
};

} // namespace MIREL
