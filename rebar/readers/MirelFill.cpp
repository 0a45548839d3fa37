/*
 * Transfers a parsed device image into the classic image-scan or quick-scan record and the tags of
 * its directory. Both fills find the record, write the shared knowledge base, then add their own
 * settings, samples and tags. Numbers pass through the image's accessors, which yield host order,
 * and then through Store; single bytes and names are copied as they are. Neither fill tests the
 * scan type or the read status, so the caller has to choose the one that fits. The directory must
 * not be null.
 */
#include "rebar/readers/MirelFill.h"

#include "rebar/kernel/VKF_UTF8_Converter.h"
#include "rebar/readers/LegacyReader.h"
#include "rebar/readers/MirelBase.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/XT_RAWDATA.h"

#include <cstdio>
#include <cstring>

namespace MIREL {

namespace {

namespace KB = VKF::KnowledgeMT40;
namespace Image = VKF::ImageScanClassicLayout;
namespace Quick = VKF::QuickScanClassicLayout;
using VKF::RecordFields::Store;

constexpr std::size_t kTableCount = 4;
constexpr std::size_t kParameterCount = 28;
// Offsets in the record, unlike the MirelBase constants of the same names, which are offsets in
// the device image.
constexpr std::size_t kKnowledgeByte = 3330;
constexpr std::size_t kKnowledgeBytes = 3448;
constexpr std::size_t kImageLineCount = 8;
// Quick-scan record fields the device's bytes are copied to.
constexpr std::size_t kQuickSettings = 3466;
constexpr std::size_t kQuickPresetFlag = 43468;
constexpr std::size_t kQuickPresetCode = 43469;
// Stored as the diameter index when the scan names no diameter; real indexes count from 0.
constexpr std::uint8_t kNoDiameter = 254;

void StoreText(std::uint8_t* data, std::size_t offset, const char* text) {
    // Copies no terminating NUL, so the byte after the text keeps what the block held.
    std::memcpy(data + offset, text, std::strlen(text));
}

template <typename Record> Record* FirstRecord(VKF::VKF_Dir* directory) {
    auto* rawData = FindTag<VKF::XT_RAWDATA>(directory);
    // Null both when the tag is absent and when the record is of another class; the fills take
    // either as failure.
    return rawData ? dynamic_cast<Record*>(rawData->GetRecord(0)) : nullptr;
}

// Tag 273: the device's scan name, a letter pair and the scan number, never
// more than 6 characters.
void SetDocumentName(VKF::VKF_Dir* directory, const char* prefix, std::uint16_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%04u", prefix, static_cast<unsigned>(number));
    // Number 42 gives "RZ0042", which already ends here. A five-digit number is cut: 12345 becomes
    // "RZ1234".
    name[6] = '\0';
    SetTagText<VKF::XT_DOCUMENTNAME>(directory, VKF::VKF_UTF8_Converter().Latin1ToUTF8(name));
}

void SetOverlay(VKF::VKF_Dir* directory, const MirelBase& image, std::size_t flag, std::size_t value) {
    // With the flag at 0 the tag keeps its earlier value. The device counts in tens, so a byte of
    // 5 is stored as 50.
    if (image.Byte(flag) != 0) {
        SetTagValue<VKF::XT_OVERLAY>(directory, 10u * image.Byte(value));
    }
}

// The header texts in slot 0 and the date, which a failed record fill still
// writes.
void FillTextsAndDate(VKF::VKF_Dir* directory, const MirelBase& image) {
    const VKF::VKF_UTF8_Converter converter;
    // The texts belong to the first subfile, but the date goes to the directory itself.
    VKF::VKF_Dir* header = directory->GetSubFile(0);
    SetTagText<VKF::XT_OPERATOR>(header, converter.Latin1ToUTF8(image.GetOperatorText()));
    SetTagText<VKF::XT_LOCATION>(header, converter.Latin1ToUTF8(image.GetLocationText()));
    SetTagText<VKF::XT_COMMENT>(header, converter.Latin1ToUTF8(image.GetCommentText()));
    if (auto* date = FindTag<VKF::XT_DATETIME>(directory)) {
        date->ParseText(image.GetDateText() + " " + image.GetTimeText());
    }
}

void CopySamples(std::uint8_t* data, std::size_t offset, const MirelBase& image, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Two bytes per sample on both sides. Word only reorders the bytes, so the bit pattern of
        // a signed sample is preserved.
        Store(data, offset + 2 * i, image.Word(MirelBase::kSamples + 2 * i));
    }
}

} // namespace

