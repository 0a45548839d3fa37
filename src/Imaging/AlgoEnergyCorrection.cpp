#include "src/Imaging/AlgoEnergyCorrection.h"

#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TPX {

AlgoEnergyCorrection::AlgoEnergyCorrection(const std::string& name) : Algo(name) {}

AlgoEnergyCorrection::~AlgoEnergyCorrection() = default;

void AlgoEnergyCorrection::Execute(const float* in, const ImageProps& inProps, float* out,
                                   const ImageProps&) const {
    const int group = ChannelGroup(inProps.numBscans);
    const long long perBscan = inProps.SamplesPerBscan();
    std::vector<float> energy(static_cast<std::size_t>(inProps.numBscans));
    ParallelFor(inProps.numBscans, [&](int b) {
        const float* bscan = in + perBscan * b;
        // The energy is defined as a single-precision sum.
        float sum = 0.0f;
        for (long long i = 0; i < perBscan; ++i)
            sum += bscan[i] * bscan[i];
        energy[static_cast<std::size_t>(b)] = sum;
    });
    // The first and the last B-scan of a volume are never bistatic; every
    // other B-scan is copied as it is.
    ParallelFor(inProps.numBscans, [&](int b) {
        const float* from = in + perBscan * b;
        float* bscan = out + perBscan * b;
        const float own = energy[static_cast<std::size_t>(b)];
        if (b == 0 || b == inProps.numBscans - 1 || !IsBistaticPosition(b % group) || own == 0.0f) {
            std::copy_n(from, perBscan, bscan);
            return;
        }
        const float neighbours =
            energy[static_cast<std::size_t>(b - 1)] + energy[static_cast<std::size_t>(b + 1)];
        const float k = std::sqrt(neighbours / (2.0f * own));
        for (long long s = 0; s < perBscan; ++s)
            bscan[s] = from[s] * k;
    });
}

} // namespace TPX
