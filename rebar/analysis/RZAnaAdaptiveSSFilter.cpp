/*
 * Smooths a scan's signal and derives its first and second derivatives. doFiltering lets
 * find_optimal_framesize try growing frames, builds one filter for smoothing and a wider one for
 * the derivatives, and turns to the spline when the frame search fails. On both paths the scan's
 * three outputs are assigned after the filters have been built, so a failed call leaves them as
 * they were.
 */
#include "rebar/analysis/RZAnaAdaptiveSSFilter.h"

#include "rebar/analysis/AnalysisMessages.h"
#include "rebar/analysis/RZAnaBSpline.h"
#include "rebar/analysis/RZAnaSavGol.h"
#include "rebar/analysis/RZAnaSingleScan.h"

#include <cfloat>
#include <cmath>

namespace MIREL {

namespace {
constexpr std::uint32_t kOrder = 4;
// The number of frames tried after the first one of 7 samples: 11, 19, 35, 67 and 131.
constexpr int kFrames = 5;

// Euclidean norm of a - b; DBL_MAX for vectors of different or no length.
double ResidualNorm(const RZAnaVector<double>& a, const RZAnaVector<double>& b) {
    // DBL_MAX makes a filter output of the wrong length look like the worst possible fit.
    if (a.empty() || a.size() != b.size())
        return DBL_MAX;
    double total = 0.0;
    for (std::uint32_t i = 0; i < a.size(); ++i)
        total += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(total);
}
} // namespace

RZAnaAdaptiveSSFilter::RZAnaAdaptiveSSFilter(RZAnaSingleScan& scan, IKernelUserInterface* ui)
    : ui_(ui), scan_(scan) {}

bool RZAnaAdaptiveSSFilter::fail(const char* text) const {
    ReportAnalysisMessage(ui_, "RZAnaAdaptiveSSFilter", text);
    return false;
}

int RZAnaAdaptiveSSFilter::frameFromVertex(double x, std::uint32_t sampleCount) {
    // Continues the trial frames' formula 2^(k+2) + 3 to a fractional k, then limits the frame to
    // 21 through 59 and to the sample count. For x = 2.5 the power gives 25.6, rounded up to 26
    // and then made odd, 27. With 15 samples the limit gives 14, which becomes 15.
    x = std::min(x, 5.0);
    int frame = static_cast<int>(std::ceil(std::pow(2.0, x + 2.0) + 3.0));
    if (frame < 21)
        frame = 21;
    if (frame >= 61)
        frame = 59;
    if (frame >= static_cast<int>(sampleCount))
        frame = static_cast<int>(sampleCount) - 1;
    if (frame % 2 == 0)
        ++frame;
    return frame;
}

int RZAnaAdaptiveSSFilter::derivativeFrame(int frame, std::uint32_t sampleCount) {
    // About twice the smoothing frame, but at most n - 7 and odd: frame 21 gives 43, and with 40
    // or 41 samples 33. For fewer than 8 samples the result is negative, which doFiltering treats
    // as a failure.
    int frame2 = 2 * frame + 1;
    const int n = static_cast<int>(sampleCount);
    if (n - 7 < frame2)
        frame2 = n % 2 == 0 ? n - 7 : n - 8;
    return frame2;
}

int RZAnaAdaptiveSSFilter::find_optimal_framesize(const RZAnaVector<double>& signal) {
    const std::uint32_t n = signal.size();
    auto residual = [&](std::uint32_t frame, double& norm) {
        RZAnaSavGol filter(frame, kOrder, ui_);
        if (!filter.create_savgol_filter())
            return false;
        norm = ResidualNorm(signal, filter.smooth(signal));
        return true;
    };
    constexpr const char* kFailure =
        "Something wrong in create_savgol_filter() / find_optimal_framesize(...)!";
    double r[kFrames + 1] = {};
    if (!residual(7, r[0])) {
        fail(kFailure);
        return -1;
    }
    // Stays 5 when the norm keeps falling or the frames outgrow the signal; frameFromVertex then
    // chooses its largest frame the samples allow.
    double x = kFrames;
    for (int k = 1; k <= kFrames; ++k) {
        const std::uint32_t frame = (1u << (k + 2)) + 3;
        if (frame >= n)
            break;
        if (!residual(frame, r[k])) {
            fail(kFailure);
            return -1;
        }
        // Stops at the first norm that no longer falls. The norm before it did fall, so for k
        // above 1 the divisor is positive and x lies within half a step of k - 1. Norms 10, 6 and
        // 8 ending at k = 3 give 2 + 0.5 * 2 / 6, about 2.17. At k = 1 there are not yet three
        // norms.
        if (r[k] - r[k - 1] >= 0.0) {
            // The vertex of the parabola through the last three norms.
            x = k == 1 ? 1.0
                       : (k - 1) + 0.5 * (r[k - 2] - r[k]) / ((r[k - 2] - r[k - 1]) + (r[k] - r[k - 1]));
            break;
        }
    }
    return frameFromVertex(x, n);
}

bool RZAnaAdaptiveSSFilter::doFiltering() {
    const RZAnaVector<double>& signal = scan_.signal;
    const std::uint32_t n = signal.size();
    const int frame = find_optimal_framesize(signal);
    // Reached with -1 when a trial filter could not be built, and also for an empty signal, which
    // the spline path then rejects.
    if (frame < 1 || frame > 61)
        return splineFiltering();
    RZAnaSavGol smoothing(static_cast<std::uint32_t>(frame), kOrder, ui_);
    if (!smoothing.create_savgol_filter())
        return fail("Something wrong in create_savgol_filter sg1(...) / doFiltering()!");
    const int frame2 = derivativeFrame(frame, n);
    if (frame2 < 1)
        return fail("Something wrong in create_savgol_filter sg2(...) / doFiltering()!");
    RZAnaSavGol derivatives(static_cast<std::uint32_t>(frame2), kOrder, ui_);
    if (!derivatives.create_savgol_filter())
        return fail("Something wrong in create_savgol_filter sg2(...) / doFiltering()!");
    scan_.smoothed = smoothing.smooth(signal);
    // The derivatives are taken from the smoothed signal, not the raw one, so the smoothing has to
    // come first.
    scan_.firstDerivative = derivatives.firstDerivative(scan_.smoothed);
    scan_.secondDerivative = derivatives.secondDerivative(scan_.smoothed);
    return true;
}

bool RZAnaAdaptiveSSFilter::splineFiltering() {
    const RZAnaVector<double>& signal = scan_.signal;
    const std::uint32_t n = signal.size();
    const std::uint32_t m = static_cast<std::uint32_t>(std::ceil(n / 50.0));
    if (n < 2 || m == 0)
        return fail("Something wrong in create_spline_filter(...) / doFiltering()!");
    std::vector<double> idx(m + 4);
    // Spreads m + 4 whole sample indexes evenly from 0 to n - 1, halves rounded up. For n = 120, m
    // is 3 and the indexes are 0, 20, 40, 60, 79, 99 and 119.
    for (std::uint32_t i = 0; i <= m + 3; ++i) {
        const double v = i * static_cast<double>(n - 1) / (m + 3);
        const double whole = std::floor(v);
        idx[i] = v - whole < 0.5 ? whole : whole + 1.0;
    }
    RZAnaVector<double> knots(m + 1);
    // An inner knot is the mean of four neighbouring indexes: in the example of 120 samples (20 +
    // 40 + 60 + 79) / 4 = 49.75 and (40 + 60 + 79 + 99) / 4 = 69.5.
    for (std::uint32_t k = 1; k < m; ++k)
        knots[k] = (idx[k] + idx[k + 1] + idx[k + 2] + idx[k + 3]) / 4.0;
    knots[m] = (n - 1) + 2.220446049250313e-13;
    RZAnaBSpline spline(n, m, kOrder, knots, ui_);
    if (!spline.create_spline_filter(signal))
        return fail("Something wrong in create_spline_filter(...) / doFiltering()!");
    scan_.smoothed = spline.values();
    scan_.firstDerivative = spline.firstDerivative();
    scan_.secondDerivative = spline.secondDerivative();
    return true;
}

} // namespace MIREL
