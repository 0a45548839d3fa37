#pragma once

#include "rebar/kernel/DocumentModules.h"
#include "rebar/kernel/ProcessingInterfaces.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace MIREL {

class RZXAImageScanGeneric;

// The shared layer of the image-scan processing documents: every buffer
// and every step that does not depend on the device line. An image scan is
// 8 lines of 7 channels; lines 0-3 paint row bands of the 198 x 198 level
// image, lines 4-7 column bands. The kinds supply the raw fields, the
// knowledge base and the line geometry through the hooks below; on this
// layer alone the kind operations report that they are missing.
class RZDPImageScanGeneric : public ARZDocumentProcessing, public virtual IDPImageScan {
public:
    static constexpr int kSize = 198;
    static constexpr int kLines = 8;
    static constexpr int kChannels = 7;
    static constexpr int kTracks = kLines * kChannels;
    static constexpr int kFiltered = 200;
    static constexpr int kLevels = 16;
    static constexpr int kDepthTableSize = 200;
    static constexpr int kOverlayStride = kSize / 2;
    static constexpr int kThumbnailSize = 33;
    static constexpr int kThumbnailStride = 17;
    static constexpr std::uint8_t kNoDepth = 255;

    // Four values of one line: where its positions begin, how many there
    // are and the gap that the dot pattern fills.
    struct LineGeometry {
        std::uint8_t start = 0;
        std::uint8_t count = 0;
        std::uint8_t gapStart = 0;
        std::uint8_t gapLength = 0;
    };

    // Where a kind's raw record keeps the fields this document reads.
    struct RecordFields {
        std::size_t spacing;     // float, mm per raw sample
        std::size_t depthOffset; // float, mm
        std::size_t lineCounts;  // 8 x u16
        std::size_t reversed;    // 8 bytes, 1 = reversed
        std::size_t samples;     // u16 [line][channel][400]
    };

    explicit RZDPImageScanGeneric(AKernel* kernel = nullptr) : RZDPImageScanGeneric(kernel, nullptr) {}

    const char* GetName() const override { return "DocumentProcessing.ImageScan.Generic"; }
    void AttachToKernel() override { Connect(); }
    // The module base's reset.
    void Reset() override { ResetImagePart(); }

    // IDocumentProcessing
    void Run() override { RunImage(); }
    // The pseudo thread's body.
    int Run(void*) override {
        RunImage();
        return 0;
    }
    void Start() override;
    void AfterRun() override;

    // IDPImageScan
    const std::uint8_t* GetImage() override { return levelImage_.data(); }
    float GetCrossSection(std::int32_t position, bool vertical) override;
    void FillSignedCrossSection(std::int32_t position, bool vertical) override;
    const std::uint16_t* GetCrossSectionData() override { return crossSection_.data(); }
    void SetDepthCut(float depth, bool show) override;
    float GetDepthCut() override { return depthCut_; }
    void ShowDepthCut(bool show) override { depthCutShown_ = show; }
    bool IsDepthCutShown() override { return depthCutShown_; }
    const std::uint8_t* GetDepthMap() override { return depthMap_.data(); }
    bool ComputeDepthMap() override;
    void UpdateOverlay(bool force) override;
    const std::uint8_t* GetOverlay() override { return overlay_.data(); }
    bool IsOverlayValid() override { return overlayValid_; }

    // The module operations of the family.
    virtual void Connect();
    virtual std::uint8_t MapChannel(std::uint8_t line, std::uint8_t channel, bool apply);
    virtual void ComputeChannelFactors();
    virtual LineGeometry GetLineGeometry(std::uint8_t line);

    // The processing run; false when a stop was seen or the kind is missing.
    virtual bool RunImage();

    // Read-outs for the display, analysis and tests.
    const std::uint16_t* GetFilteredTrack(int track) const { return filtered_[track].data(); }
    const std::uint16_t* GetGradientTrack(int track) const { return gradient_[track].data(); }
    const std::int16_t* GetSignedGradientTrack(int track) const { return signedGradient_[track].data(); }
    const std::uint16_t* GetThresholds(int row) const { return thresholds_[row].data(); }
    const std::uint16_t* GetDepthTableRow(int row) const { return depthTable_[row].data(); }
    float GetLevelRange() const { return levelRange_; }
    float GetChannelFactor(int row) const { return factors_[row]; }
    bool IsFiltered() const { return filtered_flag_; }
    bool HasThumbnailStored() const { return thumbnailPresent_; }

