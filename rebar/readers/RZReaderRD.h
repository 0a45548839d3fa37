#pragma once

#include "rebar/readers/LegacyReader.h"
#include "rebar/readers/MR50ImageLines.h"

#include <array>
#include <cstdint>

namespace MIREL {

class LineReader;

// Reads the MR50 image-scan text export (".RD", ".XRD") into an MR50 image
// scan with the built-in knowledge base of its time.
class RZReaderRD : public LegacyReader {
public:
    RZReaderRD() { Reset(); }
    RZReaderRD(RZVKFDataHolder* dataHolder, VKF::IReadingCancelProtocol* cancel, VKF::AVKF_Library* library)
        : LegacyReader(dataHolder, cancel, library) {
        Reset();
    }

    const char* GetName() const override { return "Reader.RD"; }
    // A file that cannot be opened or any malformed required line answers
    // false. The info-only flag changes nothing.
    bool Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
              bool infoOnly) override;

    // The MR50 image skeleton in the directory; true also without library
    // or directory.
    virtual bool BuildImageScanDirectory(VKF::VKF_Dir* directory);

private:
    void Reset();
    bool ParseHeader(LineReader& reader);
    bool ParseSerialPair(LineReader& reader, const std::string& hardwareLine);
    void FillImageScan(std::uint8_t* data) const;
    void SetScanTags(VKF::VKF_Dir* directory, std::uint8_t diameters) const;

    std::array<char, 16> identification_{};
    std::uint32_t idNumber_ = 0;
    std::uint32_t diameter_ = 0;
    std::int32_t temperature_ = 0;
    std::uint32_t hour_ = 0, minute_ = 0, second_ = 0, year_ = 0, month_ = 0, day_ = 0;
    std::uint32_t fileType_ = 0;
    std::uint32_t fileFormat_ = 0;
    std::uint8_t startPoint_ = 1;
    MR50ImageLines lines_;
};

} // namespace MIREL
