/*
 * Locates the samples of one line and channel in an image scan's raw record and passes them to
 * TakeTrack, which completes the input for the analysis module. The two kinds differ in record
 * layout, in how a line's direction renumbers its channels, and in the knowledge base, which the
 * classic kind has to convert before use. Both turn down a foreign adapter or an out-of-range line
 * or channel before reading anything.
 */
#include "rebar/analysisdocs/RZDAImageScan.h"

#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/analysisdocs/AnalysisInputs.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

namespace MIREL {

namespace {
namespace Image = VKF::ImageScanLayout;
namespace Classic = VKF::ImageScanClassicLayout;
namespace Lines = VKF::ImageScanLines;
using VKF::RecordFields::Load;

const std::uint16_t* SamplesAt(const std::uint8_t* raw, std::size_t offset) {
    return reinterpret_cast<const std::uint16_t*>(raw + offset);
}
} // namespace

bool RZDAImageScan::PrepareTrack(std::uint8_t line, std::uint8_t channel, std::uint8_t diameter) {
    auto* image = dynamic_cast<RZXAImageScan*>(adapter_);
    if (!image || line >= Lines::kLines || channel >= Lines::kChannels) {
        return false;
    }
    const std::uint8_t* raw = image->GetRawData();
    // The call still matters without samples: if it is the first, it sets up knowledge base and
    // calibration, and it returns false.
    if (!raw) {
        return TakeTrack(image->GetKnowledgeBase(), nullptr, 0, 3, diameter);
    }
    // Only the index handed on is mirrored; the samples stay those of the channel asked for.
    // Channel 1 of a line that is not reversed goes on as 5.
    const bool reversed = raw[Image::kDirections + line] != 0;
    return TakeTrack(image->GetKnowledgeBase(), SamplesAt(raw, Image::SampleOffset(line, channel, 0)),
                     Load<std::uint16_t>(raw, Image::kLineLengths + 2 * line),
                     static_cast<std::uint8_t>(reversed ? channel : 6 - channel), diameter);
}

RZDAImageScanClassic::RZDAImageScanClassic(AKernel* kernel) : RZDAImageScanGeneric(kernel) {
    AnalysisInputs::ResetClassicKnowledge(knowledge_.data());
}

void RZDAImageScanClassic::Reset() {
    RZDAImageScanGeneric::Reset();
    AnalysisInputs::ResetClassicKnowledge(knowledge_.data());
}

bool RZDAImageScanClassic::PrepareTrack(std::uint8_t line, std::uint8_t channel, std::uint8_t diameter) {
    auto* image = dynamic_cast<RZXAImageScanClassic*>(adapter_);
    if (!image || line >= Lines::kLines || channel >= Lines::kChannels) {
        return false;
    }
    const std::uint8_t* raw = image->GetRawData();
    // Converted only until the first track is prepared; later tracks reuse the pointer kept in
    // data_.
    const std::uint8_t* knowledge =
        data_.prepared
            ? data_.knowledgeBase
            : AnalysisInputs::ConvertClassicKnowledge(knowledge_.data(), image->GetKnowledgeBase(), raw);
    if (!raw) {
        return TakeTrack(knowledge, nullptr, 0, 3, diameter);
    }
    data_.depthOffset = Load<float>(raw, Classic::kDepthOffset);
    // Here the mapping picks the samples too: on a reversed line, channel 1 reads channel 5 and is
    // passed on as 5.
    const auto mapped =
        static_cast<std::uint8_t>(raw[Classic::kDirections + line] != 0 ? 6 - channel : channel);
    return TakeTrack(knowledge, SamplesAt(raw, Classic::SampleOffset(line, mapped, 0)),
                     Load<std::uint16_t>(raw, Classic::kLineLengths + 2 * line), mapped, diameter);
}

} // namespace MIREL