// Writes the part common to both scan kinds, so each fill calls it on its own block before adding
// its fields. The record gets the limited counts rather than the raw bytes, and the same counts
// drive the loops and table strides below.
void FillClassicKnowledgeBase(std::uint8_t* data, const MirelBase& image) {
    StoreText(data, KB::kName, image.UsesDinStandard() ? "MT40:DIN-488" : "MT40:ACI-318");
    StoreText(data, KB::kLabel, "1994-01-01 JB");
    // Held to the room of both layouts, so that no count read later indexes
    // past the tables.
    const std::size_t diameters = image.GetDiameterCount();
    const std::size_t depths = image.GetDepthCount();
    data[KB::kDiameterCount] = static_cast<std::uint8_t>(diameters);
    data[KB::kDepthCount] = static_cast<std::uint8_t>(depths);
    for (std::size_t j = 0; j < diameters; ++j) {
        Store(data, KB::kDiameters + 4 * j, image.Float(MirelBase::kDiameters + 4 * j));
        // Names are 7 characters packed end to end in the image but sit in 8-byte slots in the
        // record. The eighth byte of a slot is not written here.
        std::memcpy(data + KB::kDiameterNames + 8 * j,
                    image.GetImage().data() + MirelBase::kDiameterNames + MirelBase::kDiameterNameSize * j,
                    MirelBase::kDiameterNameSize);
    }
    for (std::size_t k = 0; k < depths; ++k) {
        Store(data, KB::kDepths + 4 * k, image.Float(MirelBase::kDepths + 4 * k));
    }
    for (std::size_t j = 0; j < diameters; ++j) {
        for (std::size_t k = 0; k < depths; ++k) {
            for (std::size_t m = 0; m < kTableCount; ++m) {
                // The image packs its tables by the actual counts, while CellOffset takes none, so
                // each cell is moved singly. With 10 diameters and 12 depths, the cell j = 3, k =
                // 2, m = 1 has index (12 + 2) * 10 + 3 = 143. At the full 12 by 15 the four tables
                // end at offset 3084, just where the signal scale begins.
                const std::size_t index = (m * depths + k) * diameters + j;
                Store(data, KB::CellOffset(j, k, m), image.Float(MirelBase::kTables + 4 * index));
            }
        }
    }
    // These Image offsets are used for quick-scan blocks too, so both record kinds must keep the
    // fields in the same places.
    Store(data, Image::kSignalScale, image.Float(MirelBase::kSignalScale));
    Store(data, Image::kDepthOffset, image.Float(MirelBase::kDepthOffset));
    Store(data, Image::kDeviceValue, image.GetScanNumber());
    data[kKnowledgeByte] = image.Byte(MirelBase::kKnowledgeByte);
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        Store(data, Image::kChannelParameters + 4 * i, image.Float(MirelBase::kChannelParameters + 4 * i));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        data[kKnowledgeBytes + i] = image.Byte(MirelBase::kKnowledgeBytes + i);
    }
    char serial[16];
    std::snprintf(serial, sizeof serial, "O-%05u",
                  static_cast<unsigned>(image.Word(MirelBase::kSerialNumber)));
    // The text is exactly 7 characters for any 16-bit number: 1234 gives "O-01234" and 65535 gives
    // "O-65535". The NUL is left out.
    std::memcpy(data + Image::kSerialNumber, serial, 7);
}

