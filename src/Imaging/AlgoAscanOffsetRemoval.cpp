#include "src/Imaging/AlgoAscanOffsetRemoval.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/ParallelFor.h"

#include "ipp/Wrappers.h"

#include <algorithm>

namespace TPX {

AlgoAscanOffsetRemoval::AlgoAscanOffsetRemoval(const std::string& name) : Algo(name) {}

AlgoAscanOffsetRemoval::~AlgoAscanOffsetRemoval() = default;

void AlgoAscanOffsetRemoval::Execute(const float* in, const ImageProps& inProps, float* out,
                                     const ImageProps&) const {
    Exception::RethrowIppAsCalcError([&] {
        const int samples = inProps.numSamples;
        const long long perBscan = inProps.SamplesPerBscan();
        ParallelFor(inProps.numBscans, [&](int b) {
            for (int t = 0; t < inProps.numTraces; ++t) {
                const long long offset = perBscan * b + static_cast<long long>(samples) * t;
                const float* from = in + offset;
                float* trace = out + offset;
                float mean = 0.0f;
                IPP::ippsMean_32f(from, samples, &mean, ippAlgHintFast);
#pragma omp simd
                for (int s = 0; s < samples; ++s)
                    trace[s] = from[s] - mean;
            }
        });
    });
}

} // namespace TPX
