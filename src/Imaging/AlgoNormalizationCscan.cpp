#include "src/Imaging/AlgoNormalizationCscan.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/ParallelFor.h"

#include "ipp/Wrappers.h"

#include <algorithm>
#include <vector>

namespace TPX {

namespace {
// Values per piece of the parallel passes: large enough to stream, small
// enough to spread a volume over the threads.
constexpr long long pieceLength = 1LL << 18;
} // namespace

AlgoNormalizationCscan::AlgoNormalizationCscan(const std::string& name) : Algo(name) {}

AlgoNormalizationCscan::~AlgoNormalizationCscan() = default;

void AlgoNormalizationCscan::ParseParamsFromJsonConfig() {
    Json::Value root;
    if (!ParseJsonInCLocale(jsonConfig, root))
        return;
    const Json::Value& section = JsonKey::Section(root, name_);
    JsonKey::Apply(JsonKey::Real(section, "Min"), params_.Min);
    JsonKey::Apply(JsonKey::Real(section, "Max"), params_.Max);
}

void AlgoNormalizationCscan::Execute(const float* in, const ImageProps& inProps, float* out,
                                     const ImageProps&) const {
    const long long count = inProps.NumValues();
    Exception::RethrowIppAsCalcError([&] {
        // The range is taken in pieces, in parallel; the pieces are combined
        // in order with the primitive's own rule (a NaN counts only as the
        // very first value), so the result is that of one pass. An empty
        // volume still goes through the primitive once and fails there.
        const long long pieces = std::max((count + pieceLength - 1) / pieceLength, 1LL);
        std::vector<float> lows(static_cast<std::size_t>(pieces));
        std::vector<float> highs(static_cast<std::size_t>(pieces));
        ParallelFor(static_cast<int>(pieces), [&](int p) {
            const long long done = p * pieceLength;
            const int piece = static_cast<int>(std::min(count - done, pieceLength));
            IPP::ippsMinMax_32f(in + done, piece, &lows[static_cast<std::size_t>(p)],
                                &highs[static_cast<std::size_t>(p)]);
        });
        float low = lows[0];
        float high = highs[0];
        for (std::size_t p = 1; p < lows.size(); ++p) {
            low = std::min(low, lows[p]);
            high = std::max(high, highs[p]);
        }

        if (high == low) {
            std::fill_n(out, count, 0.0f);
            return;
        }
        const float scale = (params_.Max.Get() - params_.Min.Get()) / (high - low);
        const float offset = params_.Max.Get() - high * scale;
        ParallelFor(static_cast<int>(pieces), [&](int p) {
            const long long done = p * pieceLength;
            const long long end = std::min(count, done + pieceLength);
            std::transform(in + done, in + end, out + done,
                           [&](float value) { return offset + scale * value; });
        });
    });
}

} // namespace TPX