// Returns false when the directory has no classic image record; texts and date are written even
// then.
bool FillClassicImageScan(VKF::VKF_Dir* directory, const MirelBase& image) {
    auto* record = FirstRecord<VKF::RDImageScanClassic>(directory);
    if (record) {
        std::uint8_t* data = record->GetBlock();
        FillClassicKnowledgeBase(data, image);
        for (std::size_t line = 0; line < kImageLineCount; ++line) {
            Store(data, Image::kLineLengths + 2 * line, image.Word(MirelBase::kLineLengths + 2 * line));
            data[Image::kDirections + line] = image.Byte(MirelBase::kLineDirections + line);
        }
        // Copies all 22400 samples whatever the line lengths say, so positions past a line's end
        // carry over as the device left them.
        CopySamples(data, Image::kSamples, image, MirelBase::kImageSamples);
        if (auto* serial = FindTag<VKF::XT_DEVICE_SERIALNUM>(directory)) {
            serial->SetFromNumber(image.Word(MirelBase::kSerialNumber));
        }
        SetOverlay(directory, image, MirelBase::kImageOverlayFlag, MirelBase::kImageOverlayValue);
        const std::uint8_t origin = image.Byte(MirelBase::kOriginOrDirection);
        // Only 1 to 4 are accepted as origins; anything else, such as 0 or 9, becomes 1.
        SetTagValue<VKF::XT_SCANORIGIN>(directory,
                                        static_cast<std::uint16_t>(origin >= 1 && origin <= 4 ? origin : 1));
        SetDocumentName(directory, "RZ", image.GetScanNumber());
    }
    FillTextsAndDate(directory, image);
    return record != nullptr;
}

bool FillClassicQuickScan(VKF::VKF_Dir* directory, const MirelBase& image) {
    auto* record = FirstRecord<VKF::RDQuickScanClassic>(directory);
    if (record) {
        std::uint8_t* data = record->GetBlock();
        FillClassicKnowledgeBase(data, image);
        // Goes into the record as the sample count and into the scan length tag below. It does not
        // limit the copy, which takes all 19998 samples.
        const std::uint16_t length = image.Word(MirelBase::kQuickLength);
        Store(data, Quick::kSampleCount, length);
        for (std::size_t i = 0; i < 3; ++i) {
            data[kQuickSettings + i] = image.Byte(MirelBase::kQuickSettings + i);
        }
        data[Quick::kRecordingMode] = image.Byte(MirelBase::kOriginOrDirection);
        Store(data, Quick::kDeviceValue, image.Word(MirelBase::kQuickSettingWord));
        CopySamples(data, Quick::kSamples, image, MirelBase::kQuickSamples);
        data[kQuickPresetFlag] = image.Byte(MirelBase::kQuickPresetFlag);
        data[kQuickPresetCode] = image.Byte(MirelBase::kQuickPresetCode);
        // Without the preset flag both diameter tags keep the values they had.
        if (image.Byte(MirelBase::kQuickPresetFlag) != 0) {
            // Both bytes count diameters from 1 with 0 for none; the preset
            // code wins when the device stored one.
            const std::uint8_t preset = image.Byte(MirelBase::kQuickPresetCode);
            const std::uint8_t code = preset != 0 ? preset : image.Byte(MirelBase::kQuickDiameter);
            if (auto* index = FindTag<VKF::XT_DIAMETERINDEX>(directory)) {
                // Shifts from counting by 1 to counting by 0: preset 0 with diameter byte 5 gives
                // index 4, and both at 0 give 254. The use flags are switched on in either case.
                index->SetIndex(code == 0 ? kNoDiameter : static_cast<std::uint8_t>(code - 1));
                if (auto* use = FindTag<VKF::XT_DIAMETERINDEX_USE>(directory)) {
                    use->SetBoth(true);
                }
            }
        }
        SetTagValue<VKF::XT_SCANLENGTH>(directory, std::uint32_t{length});
        if (auto* serial = FindTag<VKF::XT_DEVICE_SERIALNUM>(directory)) {
            serial->SetFromNumber(image.Word(MirelBase::kSerialNumber));
        }
        SetOverlay(directory, image, MirelBase::kQuickOverlayFlag, MirelBase::kQuickOverlayValue);
        // The byte that holds the origin in an image scan holds the recording mode here. Modes 3,
        // 4, 7 and 8 give direction 2, all others 1.
        const std::uint8_t mode = image.Byte(MirelBase::kOriginOrDirection);
        const bool backwards = mode == 3 || mode == 4 || mode == 7 || mode == 8;
        SetTagValue<VKF::XT_SCANDIRECTION>(directory, static_cast<std::uint16_t>(backwards ? 2 : 1));
        SetDocumentName(directory, "RQ", image.GetScanNumber());
    }
    FillTextsAndDate(directory, image);
    // Tells only whether the record was found; absent tags are passed over without failing the
    // fill.
    return record != nullptr;
}

} // namespace MIREL
