/*
 * Supplies the generic image part with the record, knowledge base and scan origin of the kernel's
 * adapter. ConnectKind fetches them and ResetImagePart drops them. The two counts give 0 without a
 * knowledge base, but GetKnowledgeDepth and GetResponse read it unchecked, so a caller has to test
 * the counts and keep its indexes below them.
 */
#include "rebar/processing/RZDPImageScan.h"

#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <algorithm>

namespace MIREL {

namespace {

namespace Layout = VKF::ImageScanLayout;
namespace KB = VKF::KnowledgeMR50;

const RZDPImageScanGeneric::RecordFields kFields{Layout::kSignalScale, Layout::kDepthOffset,
                                                 Layout::kLineLengths, Layout::kDirections, Layout::kSamples};

// Processing row r reads the knowledge base's channel 6 - r.
float TableA(const std::uint8_t* base, int row, int diameter, int depth) {
    return VKF::RecordFields::Load<float>(base, KB::CellOffset(KB::kTableA, 6 - row, diameter, depth));
}

} // namespace

RZDPImageScan::RZDPImageScan(AKernel* kernel) : RZDPImageScanGeneric(kernel, &kFields) {}

void RZDPImageScan::ResetImagePart() {
    // While busy_ is set the pointers stay, so a reset in that time does not take the data away.
    if (busy_) {
        return;
    }
    RZDPImageScanGeneric::ResetImagePart();
    raw_ = nullptr;
    knowledge_ = nullptr;
    origin_ = 0;
}

void RZDPImageScan::ConnectKind() {
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    auto* adapter = kernel ? dynamic_cast<RZXAImageScan*>(kernel->GetAdapter()) : nullptr;
    if (!adapter) {
        return;
    }
    raw_ = adapter->GetRawData();
    knowledge_ = adapter->GetKnowledgeBase();
    origin_ = adapter->GetScanOrigin();
    thumbnailPresent_ = adapter->HasThumbnail();
    previewPresent_ = adapter->HasPreview();
    // This has to follow the assignment of knowledge_, which both calls read.
    knowledgeMinDepth_ = knowledge_ && GetDepthCount() > 0 ? GetKnowledgeDepth(0) : 0.0f;
}

std::uint8_t RZDPImageScan::MapChannel(std::uint8_t line, std::uint8_t channel, bool apply) {
    // A reversed line is mirrored about channel 3: 0 becomes 6, 2 becomes 4, and 3 stays.
    return apply && IsLineReversed(line) ? static_cast<std::uint8_t>(6 - channel) : channel;
}

void RZDPImageScan::ComputeChannelFactors() {
    factors_.fill(1.0f);
    if (!knowledge_) {
        return;
    }
    // The factors are taken at the middle cell of the table; five diameters give index 2.
    const int d = (GetDiameterCount() - 1) / 2;
    const int k = (GetDepthCount() - 1) / 2;
    if (d < 0 || k < 0) {
        return;
    }
    for (int r = 0; r < kChannels; ++r) {
        const float own = TableA(knowledge_, r, d, k);
        if (own != 0.0f) {
            // Each row is scaled to the response of row 3: with 2.0 there and 1.6 here the factor
            // is 1.25. A row whose response is zero keeps 1 instead of dividing by it.
            factors_[r] = TableA(knowledge_, 3, d, k) / own;
        }
    }
}

RZDPImageScanGeneric::LineGeometry RZDPImageScan::GetLineGeometry(std::uint8_t line) {
    const bool rightAligned = line < 4 ? (origin_ == 1 || origin_ == 2) : (origin_ == 2 || origin_ == 3);
    return MakeLineGeometry(line, rightAligned);
}

int RZDPImageScan::GetDiameterCount() const {
    // The count comes from the file, so it is capped at the table's size to keep indexes inside
    // it.
    return knowledge_ ? std::min<int>(knowledge_[KB::kDiameterCount], KB::kMaxDiameters) : 0;
}

int RZDPImageScan::GetDepthCount() const {
    return knowledge_ ? std::min<int>(knowledge_[KB::kDepthCount], KB::kMaxDepths) : 0;
}

float RZDPImageScan::GetKnowledgeDepth(int index) const {
    return VKF::RecordFields::Load<float>(knowledge_, KB::kDepths + 4 * static_cast<std::size_t>(index));
}

float RZDPImageScan::GetResponse(int row, int diameter, int depth) const {
    return TableA(knowledge_, row, diameter, depth);
}

} // namespace MIREL
