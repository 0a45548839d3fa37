#include "src/Imaging/AlgoNormalizationBscan.h"

#include "src/Imaging/CalibrationFactors.h"
#include "src/Imaging/GlobalKeys.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/ValidTraceRange.h"

#include <json/value.h>

#include <algorithm>

namespace TPX {
namespace {

void Scale(const float* in, float* out, std::size_t count, float factor) {
#pragma omp simd
    for (std::size_t i = 0; i < count; ++i)
        out[i] = in[i] * factor;
}

// Maps the smallest value onto lower and the largest onto upper; a constant
// block has no range to stretch and becomes zero.
void Stretch(const float* in, float* out, std::size_t count, float lower, float upper) {
    if (count == 0)
        return;
    const auto [low, high] = std::minmax_element(in, in + count);
    if (*high == *low) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    const float slope = (upper - lower) / (*high - *low);
    const float offset = upper - slope * *high;
#pragma omp simd
    for (std::size_t i = 0; i < count; ++i)
        out[i] = in[i] * slope + offset;
}

} // namespace

AlgoNormalizationBscan::AlgoNormalizationBscan(const std::string& name) : Algo(name) {}

AlgoNormalizationBscan::~AlgoNormalizationBscan() = default;

void AlgoNormalizationBscan::Execute(const float* in, const ImageProps& inProps, float* out,
                                     const ImageProps&) const {
    const CalibrationFactors calibration = CalibrationFactors::Read(jsonCalibration);
    const bool calibrated = calibration.IsValid() && !params_.IgnoreCalibration.Get();
    // Counts of a converter with n bits span +-2^(n-1).
    const float halfRange = static_cast<float>(GlobalKeys::ADHalfRange(adBitResolution_));
    const float lower = params_.Min.Get();
    const float upper = params_.Max.Get();
    const std::size_t numSamples = static_cast<std::size_t>(std::max(inProps.numSamples, 0));
    const std::size_t bscanSize = static_cast<std::size_t>(inProps.SamplesPerBscan());

    ParallelFor(std::max(inProps.numBscans, 0), [&](int b) {
        float* target = out + bscanSize * static_cast<std::size_t>(b);
        const ValidTraceRange valid = ValidTraceRange::Of(inProps, b);
        if (valid.count <= 0) {
            std::fill(target, target + bscanSize, 0.0f);
            return;
        }
        // The traces outside the valid range are zero.
        const std::size_t offset = static_cast<std::size_t>(valid.first) * numSamples;
        const std::size_t count = static_cast<std::size_t>(valid.count) * numSamples;
        std::fill(target, target + offset, 0.0f);
        std::fill(target + offset + count, target + bscanSize, 0.0f);
        const float* source = in + bscanSize * static_cast<std::size_t>(b) + offset;
        if (calibrated)
            Scale(source, target + offset, count,
                  calibration.Factor(ChannelName(b, bistaticOptions_)) / halfRange);
        else
            Stretch(source, target + offset, count, lower, upper);
    });
}

void AlgoNormalizationBscan::ParseParamsFromJsonConfig() {
    ReadJsonConfig(jsonConfig, "AlgoNormalizationBscan::ParseParamsFromJsonConfig: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& global = JsonKey::Section(root, jObjNameGlobal);
                       GlobalKeys::ApplyBistaticOptions(global, bistaticOptions_);
                       JsonKey::Apply(GlobalKeys::ADBitResolution(global), adBitResolution_);
                   });
}

} // namespace TPX
