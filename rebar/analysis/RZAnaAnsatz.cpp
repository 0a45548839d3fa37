/*
 * Models a scan line as a sum of bar responses over a background and supplies the residuals and
 * the Jacobian for a least-squares fit. The parameter layout tells which places of the parameter
 * vector belong to which bar. A fit vector q holds scaled steps from the start values, and bars()
 * turns it into physical amplitudes, widths and positions for both evaluate and jacobian. In mode
 * 0 evaluate must run before jacobian with the same q, because it leaves the drift sums in work_
 * that jacobian reads.
 */
#include "rebar/analysis/RZAnaAnsatz.h"

#include "rebar/analysis/AnalysisMessages.h"

#include <cmath>

namespace MIREL {

namespace {

constexpr const char* kClassName = "RZAnaLevenbergMarquardt";

// Zero counts as positive, so the derivative of an absolute value does not vanish at 0 and an
// amplitude of 0 can still be moved by the fit.
double Sign(double v) { return v < 0.0 ? -1.0 : 1.0; }

// Least-squares line y = r0 x + r1.
bool FitLine(const std::vector<double>& x, const std::vector<double>& y, double& r0, double& r1,
             IKernelUserInterface* ui) {
    if (x.size() != y.size()) {
        ReportAnalysisMessage(ui, kClassName, "dimensions for x and y not matching");
        return false;
    }
    if (x.size() < 2) {
        ReportAnalysisMessage(ui, kClassName, "unreasonable dimensions");
        return false;
    }
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double denominator = n * sxx - sx * sx;
    // All x values are equal, so no slope exists; r0 and r1 keep the caller's values.
    if (denominator == 0.0)
        return false;
    r0 = (n * sxy - sx * sy) / denominator;
    r1 = (sy - r0 * sx) / n;
    return true;
}

// One bar's response g (per unit amplitude) and its derivatives by width and
// by position, Q = b^2 + u^2.
struct Response {
    double g = 0, byWidth = 0, byPosition = 0;
};

// In mode 0 the response is u * b^12 / q^6; in the other mode it is the derivative of that by u.
// At the bar itself, u = 0, the first gives 0 and the second 1. For b = u = 1 they give 1/64 and
// -10/128. The position derivative has the opposite sign of the one by u, because u is the
// sample's place minus the bar's. Only even powers of b enter g, so a negative width gives the
// same response.
Response BarResponse(int mode, double u, double b) {
    const double b2 = b * b, u2 = u * u, q = b2 + u2;
    // Happens for a width of 0 with the sample exactly on the bar; zeros avoid the division by 0.
    if (q == 0.0)
        return {};
    // Integer powers by products: this runs for every sample, bar and iteration.
    const double b4 = b2 * b2, b11 = b4 * b4 * b2 * b, b12 = b11 * b;
    const double q2 = q * q, q6 = q2 * q2 * q2, q7 = q6 * q, q8 = q7 * q;
    if (mode == 0)
        return {u * b12 / q6, 12.0 * u * u2 * b11 / q7, -b12 * (b2 - 11.0 * u2) / q7};
    return {b12 * (b2 - 11.0 * u2) / q7, 12.0 * u2 * b11 * (3.0 * b2 - 11.0 * u2) / q8,
            -12.0 * b12 * u * (11.0 * u2 - 3.0 * b2) / q8};
}

} // namespace

RZAnaParameterLayout::RZAnaParameterLayout(const RZAnaVector<std::uint8_t>& codes,
                                           std::uint32_t knownColumns) {
    // Places 0 and 1 are left to the amplitude and width that shared bars have in common. For a
    // shared, a known and a free bar in this order, the shared one gets position 2, the known one
    // width 3 and position 4, the free one amplitude 5, width 6 and position 7, and the background
    // starts at 8.
    int next = 2;
    for (const std::uint8_t code : codes) {
        RZAnaBarEntries entries;
        // Tested before the known columns, so the shared code keeps its meaning whatever the
        // number of columns.
        if (code == kCodeShared) {
            entries.shared = true;
            entries.amplitude = kSharedAmplitude;
            entries.width = kSharedWidth;
        } else if (code < knownColumns) {
            entries.known = true;
            entries.width = next++;
        } else {
            entries.amplitude = next++;
            entries.width = next++;
        }
        entries.position = next++;
        bars.push_back(entries);
    }
    background = next;
}

// Takes the amplitude as a power of the width, a straight line between logarithms, from one column
// of the two tables. Widths 10 and 20 with amplitudes 100 and 400 have slope 2, so width 15 gives
// amplitude 225 and derivative 30. Width -15 gives the same amplitude with derivative -30. An
// early return leaves both outputs 0, so the bar adds nothing to the model.
void AmplitudeFromWidth(const RZAnaMatrix<float>& a, const RZAnaMatrix<float>& b, std::uint32_t column,
                        double width, double& amplitude, double& derivative, IKernelUserInterface* ui) {
    amplitude = 0.0;
    derivative = 0.0;
    const double w = std::fabs(width);
    if (w == 0.0 || column >= a.columns() || column >= b.columns() || a.rows() != b.rows())
        return;
    std::vector<double> logA, logB;
    for (std::uint32_t row = 0; row < a.rows(); ++row) {
        // A damaged base may hold cells the logarithm cannot take.
        if (!(a[row][column] > 0.0f) || !(b[row][column] > 0.0f))
            return;
        logA.push_back(std::log(static_cast<double>(a[row][column])));
        logB.push_back(std::log(static_cast<double>(b[row][column])));
    }
    const double logW = std::log(w);
    double r0 = 0.0, r1 = 0.0;
    bool found = false;
    for (std::size_t k = 0; k + 1 < logB.size() && !found; ++k) {
        // A row pair matches when its widths rise and enclose the wanted one. Equal widths are
        // skipped, as they would divide by 0.
        if (logB[k] <= logW && logW <= logB[k + 1] && logB[k + 1] != logB[k]) {
            r0 = (logA[k + 1] - logA[k]) / (logB[k + 1] - logB[k]);
            r1 = logA[k] - r0 * logB[k];
            found = true;
        }
    }
    // Outside the table's range one line fitted through all rows stands in for the missing
    // segment.
    if (!found && !FitLine(logB, logA, r0, r1, ui))
        return;
    amplitude = std::exp(r0 * logW + r1);
    derivative = Sign(width) * std::exp(r1) * r0 * std::pow(w, r0 - 1.0);
}

// A stride of 0 becomes 1 because sampleCount divides by it.
RZAnaAnsatz::RZAnaAnsatz(std::uint32_t stride, const RZAnaVector<double>& x,
                         const RZAnaVector<double>& signal, const RZAnaVector<double>& derivative,
                         const RZAnaVector<double>& p0, const RZAnaVector<double>& scales,
                         const RZAnaVector<std::uint8_t>& codes, int mode, const RZAnaMatrix<float>& a,
                         const RZAnaMatrix<float>& b, IKernelUserInterface* ui)
    : stride_(stride == 0 ? 1 : stride), mode_(mode), x_(x), signal_(signal), derivative_(derivative),
      p0_(p0), scales_(scales), codes_(codes), knownA_(a), knownB_(b), ui_(ui) {
    last_ = signal_.empty() ? 0 : signal_.size() - 1;
}

std::uint32_t RZAnaAnsatz::sampleCount() const {
    const std::uint32_t length = std::min(x_.size(), data().size());
    if (last_ < first_ || first_ >= length)
        return 0;
    const std::uint32_t last = std::min(last_, length - 1);
    // Counts the first sample and then one for each full stride: indexes 0 to 9 with stride 4 give
    // 13 / 4 = 3.
    return (last - first_ + stride_) / stride_;
}

std::vector<RZAnaAnsatz::Bar> RZAnaAnsatz::bars(const RZAnaVector<double>& q) const {
    const RZAnaParameterLayout entries = layout();
    // A q of zeros stands for the start values themselves.
    auto value = [&](int i) { return p0_[i] + q[i] * scales_[i]; };
    std::vector<Bar> result;
    for (std::size_t n = 0; n < entries.bars.size(); ++n) {
        const RZAnaBarEntries& e = entries.bars[n];
        Bar bar{0.0, value(e.width), value(e.position), 0.0};
        // A known bar has no amplitude entry of its own. It follows from the width through the
        // table column named by the bar's code, and its derivative is kept for the Jacobian.
        if (e.known)
            AmplitudeFromWidth(knownA_, knownB_, codes_[n], bar.width, bar.amplitude, bar.amplitudePerWidth,
                               ui_);
        else
            bar.amplitude = value(e.amplitude);
        result.push_back(bar);
    }
    return result;
}

bool RZAnaAnsatz::fits(const RZAnaVector<double>& q) const {
    // Mode 0 has a level, a slope and a drift factor; the other mode has no drift factor. The
    // layout example with its background at 8 thus needs 11 or 10 parameters.
    const int backgroundEntries = mode_ == 0 ? 3 : 2;
    return q.size() == p0_.size() && scales_.size() == p0_.size() &&
           static_cast<int>(p0_.size()) == layout().background + backgroundEntries;
}

RZAnaVector<double> RZAnaAnsatz::evaluate(const RZAnaVector<double>& q) {
    const std::uint32_t count = fits(q) ? sampleCount() : 0;
    const std::vector<Bar> bars = this->bars(q);
    const int background = layout().background;
    auto value = [&](int i) { return p0_[i] + q[i] * scales_[i]; };
    const RZAnaVector<double>& data = this->data();
    RZAnaVector<double> residuals(count);
    work_ = RZAnaVector<double>(count);
    double firstFinished = 0.0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t i = sampleIndex(k);
        double y = 0.0;
        for (const Bar& bar : bars)
            y += std::fabs(bar.amplitude) * BarResponse(mode_, x_[i] - bar.position, bar.width).g;
        const double c0 = value(background), c1 = value(background + 1);
        if (mode_ == 0) {
            // The drift term follows the running sum of the first sample's
            // level, as the scanner's own evaluation does.
            y += c0 + c1 * (x_[i] + 1.0);
            // With c0 = 1, a first level of 5, drift factor 0.25 and stride 1, the first entry is
            // 4 and the finished first sample 5 - 1 = 4. Later entries grow by 4 - 1 = 3 to 7, 10
            // and so on.
            work_[k] = k == 0 ? y - c0 : work_[k - 1] + firstFinished - c0;
            y -= value(background + 2) * stride_ * work_[k];
            // Taken after the drift has been subtracted, since the later sums build on the
            // finished level.
            if (k == 0)
                firstFinished = y;
        } else {
            // Here the background is the same for all samples, as it does not depend on x.
            y += c0 - c1 * stride_;
        }
        // Model minus data, so the Jacobian is that of the model without a change of sign.
        residuals[k] = y - data[i];
    }
    return residuals;
}

