#include "ipp/RealTransform.h"

#include <algorithm>
#include <cstddef>

namespace IPP::Detail {

RealTransform::RealTransform(int rows, int columns, int usedRows)
    : rows_(rows), columns_(columns), usedRows_(std::clamp(usedRows, 1, rows)),
      forwardAligned_(KeyOf(PlanKind::RealToComplex, true)),
      forwardUnaligned_(KeyOf(PlanKind::RealToComplex, false)),
      inverseAligned_(KeyOf(PlanKind::ComplexToReal, true)),
      inverseUnaligned_(KeyOf(PlanKind::ComplexToReal, false)),
      rowsForward_(PlanKey::RealBatch(PlanKind::RealToComplex, columns_, usedRows_)),
      columnsForward_(ColumnsKeyOf(FFTW_FORWARD)), columnsInverse_(ColumnsKeyOf(FFTW_BACKWARD)),
      rowsInverse_(PlanKey::RealBatch(PlanKind::ComplexToReal, columns_, usedRows_)) {}

void RealTransform::Forward(const Ipp32f* src, Ipp32fc* dst) const {
    const bool aligned = IsSimdAligned(src) && IsSimdAligned(dst);
    if (!Padded() || !aligned) {
        fftwf_execute_dft_r2c((aligned ? forwardAligned_ : forwardUnaligned_).Get(), const_cast<Ipp32f*>(src),
                              AsFftw(dst));
        return;
    }
    // The row spectra of the zero rows are zero.
    const std::ptrdiff_t half = columns_ / 2 + 1;
    fftwf_execute_dft_r2c(rowsForward_.Get(), const_cast<Ipp32f*>(src), AsFftw(dst));
    std::fill(dst + half * usedRows_, dst + half * rows_, Ipp32fc{0.0f, 0.0f});
    fftwf_execute_dft(columnsForward_.Get(), AsFftw(dst), AsFftw(dst));
}

void RealTransform::Inverse(Ipp32fc* src, Ipp32f* dst) const {
    const bool aligned = IsSimdAligned(src) && IsSimdAligned(dst);
    if (!Padded() || !aligned) {
        fftwf_execute_dft_c2r((aligned ? inverseAligned_ : inverseUnaligned_).Get(), AsFftw(src), dst);
        return;
    }
    fftwf_execute_dft(columnsInverse_.Get(), AsFftw(src), AsFftw(src));
    fftwf_execute_dft_c2r(rowsInverse_.Get(), AsFftw(src), dst);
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

// Every column of the half spectrum, in place.
PlanKey RealTransform::ColumnsKeyOf(int sign) const {
    PlanKey key;
    key.sign = sign;
    const int half = columns_ / 2 + 1;
    key.columns = rows_;
    key.pointStride = half;
    key.howMany = half;
    key.inDistance = key.outDistance = 1;
    key.inPlace = true;
    return key;
}

} // namespace IPP::Detail
