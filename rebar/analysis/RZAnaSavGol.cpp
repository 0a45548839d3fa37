/*
 * Fits a polynomial to each frame of samples by least squares and reads the smoothed value or a
 * derivative from it. create_savgol_filter() turns the fit into three n by n coefficient matrices,
 * and apply() then needs just sums of products. It has to succeed first; until then the matrices
 * are empty and apply() returns an empty vector.
 */
#include "rebar/analysis/RZAnaSavGol.h"

#include "rebar/analysis/AnalysisMessages.h"
#include "rebar/analysis/RZAnaLinearAlgebra.h"

namespace MIREL {

RZAnaSavGol::RZAnaSavGol(std::uint32_t frameSize, std::uint32_t order, IKernelUserInterface* ui)
    : ui_(ui), frameSize_(frameSize), order_(order) {}

bool RZAnaSavGol::fail(const char* text) const {
    ReportAnalysisMessage(ui_, "RZAnaSavGol", text);
    return false;
}

bool RZAnaSavGol::create_savgol_filter() {
    const std::uint32_t n = frameSize_, p = order_;
    const int h = static_cast<int>((n - 1) / 2);
    RZAnaMatrix<double> a(n, p + 1);
    // Row i holds the powers of t = i - h, so a frame of 5 runs over t = -2 to 2 and derivatives
    // come out per sample.
    for (std::uint32_t i = 0; i < n; ++i) {
        double power = 1.0;
        for (std::uint32_t j = 0; j <= p; ++j, power *= static_cast<int>(i) - h)
            a[i][j] = power;
    }
    const RZAnaMatrix<double> at = a.transposed();
    RZAnaMatrix<double> m, inverse, d, c0;
    if (!at.multiply(a, m))
        return fail("Something wrong in Matrix multiplication AtA / create_savgol_filter()!");
    if (!InvertGaussJordan(m, inverse))
        return fail("Something wrong in Matrix inversion !M / create_savgol_filter()!");
    // D turns the n samples of a frame into the polynomial's coefficients; A*D evaluates that
    // polynomial at the n places again.
    if (!inverse.multiply(at, d))
        return fail("Something wrong in Matrix multiplication !M*At / create_savgol_filter()!");
    if (!a.multiply(d, c0))
        return fail("Something wrong in Matrix multiplication A*D / create_savgol_filter()!");

    // Row j of D holds the coefficient of t^j; the derivatives of the fitted
    // polynomial at t take j * t^(j-1) and j * (j-1) * t^(j-2).
    auto derivative = [&](std::uint32_t by) {
        for (std::uint32_t j = 0; j <= p; ++j)
            for (std::uint32_t k = 0; k < n; ++k)
                d[j][k] *= static_cast<double>(j) - (by - 1);
        RZAnaMatrix<double> c(n, n);
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::uint32_t j = 0; j + by <= p; ++j)
                for (std::uint32_t k = 0; k < n; ++k)
                    c[i][k] += a[i][j] * d[j + by][k];
        return c;
    };
    // The order matters: each call scales D in place, by j and then by j - 1, so the second builds
    // on the first, and c0 had to be taken from D before either. For n = 5 and p = 2 the middle
    // row of c1 is -0.2, -0.1, 0, 0.1, 0.2.
    RZAnaMatrix<double> c1 = derivative(1);
    RZAnaMatrix<double> c2 = derivative(2);
    // Stored only once all steps have succeeded, so a failure leaves the former matrices in place.
    smoothing_ = std::move(c0);
    first_ = std::move(c1);
    second_ = std::move(c2);
    return true;
}

RZAnaVector<double> RZAnaSavGol::apply(const RZAnaMatrix<double>& c, const RZAnaVector<double>& x) const {
    const std::uint32_t n = c.rows(), length = x.size();
    if (n == 0 || length < n)
        return {};
    const std::uint32_t h = (n - 1) / 2;
    RZAnaVector<double> y(length);
    // Row r gives the value at place r of the frame that begins at sample from.
    auto row = [&](std::uint32_t r, std::uint32_t from) {
        double total = 0.0;
        for (std::uint32_t k = 0; k < n; ++k)
            total += c[r][k] * x[from + k];
        return total;
    };
    for (std::uint32_t j = 0; j < h; ++j)
        y[j] = row(j, 0);
    for (std::uint32_t i = h; i + h < length; ++i)
        y[i] = row(h, i - h);
    // With n = 5 and 10 samples, y[8] and y[9] use rows 3 and 4 on samples 5 to 9.
    for (std::uint32_t j = length - h; j < length; ++j)
        y[j] = row(n + j - length, length - n);
    return y;
}

} // namespace MIREL
