#include "src/Imaging/AlgoMig2Post.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/ParallelFor.h"

#include "ipp/Array.h"

#include <algorithm>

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
            IPP::Array<Ipp32fc> analytic(samples);
            // Traces of an odd length lie at every other start off the SIMD
            // alignment, where the transforms run far slower; each goes
            // through an aligned copy.
            IPP::Array<Ipp32f> aligned(samples);
            for (int t = 0; t < inProps.numTraces; ++t) {
                const long long trace = perBscan * b + static_cast<long long>(samples) * t;
                std::copy_n(in + trace, samples, aligned.GetData());
                IPP::ippsHilbert_32f32fc(aligned.GetData(), analytic.GetData(), spec);
                IPP::ippsMagnitude_32fc(analytic.GetData(), out + trace, samples);
            }
        });
    });
}

} // namespace TPX
