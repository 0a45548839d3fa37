#include "ipp/RealTransform.h"

namespace IPP::Detail {

RealTransform::RealTransform(int rows, int columns)
    : rows_(rows), columns_(columns), forwardAligned_(KeyOf(PlanKind::RealToComplex, true)),
      forwardUnaligned_(KeyOf(PlanKind::RealToComplex, false)),
      inverseAligned_(KeyOf(PlanKind::ComplexToReal, true)),
      inverseUnaligned_(KeyOf(PlanKind::ComplexToReal, false)) {}

void RealTransform::Forward(const Ipp32f* src, Ipp32fc* dst) const {
    const bool aligned = IsSimdAligned(src) && IsSimdAligned(dst);
    fftwf_execute_dft_r2c((aligned ? forwardAligned_ : forwardUnaligned_).Get(), const_cast<Ipp32f*>(src),
                          AsFftw(dst));
}

void RealTransform::Inverse(Ipp32fc* src, Ipp32f* dst) const {
    const bool aligned = IsSimdAligned(src) && IsSimdAligned(dst);
    fftwf_execute_dft_c2r((aligned ? inverseAligned_ : inverseUnaligned_).Get(), AsFftw(src), dst);
}

PlanKey RealTransform::KeyOf(PlanKind kind, bool aligned) const {
    PlanKey key;
    key.kind = kind;
    key.sign = kind == PlanKind::RealToComplex ? FFTW_FORWARD : FFTW_BACKWARD;
    key.rows = rows_;
    key.columns = columns_;
    const int half = columns_ / 2 + 1;
    key.inRowStride = kind == PlanKind::RealToComplex ? columns_ : half;
    key.outRowStride = kind == PlanKind::RealToComplex ? half : columns_;
    key.aligned = aligned;
    return key;
}

} // namespace IPP::Detail
