/*
 * Supplies the generic image part with the record and knowledge base of the classic adapter and
 * turns the record's channel calibration into scales. ConnectKind fetches the pointers and
 * ResetImagePart drops them. GetChannelScale feeds both the range scales and the cross-section
 * factor, and each of these reports false when the scale does not pass its test. GetKnowledgeDepth
 * and GetResponse do not check for null, so the counts have to be tested first.
 */
#include "rebar/processing/RZDPImageScanClassic.h"

#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <algorithm>
#include <cmath>

namespace MIREL {

namespace {

namespace Layout = VKF::ImageScanClassicLayout;
namespace KB = VKF::KnowledgeMT40;

const RZDPImageScanGeneric::RecordFields kFields{Layout::kSignalScale, Layout::kDepthOffset,
                                                 Layout::kLineLengths, Layout::kDirections, Layout::kSamples};
// The second of each channel's four parameters is its calibration value.
constexpr std::size_t kCalibration = Layout::kChannelParameters + 4;
// Four parameters of four bytes each; the calibration value of channel 2 is thus 32 bytes after
// that of channel 0.
constexpr std::size_t kChannelStride = 16;
// The response A of a cell is its second value.
constexpr std::size_t kResponseValue = 1;

} // namespace

RZDPImageScanClassic::RZDPImageScanClassic(AKernel* kernel) : RZDPImageScanGeneric(kernel, &kFields) {}

void RZDPImageScanClassic::ResetImagePart() {
    if (busy_) {
        return;
    }
    RZDPImageScanGeneric::ResetImagePart();
    raw_ = nullptr;
    knowledge_ = nullptr;
    // Origin 1 is the one of 1 to 4 that aligns neither group of lines to the right.
    origin_ = 1;
}

void RZDPImageScanClassic::ConnectKind() {
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    auto* adapter = kernel ? dynamic_cast<RZXAImageScanClassic*>(kernel->GetAdapter()) : nullptr;
    if (!adapter) {
        return;
    }
    raw_ = adapter->GetRawData();
    knowledge_ = adapter->GetKnowledgeBase();
    origin_ = adapter->GetScanOrigin();
    thumbnailPresent_ = adapter->HasThumbnail();
    previewPresent_ = adapter->HasPreview();
    // Both pointers must be set before this line. The knowledge base's first depth is reduced by
    // the scan's own depth offset.
    const float first =
        raw_ && knowledge_ && GetDepthCount() > 0 ? GetKnowledgeDepth(0) - GetDepthOffset() : 0.0f;
    // A first depth of 3 with an offset of 5 would give -2, which becomes 0; NaN fails the
    // comparison and becomes 0 too.
    knowledgeMinDepth_ = first > 0.0f ? first : 0.0f;
}

float RZDPImageScanClassic::GetChannelScale(int channel) const {
    if (!raw_) {
        return 0.0f;
    }
    const float calibration = VKF::RecordFields::Load<float>(raw_, kCalibration + kChannelStride * channel);
    const float numerator = raw_[Layout::kScalingNumerator];
    const float denominator = raw_[Layout::kScalingDenominator];
    // A calibration of 2.0 with the bytes 3 and 4 gives 1.5. A zero denominator gives infinity or
    // NaN here, which GetRangeScales rejects.
    return calibration * numerator / denominator;
}

std::uint8_t RZDPImageScanClassic::MapChannel(std::uint8_t line, std::uint8_t channel, bool) {
    // The apply argument is ignored: a reversed line is mirrored in either case, channel 1
    // becoming 5.
    return IsLineReversed(line) ? static_cast<std::uint8_t>(6 - channel) : channel;
}

RZDPImageScanGeneric::LineGeometry RZDPImageScanClassic::GetLineGeometry(std::uint8_t line) {
    const bool rightAligned = line < 4 ? (origin_ == 2 || origin_ == 3) : (origin_ == 3 || origin_ == 4);
    return MakeLineGeometry(line, rightAligned);
}

bool RZDPImageScanClassic::GetRangeScales(std::array<float, kChannels>& scales, bool& multiply) const {
    multiply = false;
    for (int r = 0; r < kChannels; ++r) {
        // The array is filled even when the result is false, so the caller must not use it without
        // checking the result.
        scales[r] = GetChannelScale(r);
    }
    // A zero or broken scale would make every threshold of the image
    // infinite or undefined; the thresholds stay as they are instead.
    return std::all_of(scales.begin(), scales.end(), [](float s) { return s != 0.0f && std::isfinite(s); });
}

bool RZDPImageScanClassic::GetCrossSectionFactor(int channel, float& factor) const {
    const float scale = GetChannelScale(channel);
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // scales; factor then stays untouched.
    if (!(scale > 0.0f)) {
        return false;
    }
    factor = 25.0f / scale;
    return true;
}

int RZDPImageScanClassic::GetDiameterCount() const {
    return knowledge_ ? std::min<int>(knowledge_[KB::kDiameterCount], KB::kMaxDiameters) : 0;
}

int RZDPImageScanClassic::GetDepthCount() const {
    return knowledge_ ? std::min<int>(knowledge_[KB::kDepthCount], KB::kMaxDepths) : 0;
}

float RZDPImageScanClassic::GetKnowledgeDepth(int index) const {
    return VKF::RecordFields::Load<float>(knowledge_, KB::kDepths + 4 * static_cast<std::size_t>(index));
}

// The row is ignored because a cell is addressed by diameter and depth alone, so the seven
// channels share one response.
float RZDPImageScanClassic::GetResponse(int, int diameter, int depth) const {
    return VKF::RecordFields::Load<float>(knowledge_, KB::CellOffset(diameter, depth, kResponseValue));
}

} // namespace MIREL
