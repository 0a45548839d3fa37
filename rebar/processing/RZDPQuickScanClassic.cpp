/*
 * Supplies the shared quick-scan layer with data from a raw record whose recording mode selects
 * the sample count, the nominal length, the direction and the number of rows. Samples and settings
 * are read straight from the raw bytes at fixed offsets. PrepareSignal turns the scaling and
 * calibration values into one weight per row, and GetSignal applies these weights to the rows'
 * differences. The weights belong to the connected record, so PrepareSignal must run again after a
 * new connection.
 */
#include "rebar/processing/RZDPQuickScanClassic.h"

#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <algorithm>
#include <cmath>

namespace MIREL {

namespace {

namespace Image = VKF::ImageScanClassicLayout;
namespace Quick = VKF::QuickScanClassicLayout;
namespace KB = VKF::KnowledgeMT40;

constexpr std::size_t kCalibration = Image::kChannelParameters + 4;
constexpr std::size_t kChannelStride = 16;
constexpr std::size_t kLengthValue = 3464;  // u16, what the device shows as length
constexpr std::size_t kChannelOrder = 3466; // non-zero: channels recorded in reverse
// Counted in samples, not bytes: row 2 starts 13332 samples after row 0. The distance stays the
// same in modes 2 and 4, which fill only 3333 samples of a row.
constexpr std::size_t kRowStride = 6666;
constexpr std::size_t kResponseValue = 1;

} // namespace

bool RZDPQuickScanClassic::ConnectKind() {
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    auto* adapter = kernel ? dynamic_cast<RZXAQuickScanClassic*>(kernel->GetAdapter()) : nullptr;
    if (!adapter) {
        return false;
    }
    raw_ = adapter->GetRawData();
    knowledge_ = adapter->GetKnowledgeBase();
    // True means that the adapter has the right type; the raw data or knowledge base may still be
    // null, which HasData checks.
    return true;
}

void RZDPQuickScanClassic::ForgetKind() {
    raw_ = nullptr;
    knowledge_ = nullptr;
}

std::uint8_t RZDPQuickScanClassic::GetMode() const { return raw_ ? raw_[Quick::kRecordingMode] : 0; }

// Without a record the mode is 0, which counts as a single row.
bool RZDPQuickScanClassic::IsThreeRows() const { return GetMode() >= 1 && GetMode() <= 4; }

const std::uint16_t* RZDPQuickScanClassic::Row(std::size_t row) const {
    // The cast comes before the addition, so the stride advances in 16-bit samples. raw_ must not
    // be null here.
    return reinterpret_cast<const std::uint16_t*>(raw_ + Quick::kSamples) + row * kRowStride;
}

std::size_t RZDPQuickScanClassic::GetRawCount() const {
    switch (GetMode()) {
    case 1:
    case 3:
        return 6666;
    case 2:
    case 4:
        return 3333;
    case 6:
    case 8:
        return 13332;
    default:
        // Modes 5 and 7, and any unlisted mode, get the full sample capacity; the shared layer
        // then applies its own buffer limit.
        return Quick::kMaxSamples;
    }
}

std::uint16_t RZDPQuickScanClassic::GetLength() {
    return raw_ ? VKF::RecordFields::Load<std::uint16_t>(raw_, kLengthValue) : 0;
}

std::uint16_t RZDPQuickScanClassic::GetNominalLength() {
    switch (GetMode()) {
    case 1:
    case 3:
        return 10000;
    case 5:
    case 7:
        return 30000;
    case 6:
    case 8:
        return 20000;
    default:
        // Reached by modes 2 and 4 as well as by unlisted modes and a missing record.
        return 5000;
    }
}

bool RZDPQuickScanClassic::IsReversed() {
    const std::uint8_t mode = GetMode();
    return mode == 3 || mode == 4 || mode == 7 || mode == 8;
}

std::uint8_t RZDPQuickScanClassic::GetRecordedDiameter() const {
    return raw_ ? raw_[Quick::kDetectedDiameter] : 0;
}

float RZDPQuickScanClassic::GetDepthOffset() const {
    return raw_ ? VKF::RecordFields::Load<float>(raw_, Image::kDepthOffset) : 0.0f;
}

int RZDPQuickScanClassic::GetDiameterCount() {
    return knowledge_ ? std::min<int>(knowledge_[KB::kDiameterCount], KB::kMaxDiameters) : 0;
}

int RZDPQuickScanClassic::GetDepthCount() const {
    return knowledge_ ? std::min<int>(knowledge_[KB::kDepthCount], KB::kMaxDepths) : 0;
}

float RZDPQuickScanClassic::GetKnowledgeDepth(int index) const {
    return VKF::RecordFields::Load<float>(knowledge_, KB::kDepths + 4 * static_cast<std::size_t>(index));
}

float RZDPQuickScanClassic::GetCurveValue(int diameter, int depth) const {
    return VKF::RecordFields::Load<float>(knowledge_, KB::CellOffset(diameter, depth, kResponseValue));
}

void RZDPQuickScanClassic::PrepareSignal() {
    const float numerator = raw_[Image::kScalingNumerator];
    const float denominator = raw_[Image::kScalingDenominator];
    const float spacing = VKF::RecordFields::Load<float>(raw_, Image::kSignalScale);
    const bool reversedChannels = raw_[kChannelOrder] != 0;
    for (std::size_t j = 0; j < weights_.size(); ++j) {
        // The three rows use channels 2, 3 and 4, or 4, 3 and 2 when the order is reversed. The
        // middle row gets channel 3 both ways, so weights_[1] also fits the single-row modes.
        const std::size_t channel = reversedChannels ? 4 - j : j + 2;
        const float calibration =
            VKF::RecordFields::Load<float>(raw_, kCalibration + kChannelStride * channel);
        weights_[j] = (denominator / numerator) / calibration / (spacing * 30.0f);
        // A zero calibration value, numerator or denominator would turn
        // every signal infinite or undefined: the row gives no signal.
        weighted_[j] =
            numerator != 0.0f && denominator != 0.0f && calibration != 0.0f && std::isfinite(weights_[j]);
    }
}

bool RZDPQuickScanClassic::GetSignal(std::size_t i, float& signal) const {
    if (!IsThreeRows()) {
        // One row stands in for three, hence the factor 3: with equal weights and differences it
        // gives the same signal as the sum over three rows.
        signal = static_cast<float>(Difference(Row(0), i)) * weights_[1] * 3.0f;
        return weighted_[1];
    }
    signal = 0.0f;
    for (std::size_t j = 0; j < weights_.size(); ++j) {
        signal += static_cast<float>(Difference(Row(j), i)) * weights_[j];
    }
    // One row without a usable weight rejects the whole sum, as the remaining rows alone would
    // give too small a signal.
    return std::all_of(weighted_.begin(), weighted_.end(), [](bool w) { return w; });
}

} // namespace MIREL
