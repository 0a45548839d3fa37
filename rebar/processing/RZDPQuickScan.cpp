/*
 * Supplies the shared quick-scan layer with the samples, signal and curve of one record kind.
 * ConnectKind takes pointers to the record, its middle trace and the knowledge base, ForgetKind
 * drops them, and the getters read through them on demand. PrepareSignal has to run before
 * GetSignal, because the factor it stores scales each difference. The getters that have no null
 * check rely on the caller having tested HasData.
 */
#include "rebar/processing/RZDPQuickScan.h"

#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/processing/ProcessingMath.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <algorithm>

namespace MIREL {

namespace {

namespace Image = VKF::ImageScanLayout;
namespace Quick = VKF::QuickScanLayout;
namespace KB = VKF::KnowledgeMR50;

// The trace the device evaluates: the middle one of three.
constexpr std::size_t kCoverTrace = 1;
// The channel of the knowledge base that describes it.
constexpr std::size_t kCoverChannel = 3;
// Direction codes of a line walked backwards.
constexpr std::uint8_t kReversedFrom = 2;
constexpr std::uint8_t kReversedTo = 3;

} // namespace

bool RZDPQuickScan::ConnectKind() {
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    auto* adapter = kernel ? dynamic_cast<RZXAQuickScan*>(kernel->GetAdapter()) : nullptr;
    if (!adapter) {
        return false;
    }
    // A record of another type leaves record_ and trace_ null while the function still returns
    // true. HasData is therefore the test for usable data, not this result.
    record_ = dynamic_cast<VKF::RDQuickScan*>(adapter->GetRawRecord());
    trace_ = record_ ? record_->GetTrace(kCoverTrace) : nullptr;
    knowledge_ = adapter->GetKnowledgeBase();
    return true;
}

void RZDPQuickScan::ForgetKind() {
    record_ = nullptr;
    trace_ = nullptr;
    knowledge_ = nullptr;
}

std::size_t RZDPQuickScan::GetRawCount() const {
    if (!record_ || !trace_) {
        return 0;
    }
    // Never past the trace the record holds.
    return std::min<std::size_t>(record_->GetSampleCount(), record_->GetTraceCapacity(kCoverTrace) / 2);
}

float RZDPQuickScan::GetSpacing() const {
    return record_ ? VKF::RecordFields::Load<float>(record_->GetBlock(), Image::kSignalScale) : 0.0f;
}

float RZDPQuickScan::GetDepthOffset() const {
    return record_ ? VKF::RecordFields::Load<float>(record_->GetBlock(), Image::kDepthOffset) : 0.0f;
}

std::uint16_t RZDPQuickScan::GetLength() {
    // Sample count times spacing: 1000 samples at a spacing of 2.5 give 2500.
    return record_ ? Processing::ToU16(record_->GetSampleCount() * GetSpacing()) : 0;
}

bool RZDPQuickScan::IsReversed() {
    if (!record_) {
        return false;
    }
    const std::uint8_t code = record_->GetTraceHeader()[Quick::kStartPoint];
    return code >= kReversedFrom && code <= kReversedTo;
}

std::uint8_t RZDPQuickScan::GetRecordedDiameter() const {
    return record_ ? record_->GetTraceHeader()[Quick::kDetectedDiameter] : 0;
}

int RZDPQuickScan::GetDiameterCount() {
    // The stored count is capped at the table's size, so an index below the result stays inside
    // the table.
    return knowledge_ ? std::min<int>(knowledge_[KB::kDiameterCount], KB::kMaxDiameters) : 0;
}

int RZDPQuickScan::GetDepthCount() const {
    return knowledge_ ? std::min<int>(knowledge_[KB::kDepthCount], KB::kMaxDepths) : 0;
}

float RZDPQuickScan::GetKnowledgeDepth(int index) const {
    return VKF::RecordFields::Load<float>(knowledge_, KB::kDepths + 4 * static_cast<std::size_t>(index));
}

float RZDPQuickScan::GetCurveValue(int diameter, int depth) const {
    return VKF::RecordFields::Load<float>(knowledge_,
                                          KB::CellOffset(KB::kTableA, kCoverChannel, diameter, depth));
}

// Computed once per run, since the spacing is the same for every sample.
void RZDPQuickScan::PrepareSignal() { factor_ = 1.0f / (GetSpacing() * 30.0f); }

bool RZDPQuickScan::GetSignal(std::size_t i, float& signal) const {
    // On a straight slope of s per sample Difference returns 10 * s, and 3 / (30 * spacing) turns
    // that into s / spacing. With a spacing of 2.5, a difference of 50 becomes 50 / 75 * 3 = 2.
    signal = static_cast<float>(Difference(trace_, i)) * factor_ * 3.0f;
    return true;
}

} // namespace MIREL
