#pragma once

#include "ipp/CachedPlan.h"
#include "ipp/IppTypes.h"

#include <cstddef>
#include <vector>

namespace IPP::Detail {

// Analytic signal of a real trace through a real forward transform into the
// destination, the spectrum's one-sided weighting and an inverse complex
// transform in place.
class AnalyticSignal {
public:
    explicit AnalyticSignal(int length);

    void Execute(const Ipp32f* src, Ipp32fc* dst) const;

    // The envelopes |x + i H(x)| of count traces, srcStride and dstStride
    // values apart. The real part of the analytic signal is the trace
    // itself, and the Hilbert transform of a real trace is real: a batch of
    // traces goes through one real transform, the turn of its spectrum and
    // one inverse real transform, on aligned copies in the cache.
    void Envelopes(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* dst, std::ptrdiff_t dstStride,
                   int count) const;
    // The largest envelope value of each of count traces, as ippsMinMax_32f
    // finds it over the trace's envelope, without the envelopes stored.
    void EnvelopeMaxima(const Ipp32f* src, std::ptrdiff_t srcStride, Ipp32f* maxima, int count) const;

    // Traces per batch of Envelopes.
    static constexpr int kBatch = 8;

private:
    PlanKey KeyOf(PlanKind kind, bool aligned) const;
    // The Hilbert transform as a circular convolution: the transform of its
    // kernel, laid out so that the padded linear convolution holds the
    // circular one, divided by the padded length.
    void MakeKernel();
    // The Hilbert transforms of the kBatch traces in real, each at the start
    // of its slot of transformLength_ values, into the slots of hilbert (at
    // HilbertOffset() in each); spectra holds kBatch * bins values.
    void BatchHilbert(Ipp32f* real, Ipp32fc* spectra, Ipp32f* hilbert) const;
    int HilbertOffset() const { return kernel_.empty() ? 0 : length_ - 1; }
    // Runs the batches of count traces and hands each trace's real part and
    // Hilbert transform, length_ values each, to use with the trace's index.
    template <typename Use>
    void EachAnalyticSignal(const Ipp32f* src, std::ptrdiff_t srcStride, int count, Use use) const;

    int length_;
    CachedPlan forwardAligned_;
    CachedPlan forwardUnaligned_;
    CachedPlan inverseAligned_;
    CachedPlan inverseUnaligned_;
    // The length of the batched transforms: the trace's own, or for a length
    // FFTW is slow at, the power of two that holds a convolution with the
    // Hilbert kernel, which kernel_ then holds.
    int transformLength_;
    CachedPlan batchForward_;
    CachedPlan batchInverse_;
    std::vector<Ipp32fc> kernel_;
};

} // namespace IPP::Detail
