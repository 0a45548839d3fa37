#pragma once

#include "rebar/analysis/RZAnaMatrix.h"
#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>
#include <vector>

namespace MIREL {

class IKernelUserInterface;

// A least-squares spline over the sample indices 0 .. N-1 with m knot
// intervals; the knots are clamped by repeating the first and the last one
// degree times.
class RZAnaBSpline {
public:
    // knots: the m + 1 interval bounds, ascending.
    RZAnaBSpline(std::uint32_t sampleCount, std::uint32_t intervals, std::uint32_t degree,
                 const RZAnaVector<double>& knots, IKernelUserInterface* ui);

    bool create_spline_filter(const RZAnaVector<double>& y);
    const RZAnaVector<double>& values() const { return values_; }
    const RZAnaVector<double>& firstDerivative() const { return first_; }
    const RZAnaVector<double>& secondDerivative() const { return second_; }
    const RZAnaVector<double>& extendedKnots() const { return knots_; }

private:
    // Row x of the three design matrices: the basis functions, their first and
    // second derivatives at x.
    void basisAt(double x, double* value, double* first, double* second) const;

    IKernelUserInterface* ui_;
    std::uint32_t sampleCount_;
    std::uint32_t intervals_;
    std::uint32_t degree_;
    RZAnaVector<double> knots_;
    RZAnaVector<double> values_, first_, second_;
};

} // namespace MIREL
