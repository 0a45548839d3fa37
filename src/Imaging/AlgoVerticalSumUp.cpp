#include "src/Imaging/AlgoVerticalSumUp.h"

#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/SlidingWindows.h"

#include <algorithm>

namespace TPX {

AlgoVerticalSumUp::AlgoVerticalSumUp(const std::string& name) : Algo(name) {}

AlgoVerticalSumUp::~AlgoVerticalSumUp() = default;

void AlgoVerticalSumUp::ParseParamsFromJsonConfig() {
    params_.ReadConfig(name_, "AlgoVerticalSumUp::ParseParamsFromJsonConfig: JSON Exception - ");
}

void AlgoVerticalSumUp::Execute(const float* in, const ImageProps& inProps, float* out,
                                const ImageProps&) const {
    const int samples = inProps.numSamples;
    const int window = params_.WindowLength(samples);
    if (window <= 1) {
        ParallelCopy(in, inProps.NumValues(), out);
        return;
    }
    const bool useMax = params_.UseMax.Get();
    const long long perBscan = inProps.SamplesPerBscan();
    ParallelFor(inProps.numBscans, [&](int b) {
        WindowCondenser condenser;
        for (int t = 0; t < inProps.numTraces; ++t) {
            const long long trace = perBscan * b + static_cast<long long>(samples) * t;
            condenser.Run(in + trace, 1, samples, window, 0, useMax, out + trace, 1);
        }
    });
}

} // namespace TPX
