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
        // Each thread copies the B-scans it works on, while they are in its
        // cache.
        ParallelFor(inProps.numBscans, [&](int b) {
            float* bscan = out + perBscan * b;
            std::copy_n(in + perBscan * b, perBscan, bscan);
            for (int t = 0; t < inProps.numTraces; ++t) {
                float* trace = bscan + static_cast<long long>(samples) * t;
                float mean = 0.0f;
                IPP::ippsMean_32f(trace, samples, &mean, ippAlgHintFast);
                IPP::ippsAddC_32f_I(trace, -mean, samples);
            }
        });
    });
}

} // namespace TPX
