#include "src/Imaging/AlgoDepthGaining.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/ParallelFor.h"

#include "ipp/Wrappers.h"

#include <algorithm>
#include <climits>

namespace TPX {

AlgoDepthGaining::AlgoDepthGaining(const std::string& name) : Algo(name) {}

AlgoDepthGaining::~AlgoDepthGaining() = default;

void AlgoDepthGaining::ParseParamsFromJsonConfig() {
    ReadJsonConfig(jsonConfig, "AlgoDepthGaining::ParseParamsFromJsonConfig: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& section = JsonKey::Section(root, name_);
                       const auto depth = [&](const char* key) -> std::optional<int> {
                           if (const auto value = JsonKey::Integral(section, key))
                               return static_cast<int>(std::min<unsigned>(*value, INT_MAX));
                           return std::nullopt;
                       };
                       JsonKey::Apply(depth("Start"), params_.Start);
                       JsonKey::Apply(depth("Apex"), params_.Apex);
                       JsonKey::Apply(depth("End"), params_.End);
                       JsonKey::Apply(JsonKey::Real(section, "StartGain"), params_.StartGain);
                       JsonKey::Apply(JsonKey::Real(section, "ApexGain"), params_.ApexGain);
                       JsonKey::Apply(JsonKey::Real(section, "EndGain"), params_.EndGain);
                   });
}

std::vector<float> AlgoDepthGaining::GainCurve(int numSamples) const {
    const int last = numSamples - 1;
    const int start = std::clamp(params_.Start.Get(), 0, std::max(last, 0));
    const int end = std::min(std::max(params_.End.Get() == -1 ? last : params_.End.Get(), start), last);
    const int apex = std::min(std::max(params_.Apex.Get() == -1 ? end : params_.Apex.Get(), start), end);
    const float startGain = params_.StartGain.Get();
    const float apexGain = params_.ApexGain.Get();
    const float endGain = params_.EndGain.Get();
    if (start >= end || (startGain == 1.0f && apexGain == 1.0f && endGain == 1.0f))
        return {};

    const float rise = apex > start ? (apexGain - startGain) / static_cast<float>(apex - start) : 0.0f;
    const float fall = end > apex ? (apexGain - endGain) / static_cast<float>(end - apex) : 0.0f;
    std::vector<float> gain(static_cast<std::size_t>(numSamples));
    for (int s = 0; s < numSamples; ++s) {
        if (s < start)
            gain[s] = startGain;
        else if (s < apex)
            gain[s] = startGain + rise * static_cast<float>(s - start);
        else if (s == apex)
            gain[s] = apexGain;
        else if (s <= end)
            gain[s] = apexGain - fall * static_cast<float>(s - apex);
        else
            gain[s] = endGain;
    }
    return gain;
}

void AlgoDepthGaining::Execute(const float* in, const ImageProps& inProps, float* out,
                               const ImageProps&) const {
    ParallelCopy(in, inProps.NumValues(), out);
    const std::vector<float> gain = GainCurve(inProps.numSamples);
    if (gain.empty())
        return;
    Exception::RethrowIppAsCalcError([&] {
        const long long samples = inProps.numSamples;
        const long long perBscan = inProps.SamplesPerBscan();
        ParallelFor(inProps.numBscans, [&](int b) {
            for (int t = 0; t < inProps.numTraces; ++t)
                IPP::ippsMul_32f_I(gain.data(), out + perBscan * b + samples * t, inProps.numSamples);
        });
    });
}

} // namespace TPX
