#pragma once

#include "rebar/readers/LegacyReader.h"
#include "rebar/readers/MR50ImageLines.h"
#include "rebar/records/KnowledgeBase.h"

#include <array>
#include <cstdint>
#include <vector>

namespace VKF {
class RDQuickScan;
}

namespace MIREL {

class LineReader;

// Reads the later MR50 text export (".SRD": an image, a quick or a block
// scan) with the knowledge base the user calibrated ("ActKbase.kbf" beside
// it) into an MR50 document of kind 4, 5 or 6.
class RZReaderSRD : public LegacyReader {
public:
    RZReaderSRD() { Reset(); }
    RZReaderSRD(RZVKFDataHolder* dataHolder, VKF::IReadingCancelProtocol* cancel, VKF::AVKF_Library* library)
        : LegacyReader(dataHolder, cancel, library) {
        Reset();
    }

    const char* GetName() const override { return "Reader.SRD"; }
    // A file that cannot be opened, any malformed required line or a cancel
    // answers false. The info-only flag changes nothing.
    bool Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
              bool infoOnly) override;

    // The MR50 skeletons in the directory. Without library or directory the
    // image builder answers false, the others true.
    virtual bool BuildImageScanDirectory(VKF::VKF_Dir* directory);
    virtual bool BuildQuickScanDirectory(VKF::VKF_Dir* directory);
    virtual bool BuildBlockScanDirectory(VKF::VKF_Dir* directory);

private:
    static constexpr std::uint32_t kImage = 1;
    static constexpr std::uint32_t kQuick = 2;
    static constexpr std::uint32_t kBlock = 3;

    void Reset();
    void LoadKnowledgeBase(const std::string& path);
    bool ParseHeader(LineReader& reader);
    bool ParseImageSection(LineReader& reader);
    bool ParseQuickSection(LineReader& reader);
    bool ReadImage(LineReader& reader, VKF::VKF_Dir* directory);
    bool ReadQuick(LineReader& reader);
    bool ReadBlock(LineReader& reader, const std::string& path);
    // The base the record embeds: the user's when it belongs to this scanner,
    // else the built-in one of the scan's time.
    void EmbedKnowledgeBase(std::uint8_t* data) const;
    void FillImageScan(std::uint8_t* data, VKF::VKF_Dir* directory) const;
    void FillQuickScan(VKF::RDQuickScan& record, VKF::VKF_Dir* directory) const;
    void SetDate(VKF::VKF_Dir* directory) const;
    std::uint8_t CurrentDiameterCount() const { return knowledgeBase_[VKF::KnowledgeMR50::kDiameterCount]; }

    // Header.
    std::array<char, 16> serial_{};
    std::uint32_t softwareVersion_ = 0;
    std::uint32_t hardwareVersion_ = 0;
    std::uint32_t idNumber_ = 0;
    std::uint32_t diameter_ = 0;
    std::int32_t temperature_ = 0;
    std::uint32_t hour_ = 0, minute_ = 0, second_ = 0, year_ = 0, month_ = 0, day_ = 0;
    std::uint32_t fileType_ = 0;
    std::array<std::uint8_t, VKF::KnowledgeMR50::kSize> knowledgeBase_{};
    // Image scans.
    std::uint8_t startPoint_ = 1;
    MR50ImageLines lines_;
    // Quick scans.
    std::uint32_t quickLength_ = 0;
    bool quickBackwards_ = false;
    std::uint8_t quickStartPoint_ = 2;
    std::array<std::vector<std::uint16_t>, 3> quickChannels_;
};

} // namespace MIREL
