#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace MIREL {

// One memory image of the MT40 device: 49152 bytes, every multi-byte field
// big-endian. The image is kept as read; its fields are read through the
// accessors, which turn them into host order.
class MirelBase {
public:
    static constexpr std::size_t kImageSize = 49152;

    enum Status {
        kNotRead = -1,
        kOk = 0,
        kCannotOpen = 1,
        kTooShort = 2,
        kChecksumMismatch = 3,
        kCannotClose = 4
    };

    // Image offsets the readers use.
    static constexpr std::size_t kDiameterCount = 10;
    static constexpr std::size_t kDepthCount = 11;
    static constexpr std::size_t kDiameters = 12;     // 12 x f32
    static constexpr std::size_t kDiameterNames = 60; // 12 x 7 chars
    static constexpr std::size_t kDiameterNameSize = 7;
    static constexpr std::size_t kDepths = 144; // 15 x f32
    static constexpr std::size_t kTables = 204; // 4 tables of depths x diameters f32
    static constexpr std::size_t kMaxDiameters = 12;
    static constexpr std::size_t kMaxDepths = 15;
    static constexpr std::size_t kSignalScale = 3084;
    static constexpr std::size_t kDepthOffset = 3088;
    static constexpr std::size_t kChannelParameters = 3092; // 28 x f32
    static constexpr std::size_t kKnowledgeByte = 3204;
    static constexpr std::size_t kSerialNumber = 3206;
    static constexpr std::size_t kKnowledgeBytes = 3208; // 3 bytes
    static constexpr std::size_t kScanNumber = 3240;
    static constexpr std::size_t kDay = 3242;
    static constexpr std::size_t kMonth = 3243;
    static constexpr std::size_t kYear = 3244;
    static constexpr std::size_t kHour = 3245;
    static constexpr std::size_t kMinute = 3246;
    static constexpr std::size_t kCentury = 3247;
    static constexpr std::size_t kOriginOrDirection = 3248;
    static constexpr std::size_t kScanType = 3249;
    static constexpr std::size_t kLineLengths = 3250;    // image: 8 x u16
    static constexpr std::size_t kLineDirections = 3266; // image: 8 bytes
    static constexpr std::size_t kQuickLength = 3250;    // quick: u16
    static constexpr std::size_t kQuickSettings = 3252;  // quick: 3 bytes
    static constexpr std::size_t kQuickDiameter = 3253;  // quick: counted from 1, 0 none
    static constexpr std::size_t kQuickAciStandard = 3255;
    static constexpr std::size_t kQuickSettingWord = 3256;
    static constexpr std::size_t kQuickPresetFlag = 3258;
    static constexpr std::size_t kQuickPresetCode = 3259;
    static constexpr std::size_t kQuickOverlayFlag = 3262;
    static constexpr std::size_t kQuickOverlayValue = 3263;
    static constexpr std::size_t kLocation = 3276;
    static constexpr std::size_t kOperator = 3306;
    static constexpr std::size_t kComment = 3336;
    static constexpr std::size_t kImageOverlayFlag = 4046;
    static constexpr std::size_t kImageOverlayValue = 4047;
    static constexpr std::size_t kImageAciStandard = 4048;
    static constexpr std::size_t kSamples = 4096; // i16
    static constexpr std::size_t kImageSamples = 8 * 7 * 400;
    static constexpr std::size_t kQuickSamples = 19998;

    // Reads the file at path; Status() tells how it went.
    void Read(const std::string& path);
    // Reads the next image from an open stream (a bundle's members follow
    // each other).
    void Parse(std::istream& stream);

    Status GetStatus() const { return status_; }
    bool IsOK() const { return status_ == kOk; }
    bool IsImageScan() const { return IsOK() && Byte(kScanType) == 0; }
    bool IsQuickScan() const { return IsOK() && Byte(kScanType) == 1; }
    const std::array<std::uint8_t, kImageSize>& GetImage() const { return image_; }
    std::uint16_t GetScanNumber() const { return Word(kScanNumber); }
    // DIN 488 bars unless the scan says ACI 318 (a flag, or "#" sizes).
    bool UsesDinStandard() const;

    std::uint8_t Byte(std::size_t offset) const { return image_[offset]; }
    std::uint16_t Word(std::size_t offset) const;
    float Float(std::size_t offset) const;
    // The knowledge-base counts, held to the room the image has for them.
    std::size_t GetDiameterCount() const;
    std::size_t GetDepthCount() const;

    // ISO 8859-1, as the device wrote them.
    const std::string& GetLocationText() const { return location_; }
    const std::string& GetOperatorText() const { return operator_; }
    const std::string& GetCommentText() const { return comment_; }
    const std::string& GetDateText() const { return date_; }
    const std::string& GetTimeText() const { return time_; }
    const std::string& GetPath() const { return path_; }

private:
    void ExtractTexts();
    std::string FieldText(std::size_t offset, std::size_t width) const;

    Status status_ = kNotRead;
    std::array<std::uint8_t, kImageSize> image_{};
    std::string path_;
    std::string location_;
    std::string operator_;
    std::string comment_;
    std::string date_;
    std::string time_;
};

} // namespace MIREL