RZAnaMatrix<double> RZAnaAnsatz::jacobian(const RZAnaVector<double>& q) {
    const std::uint32_t count = fits(q) ? sampleCount() : 0;
    const RZAnaParameterLayout entries = layout();
    const std::vector<Bar> bars = this->bars(q);
    RZAnaMatrix<double> j(count, p0_.size());
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t i = sampleIndex(k);
        // Columns are derivatives by q, hence the factor from scales_ in each. Bar terms are added
        // up because shared bars write to the same amplitude and width columns.
        double* row = j[k];
        for (std::size_t n = 0; n < bars.size(); ++n) {
            const Bar& bar = bars[n];
            const RZAnaBarEntries& e = entries.bars[n];
            const Response r = BarResponse(mode_, x_[i] - bar.position, bar.width);
            const double magnitude = std::fabs(bar.amplitude);
            double byWidth = magnitude * r.byWidth;
            // The width of a known bar also sets its amplitude, so the product rule adds a second
            // term. Other bars get a separate amplitude column instead.
            if (e.known)
                byWidth += Sign(bar.amplitude) * bar.amplitudePerWidth * r.g;
            else
                row[e.amplitude] += Sign(bar.amplitude) * r.g * scales_[e.amplitude];
            row[e.width] += byWidth * scales_[e.width];
            row[e.position] += magnitude * r.byPosition * scales_[e.position];
        }
        const int c = entries.background;
        row[c] = scales_[c];
        if (mode_ == 0) {
            row[c + 1] = (x_[i] + 1.0) * scales_[c + 1];
            // Uses the sums of the last evaluate as fixed numbers; the other columns do not
            // include their effect on the drift. A sample without a stored sum gets 0.
            row[c + 2] = k < work_.size() ? -static_cast<double>(stride_) * work_[k] * scales_[c + 2] : 0.0;
        } else {
            row[c + 1] = -static_cast<double>(stride_) * scales_[c + 1];
        }
    }
    return j;
}

} // namespace MIREL
