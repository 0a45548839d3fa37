#include "src/Imaging/AlgoMig2Post.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/ParallelFor.h"

#include "ipp/Transforms.h"
#include "ipp/Wrappers.h"

namespace TPX {

AlgoMig2Post::AlgoMig2Post(const std::string& name) : Algo(name) {}

AlgoMig2Post::~AlgoMig2Post() = default;

void AlgoMig2Post::Execute(const float* in, const ImageProps& inProps, float* out, const ImageProps&) const {
    if (inProps.NumValues() == 0)
        return;
    Exception::RethrowIppAsCalcError([&] {
        const int samples = inProps.numSamples;
        const long long perBscan = inProps.SamplesPerBscan();
        // One plan for the run, shared read-only by the threads.
        const IPP::HilbertSpec spec(samples, ippAlgHintAccurate);
        ParallelFor(inProps.numBscans, [&](int b) {
            IPP::HilbertEnvelopes(in + perBscan * b, samples, out + perBscan * b, samples, inProps.numTraces,
                                  spec);
        });
    });
}

} // namespace TPX
