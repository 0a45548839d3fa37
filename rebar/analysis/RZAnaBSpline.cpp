/*
 * Fits a least-squares B-spline to samples at the indices 0, 1, 2 and so on, and evaluates the
 * curve and its first two derivatives at those same indices. The constructor only builds the
 * clamped knot vector. create_spline_filter then has basisAt fill one row per sample in three
 * design matrices, solves the normal equations AtA c = Atb for the coefficients c, and multiplies
 * each matrix by c. A call that returns false leaves the three result vectors as they were.
 */
#include "rebar/analysis/RZAnaBSpline.h"

#include "rebar/analysis/AnalysisMessages.h"
#include "rebar/analysis/RZAnaLinearAlgebra.h"

#include <cfloat>
#include <cmath>

namespace MIREL {

namespace {
constexpr const char* kClassName = "RZAnaBSpline";

// 1 / (right - left), or nothing for coinciding knots.
double Reciprocal(double left, double right) {
    const double span = right - left;
    // The 0 makes a term over repeated knots drop out of the recurrence instead of dividing by
    // zero; the clamped ends depend on it.
    return std::fabs(span) > DBL_MIN ? 1.0 / span : 0.0;
}
} // namespace

RZAnaBSpline::RZAnaBSpline(std::uint32_t sampleCount, std::uint32_t intervals, std::uint32_t degree,
                           const RZAnaVector<double>& knots, IKernelUserInterface* ui)
    : ui_(ui), sampleCount_(sampleCount), intervals_(intervals), degree_(degree) {
    // A knot count other than intervals + 1 leaves knots_ empty, which create_spline_filter
    // answers with false. Otherwise 4 intervals of degree 3 give 3 + 5 + 3 = 11 knots.
    if (knots.size() == intervals + 1 && intervals > 0) {
        for (std::uint32_t i = 0; i < degree; ++i)
            knots_.append(knots[0]);
        for (const double knot : knots)
            knots_.append(knot);
        for (std::uint32_t i = 0; i < degree; ++i)
            knots_.append(knots[intervals]);
    }
}

// Builds the basis degree by degree with the Cox-de Boor recurrence. Needs a filled knots_ and a
// degree of at least 2, because levels[degree_ - 2] is read; each output must hold intervals_ +
// degree_ values.
void RZAnaBSpline::basisAt(double x, double* value, double* first, double* second) const {
    const std::uint32_t functions = intervals_ + degree_;
    const std::uint32_t spans = knots_.size() - 1;
    // levels[k][i]: basis function i of degree k at x.
    std::vector<std::vector<double>> levels(degree_ + 1, std::vector<double>(spans, 0.0));
    // Half-open intervals give an interior knot to the interval on its right alone, and repeated
    // knots form an empty interval.
    for (std::uint32_t i = 0; i < spans; ++i)
        levels[0][i] = knots_[i] <= x && x < knots_[i + 1] ? 1.0 : 0.0;
    // Each degree has one function fewer than the one below, so knots_[i + k + 1] and levels[k -
    // 1][i + 1] stay in range.
    for (std::uint32_t k = 1; k <= degree_; ++k)
        for (std::uint32_t i = 0; i + k < spans; ++i)
            levels[k][i] =
                (x - knots_[i]) * Reciprocal(knots_[i], knots_[i + k]) * levels[k - 1][i] +
                (knots_[i + k + 1] - x) * Reciprocal(knots_[i + 1], knots_[i + k + 1]) * levels[k - 1][i + 1];
    // d/dx B(i,k) = k (B(i,k-1) / (t[i+k] - t[i]) - B(i+1,k-1) / (t[i+k+1] - t[i+1])).
    auto derivative = [&](const std::vector<double>& lower, std::uint32_t k, std::uint32_t i) {
        return k * (lower[i] * Reciprocal(knots_[i], knots_[i + k]) -
                    lower[i + 1] * Reciprocal(knots_[i + 1], knots_[i + k + 1]));
    };
    // The second derivative takes the first derivatives of the functions one degree lower.
    std::vector<double> firstOfLower(spans, 0.0);
    // Yields one entry more than there are functions, since the second derivative of function i
    // also reads entry i + 1.
    for (std::uint32_t i = 0; i + degree_ - 1 < spans; ++i)
        firstOfLower[i] = derivative(levels[degree_ - 2], degree_ - 1, i);
    for (std::uint32_t i = 0; i < functions; ++i) {
        value[i] = levels[degree_][i];
        first[i] = derivative(levels[degree_ - 1], degree_, i);
        second[i] = derivative(firstOfLower, degree_, i);
    }
}

bool RZAnaBSpline::create_spline_filter(const RZAnaVector<double>& y) {
    const std::uint32_t functions = intervals_ + degree_;
    if (knots_.empty() || degree_ < 2 || y.size() != sampleCount_) {
        ReportAnalysisMessage(ui_, kClassName,
                              "Something wrong in matrix multiplication AtA / create_spline_filter(...)!");
        return false;
    }
    RZAnaMatrix<double> value(sampleCount_, functions), first(sampleCount_, functions),
        second(sampleCount_, functions);
    for (std::uint32_t x = 0; x < sampleCount_; ++x)
        basisAt(static_cast<double>(x), value[x], first[x], second[x]);

    const RZAnaMatrix<double> at = value.transposed();
    RZAnaMatrix<double> ata;
    RZAnaVector<double> atb, coefficients;
    if (!at.multiply(value, ata)) {
        ReportAnalysisMessage(ui_, kClassName,
                              "Something wrong in matrix multiplication AtA / create_spline_filter(...)!");
        return false;
    }
    if (!at.multiply(y, atb)) {
        ReportAnalysisMessage(
            ui_, kClassName,
            "Something wrong in matrix-vector multiplication Atb / create_spline_filter(...)!");
        return false;
    }
    SolveFullPivot(ata, atb, coefficients);
    // A result of the wrong length is how an unsolved system shows here.
    if (coefficients.size() != functions) {
        ReportAnalysisMessage(ui_, kClassName,
                              "Error while solving the linear system / create_spline_filter(...)!");
        return false;
    }
    value.multiply(coefficients, values_);
    first.multiply(coefficients, first_);
    second.multiply(coefficients, second_);
    return true;
}

} // namespace MIREL
