#include "src/Imaging/AlgoBistaticCorrection.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/ParallelFor.h"

#include <json/value.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace TPX {
namespace {

constexpr double speedOfLight = 3e8; // metres per second

// Where output sample k of a bistatic trace is read from: between input
// samples index - 1 and index, at the fraction from the former.
struct SourcePosition {
    int index = 0;
    double fraction = 0.0;
};

// T(i), the monostatic-equivalent position of bistatic sample i: the travel
// time of sample i with the time the pulse needs to cross the antenna
// separation taken out, in samples. It never decreases.
std::vector<double> MonostaticPositions(int numSamples, double dt, double antennaOffset,
                                        double permittivity) {
    const double velocity = speedOfLight / std::sqrt(permittivity);
    const double crossing = antennaOffset / velocity; // seconds
    std::vector<double> positions(static_cast<std::size_t>(numSamples));
    for (int i = 0; i < numSamples; ++i) {
        const double t = dt * i;
        const double d = t * t - crossing * crossing;
        positions[static_cast<std::size_t>(i)] = d >= 0.0 ? std::sqrt(d) / dt : 0.0;
    }
    return positions;
}

// For each output sample, the input position whose T equals it; the walk stops
// at the first output sample that lies beyond the last input sample.
std::vector<SourcePosition> SourcePositions(const std::vector<double>& t) {
    const int n = static_cast<int>(t.size());
    std::vector<SourcePosition> sources;
    sources.reserve(t.size());
    int i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < n && t[static_cast<std::size_t>(i)] < k)
            ++i;
        if (i == n)
            break;
        const double ti = t[static_cast<std::size_t>(i)];
        const double before = i >= 1 ? t[static_cast<std::size_t>(i - 1)] : 0.0;
        double fraction = 0.0;
        if (i >= 1 && ti - before > 0.0)
            fraction = (k - before) / (ti - before);
        else if (ti > 0.0)
            fraction = k / ti;
        sources.push_back({i, fraction});
    }
    return sources;
}

void RemapTrace(const float* in, float* out, const std::vector<SourcePosition>& sources) {
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const SourcePosition& src = sources[k];
        const double previous = src.index >= 1 ? in[src.index - 1] : 0.0;
        out[k] = static_cast<float>(previous + src.fraction * (in[src.index] - previous));
    }
}

} // namespace

AlgoBistaticCorrection::AlgoBistaticCorrection(const std::string& name) : Algo(name) {}

AlgoBistaticCorrection::~AlgoBistaticCorrection() = default;

void AlgoBistaticCorrection::Execute(const float* in, const ImageProps& inProps, float* out,
                                     const ImageProps&) const {
    const float permittivity = params_.Permittivity.Get();
    if (!(permittivity > 0.0f))
        throw Exception::CalcError(Exception::CalcError::permittivitySmallerEqualZero,
                                   "TPX::Exception::permittivitySmallerEqualZero");
    const int group = ChannelGroup(inProps.numBscans);
    const int numSamples = std::max(inProps.numSamples, 0);
    const int numTraces = std::max(inProps.numTraces, 0);
    const int numBscans = std::max(inProps.numBscans, 0);
    const std::size_t bscanSize = static_cast<std::size_t>(inProps.SamplesPerBscan());
    if (bscanSize * static_cast<std::size_t>(numBscans) == 0)
        return;

    const std::vector<SourcePosition> sources = SourcePositions(MonostaticPositions(
        numSamples, GetGlobalSettings().delta_t, params_.AntennaOffset.Get(), permittivity));
    // The last B-scan is never corrected; every monostatic one is copied, by
    // the thread that has it.
    ParallelFor(numBscans, [&](int b) {
        const float* source = in + bscanSize * static_cast<std::size_t>(b);
        float* target = out + bscanSize * static_cast<std::size_t>(b);
        if (b == numBscans - 1 || !IsBistaticPosition(b % group)) {
            std::copy_n(source, bscanSize, target);
            return;
        }
        std::fill(target, target + bscanSize, 0.0f);
        for (int t = 0; t < numTraces; ++t) {
            const std::size_t trace = static_cast<std::size_t>(t) * static_cast<std::size_t>(numSamples);
            RemapTrace(source + trace, target + trace, sources);
        }
    });
}

void AlgoBistaticCorrection::ParseParamsFromJsonConfig() {
    ReadJsonConfig(jsonConfig, "AlgoBistaticCorrection::ParseParamsFromJsonConfig: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& global = JsonKey::Section(root, jObjNameGlobal);
                       if (const auto timeZero = JsonKey::Integral(global, jPrmNameTimeZero))
                           params_.TimeZero.Set(static_cast<int>(std::min<unsigned>(*timeZero, INT_MAX)));
                       JsonKey::Apply(JsonKey::Real(global, jPrmNamePermittivity), params_.Permittivity);
                       JsonKey::Apply(JsonKey::Real(JsonKey::Section(root, name_), "AntennaOffset"),
                                      params_.AntennaOffset);
                   });
}

} // namespace TPX