    // The centred trimmed mean of one track: 400 raw samples in, 200 out.
    void FilterTrack(const std::uint16_t* samples, std::uint16_t* out);

protected:
    // Clears everything but the references into the document; nothing while
    // busy. The kinds extend it to forget their references.
    virtual void ResetImagePart();

    RZDPImageScanGeneric(AKernel* kernel, const RecordFields* fields);

    // Whether this is a kind and not the shared layer alone.
    virtual bool IsKind() const { return false; }
    // Takes the kind's references from the kernel's adapter.
    virtual void ConnectKind();

    // Raw fields; neutral answers without a raw record.
    std::uint16_t GetSample(int line, int channel, int index) const;
    float GetSpacing() const;
    float GetDepthOffset() const;
    std::uint16_t GetLineSampleCount(int line) const;
    bool IsLineReversed(int line) const;

    // Knowledge base of the kind; neutral answers without one.
    virtual int GetDiameterCount() const { return 0; }
    virtual int GetDepthCount() const { return 0; }
    virtual float GetKnowledgeDepth(int) const { return 0.0f; }
    // The expected signal of a processing row for a diameter and depth
    // index, and the row's scale into gradient units.
    virtual float GetResponse(int, int, int) const { return 0.0f; }
    virtual float GetRowScale(int) const { return 1.0f; }
    // The per-row scales of the range thresholds; multiply: lo = min x s and
    // threshold = value / s, else lo = min / s and threshold = value x s.
    // False leaves the thresholds as they are.
    virtual bool GetRangeScales(std::array<float, kChannels>& scales, bool& multiply) const;
    // The factor of a cross-section value of a channel; false leaves the line.
    virtual bool GetCrossSectionFactor(int channel, float& factor) const;

    const RecordFields* fields_ = nullptr;
    std::uint8_t* raw_ = nullptr;
    const std::uint8_t* knowledge_ = nullptr;

    // The 33 x 33 thumbnail of a level image into the document.
    bool WriteThumbnail(const std::uint8_t* image);
    RZXAImageScanGeneric* GetImageAdapter() const;
    void ReportKindError();
    bool ReadStop();

    // Filters every track and computes the gradients once per connect.
    void FilterAndDifferentiate();
    void ComputeGradients();
    void ComputeRangeThresholds();
    void ComputeDepthCutThresholds();
    void PaintLevelImage();
    void BuildDepthTable();
    std::uint8_t GetDiameterIndex() const;

    // A line's positions from its sample count, at most 400 samples, and
    // right-aligned when asked for and not empty.
    LineGeometry MakeLineGeometry(int line, bool rightAligned) const;

    static void FillDotPattern(std::uint8_t* image, int rowBegin, int rowEnd, int columnBegin, int columnEnd);

    std::array<std::uint8_t, kSize * kSize> levelImage_{};
    std::array<std::array<std::uint16_t, kFiltered>, kTracks> filtered_{};
    std::array<std::array<std::uint16_t, kSize>, kTracks> gradient_{};
    std::array<std::array<std::int16_t, kSize>, kTracks> signedGradient_{};
    std::array<std::uint8_t, kTracks * kSize> depthMap_{};
    std::array<std::uint16_t, kChannels> channelMin_{};
    std::array<std::uint16_t, kChannels> channelMax_{};
    std::array<float, kChannels> factors_{};
    std::array<std::array<std::uint16_t, kLevels>, kChannels> thresholds_{};
    std::array<std::array<std::uint16_t, kDepthTableSize>, kChannels> depthTable_{};
    std::array<std::uint8_t, kSize * kOverlayStride> overlay_{};
    std::array<std::uint16_t, kSize> crossSection_{};
    float levelRange_ = 0.0f;
    std::uint8_t firstDepthIndex_ = 0;
    std::uint8_t lastDepthIndex_ = kDepthTableSize - 1;
    bool filtered_flag_ = false;
    bool stopped_ = false;
    bool overlayValid_ = false;
    float depthCut_ = 0.0f;
    bool depthCutShown_ = false;
    float knowledgeMinDepth_ = 0.0f;
    bool thumbnailPresent_ = false;
    bool previewPresent_ = false;
    bool busy_ = false;

private:
    // The track a cross section at a position shows; -1 without raw data.
    int CrossSectionTrack(std::int32_t position, bool vertical);
    void SearchDepths();
};

} // namespace MIREL
