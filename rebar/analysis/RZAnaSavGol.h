#pragma once

#include "rebar/analysis/RZAnaMatrix.h"
#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>

namespace MIREL {

class IKernelUserInterface;

// Savitzky-Golay smoothing and derivatives of a frame of n samples with a
// polynomial of order p; the first and last half frames are taken from the
// polynomial of the first and last whole frame.
class RZAnaSavGol {
public:
    RZAnaSavGol(std::uint32_t frameSize, std::uint32_t order, IKernelUserInterface* ui);

    bool create_savgol_filter();
    // Each gives a vector of x's length; empty for an x shorter than the frame.
    RZAnaVector<double> smooth(const RZAnaVector<double>& x) const { return apply(smoothing_, x); }
    RZAnaVector<double> firstDerivative(const RZAnaVector<double>& x) const { return apply(first_, x); }
    RZAnaVector<double> secondDerivative(const RZAnaVector<double>& x) const { return apply(second_, x); }

private:
    RZAnaVector<double> apply(const RZAnaMatrix<double>& c, const RZAnaVector<double>& x) const;
    bool fail(const char* text) const;

    IKernelUserInterface* ui_;
    std::uint32_t frameSize_;
    std::uint32_t order_;
    RZAnaMatrix<double> smoothing_, first_, second_;
};

} // namespace MIREL
