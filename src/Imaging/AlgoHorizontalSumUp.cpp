#include "src/Imaging/AlgoHorizontalSumUp.h"

#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/SlidingWindows.h"

#include <algorithm>

namespace TPX {

AlgoHorizontalSumUp::AlgoHorizontalSumUp(const std::string& name) : Algo(name) {}

AlgoHorizontalSumUp::~AlgoHorizontalSumUp() = default;

void AlgoHorizontalSumUp::ParseParamsFromJsonConfig() {
    params_.ReadConfig(name_, "AlgoHorizontalSumUp::ParseParamsFromJsonConfig: JSON Exception - ");
}

void AlgoHorizontalSumUp::Execute(const float* in, const ImageProps& inProps, float* out,
                                  const ImageProps&) const {
    const int bscans = inProps.numBscans;
    const int window = params_.WindowLength(bscans);
    if (window <= 1) {
        ParallelCopy(in, inProps.NumValues(), out);
        return;
    }
    const bool useMax = params_.UseMax.Get();
    const long long samples = inProps.numSamples;
    const long long perBscan = inProps.SamplesPerBscan();
    // The window runs across B-scans, so the samples are what the threads
    // share out: each writes only its own sample index of every trace.
    ParallelFor(inProps.numSamples, [&](int s) {
        WindowCondenser condenser;
        for (int t = 0; t < inProps.numTraces; ++t) {
            const long long offset = s + samples * t;
            condenser.Run(in + offset, perBscan, bscans, window, window / 2, useMax, out + offset, perBscan);
        }
    });
}

} // namespace TPX
