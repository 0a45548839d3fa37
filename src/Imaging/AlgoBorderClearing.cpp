#include "src/Imaging/AlgoBorderClearing.h"

#include "src/Imaging/JsonReading.h"

#include <algorithm>

namespace TPX {
namespace {

// The half-open range [first, limit) of an axis of the given size that lies
// inside the frame; widths wider than the axis leave it empty.
struct Interior {
    long long first;
    long long limit;

    Interior(int size, unsigned lower, unsigned upper) {
        const long long extent = std::max(size, 0);
        first = std::min<long long>(lower, extent);
        limit = std::max(first, extent - std::min<long long>(upper, extent));
    }
    long long Length() const { return limit - first; }
};

} // namespace

AlgoBorderClearing::AlgoBorderClearing(const std::string& name) : Algo(name) {}

AlgoBorderClearing::~AlgoBorderClearing() = default;

void AlgoBorderClearing::ParseParamsFromJsonConfig() {
    Json::Value root;
    if (!ParseJsonInCLocale(jsonConfig, root))
        return;
    const Json::Value& section = JsonKey::Section(root, name_);
    const auto width = [&](const char* key) { return JsonKey::Unsigned(section, key).value_or(0u); };
    AlgoParamBorderClearing::BorderWidths borders;
    borders.BorderLowerX = width("BorderLowerX");
    borders.BorderUpperX = width("BorderUpperX");
    borders.BorderLowerY = width("BorderLowerY");
    borders.BorderUpperY = width("BorderUpperY");
    borders.BorderLowerZ = width("BorderLowerZ");
    borders.BorderUpperZ = width("BorderUpperZ");
    params_.Borders.Set(borders);
    params_.ClearValue.Set(JsonKey::Numeric(section, "BorderClearValue").value_or(0.0f));
}

void AlgoBorderClearing::Execute(const float* in, const ImageProps& inProps, float* out,
                                 const ImageProps&) const {
    const long long count = inProps.NumValues();
    const auto& borders = params_.Borders.Get();
    if (borders == AlgoParamBorderClearing::BorderWidths{}) {
        std::copy_n(in, count, out);
        return;
    }
    std::fill_n(out, count, params_.ClearValue.Get());
    const Interior samples(inProps.numSamples, borders.BorderLowerZ, borders.BorderUpperZ);
    const Interior traces(inProps.numTraces, borders.BorderLowerX, borders.BorderUpperX);
    const Interior bscans(inProps.numBscans, borders.BorderLowerY, borders.BorderUpperY);
    const long long numSamples = inProps.numSamples;
    const long long numTraces = inProps.numTraces;
    for (long long b = bscans.first; b < bscans.limit; ++b) {
        for (long long t = traces.first; t < traces.limit; ++t) {
            const long long start = samples.first + numSamples * (t + numTraces * b);
            std::copy_n(in + start, samples.Length(), out + start);
        }
    }
}

} // namespace TPX
