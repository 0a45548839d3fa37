#pragma once

#include "ipp/CachedPlan.h"
#include "ipp/ChirpTransform.h"
#include "ipp/IppTypes.h"

#include <cstddef>
#include <memory>

namespace IPP::Detail {

// Analytic signal of a real trace through a real forward transform into the
// destination, the spectrum's one-sided weighting and an inverse complex
// transform in place.
class AnalyticSignal {
public:
    explicit AnalyticSignal(int length);

    void Execute(const Ipp32f* src, Ipp32fc* dst) const;

    // The envelopes |x + i H(x)| of count traces, srcStride and dstStride
    // values apart. The Hilbert transform is linear and real, so two traces
    // share one complex transform each way, the second as the imaginary
    // part, and the real part of the analytic signal is the trace itself.
    void Envelopes(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* dst, std::ptrdiff_t dstStride,
                   int count) const;

private:
    PlanKey KeyOf(PlanKind kind, bool aligned) const;
    // Unscaled complex transform of one packed pair in place.
    void PackedTransform(int sign, Ipp32fc* data, Ipp32fc* work) const;

    int length_;
    CachedPlan forwardAligned_;
    CachedPlan forwardUnaligned_;
    CachedPlan inverseAligned_;
    CachedPlan inverseUnaligned_;
    // The pairs' transforms: FFTW's own plans, or the chirp for a length
    // FFTW is slow at.
    std::unique_ptr<ChirpTransform> chirp_;
    CachedPlan packedForward_;
    CachedPlan packedInverse_;
};

} // namespace IPP::Detail
