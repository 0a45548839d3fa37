/*
 * Fits a model's parameters by repeated damped least-squares steps while holding each bar to set
 * ranges. Solve() works on q, the offset from the start values p0 in units of the scales, so q = 0
 * is the starting guess. Each round solves for a step, passes it through constrainStep(), compares
 * the real drop of the squared error with the predicted one, and lets accepts() and nextDamping()
 * decide how to go on. Status, damping and counters live in the object and Solve() does not reset
 * them, so one object serves one fit.
 */
#include "rebar/analysis/RZAnaLevenbergMarquardt.h"

#include "rebar/analysis/AnalysisMessages.h"
#include "rebar/analysis/RZAnaAnsatz.h"
#include "rebar/analysis/RZAnaLinearAlgebra.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace MIREL {

namespace {
constexpr const char* kClassName = "RZAnaLevenbergMarquardt";
// Also holds back the two convergence tests in Solve(), so rounds 1 to 9 can neither be cut back
// to the ranges nor end as converged.
constexpr std::uint32_t kBoundsAfter = 9;
constexpr std::uint32_t kRunawayAfter = 50;
// Ranges of a plausible bar, in signal units and samples.
constexpr double kMinAmplitude = 0.001, kMaxAmplitude = 7000.0;
constexpr double kMinWidth = 30.0, kMaxWidth = 180.0;
constexpr double kBeforeStart = -131.0, kAfterEnd = 129.0;

bool Outside(double v, double low, double high) { return v < low || v > high; }
} // namespace

RZAnaLevenbergMarquardt::RZAnaLevenbergMarquardt(RZAnaAnsatz& model, double stepTolerance,
                                                 double reductionTolerance, double epsilon, double rhoMin,
                                                 std::uint32_t iterationLimit, IKernelUserInterface* ui)
    : ui_(ui), model_(model), stepTolerance_(stepTolerance), reductionTolerance_(reductionTolerance),
      epsilon_(epsilon), rhoMin_(rhoMin), iterationLimit_(iterationLimit),
      cutBacks_(model.getCodes().size(), 0) {}

// Damps more after a poor step and less after a good one. Under repeated poor steps 0.1 grows to
// 0.4 and 1.6, then stops at 4.0 instead of 6.4; from 0.25 up to 0.75 nothing changes.
double RZAnaLevenbergMarquardt::nextDamping(double lambda, double rho) {
    if (rho < 0.25)
        lambda *= 4.0;
    else if (rho >= 0.75)
        lambda *= 0.25;
    return std::min(lambda, kMaxDamping);
}

int RZAnaLevenbergMarquardt::constrainStep(RZAnaVector<double>& delta, const RZAnaVector<double>& q,
                                           std::uint32_t iteration) {
    const RZAnaVector<double>& p0 = model_.getP0();
    const RZAnaVector<double>& s = model_.getScales();
    const RZAnaParameterLayout layout = model_.layout();
    const double k = static_cast<double>(model_.data().size());
    auto value = [&](int i) { return p0[i] + (q[i] + delta[i]) * s[i]; };
    for (std::size_t n = 0; n < layout.bars.size(); ++n) {
        const RZAnaBarEntries& e = layout.bars[n];
        // A runaway is judged by where the solver sent the bar, before it is
        // sent back.
        const double proposedPosition = value(e.position);
        // Flips the sign of the width the step would give: with p0 = 60, s = 60, q = 0 and delta =
        // -1.5 the width would be -30, so delta becomes -0.5 and the width 30. Done before the
        // range check, which then judges the reflected width.
        if (!e.shared && value(e.width) < 0.0)
            delta[e.width] = -(delta[e.width] + 2.0 * q[e.width] + 2.0 * p0[e.width] / s[e.width]);
        if (iteration > kBoundsAfter && !e.shared) {
            bool out = Outside(value(e.width), kMinWidth, kMaxWidth) ||
                       Outside(value(e.position), kBeforeStart, k + kAfterEnd);
            if (!e.known)
                out = out || Outside(value(e.amplitude), kMinAmplitude, kMaxAmplitude);
            if (out) {
                // With delta = -q the sum q + delta is 0, which puts the value back on p0.
                // Negative indices address no parameter and are skipped.
                for (const int i : {e.amplitude, e.width, e.position})
                    if (i >= 0)
                        delta[i] = -q[i];
                ++cutBacks_[n];
            }
        }
        if (iteration > kRunawayAfter) {
            // Bars that are neither shared nor known get more room: with 400 samples they may go
            // from -501 to 799, the others from -101 to 499.
            const bool own = !e.shared && !e.known;
            if (own ? Outside(proposedPosition, -501.0, k + 399.0)
                    : Outside(proposedPosition, -101.0, k + 99.0))
                return kRunawayOrNoConvergence;
        }
    }
    return kRunning;
}

// Builds h = Jt*J and g = Jt*r at q. multiply() replaces h as a whole, so damping still on its
// diagonal disappears with it.
void RZAnaLevenbergMarquardt::linearise(const RZAnaVector<double>& q, RZAnaMatrix<double>& h,
                                        RZAnaVector<double>& g) {
    const RZAnaVector<double> r = model_.evaluate(q);
    const RZAnaMatrix<double> j = model_.jacobian(q);
    const RZAnaMatrix<double> jt = j.transposed();
    jt.multiply(j, h);
    jt.multiply(r, g);
}

RZAnaVector<double> RZAnaLevenbergMarquardt::Solve() {
    const std::uint32_t parameters = model_.getP0().size();
    RZAnaVector<double> q(parameters);
    const std::uint32_t k = model_.data().size();
    if (k == 0) {
        ReportAnalysisMessage(ui_, kClassName, "Length of Data Vector is Zero!");
        status_ = kFailed;
        return q;
    }
    const std::uint32_t border = model_.getMode() == 1 ? 15 : 10;
    model_.setFirst(border);
    // The comparisons with k keep the unsigned subtractions from wrapping on short data. With 300
    // samples and a border of 10, first is 10, last is 289 and the stride is 2, since 279 exceeds
    // 200; 200 samples keep stride 1.
    model_.setLast(k > 2 * border ? k - border - 1 : 0);
    model_.setStride(k > 2 * border + 1 && k - 2 * border - 1 > 200 ? 2 : 1);

    RZAnaVector<double> r = model_.evaluate(q);
    double chi2 = r.dot(r);
    // This huge start value keeps the error test below from passing before a step has been
    // accepted.
    double previousChi2 = DBL_MAX;
    RZAnaMatrix<double> h;
    RZAnaVector<double> g;
    linearise(q, h, g);
    RZAnaVector<double> weights(parameters);
    std::fill(weights.begin(), weights.end(), 1.0);
    iterationLimit_ = parameters < 31 ? 100 : 400;

    while (status_ == kRunning) {
        ++iterations_;
        RZAnaVector<double> damping(parameters);
        for (std::uint32_t i = 0; i < parameters; ++i) {
            damping[i] = lambda_ * weights[i];
            h[i][i] += damping[i];
        }
        RZAnaVector<double> delta;
        if (SolveFullPivot(h, g, delta) <= 0) {
            ReportAnalysisMessage(ui_, kClassName, "Error while solving the linear system / Solve()!");
            status_ = kFailed;
            break;
        }
        // The system was solved with +g on the right, so the descent step is its negative.
        delta = delta * -1.0;
        if (constrainStep(delta, q, iterations_) != kRunning) {
            status_ = kRunawayOrNoConvergence;
            break;
        }
        RZAnaVector<double> next(parameters);
        for (std::uint32_t i = 0; i < parameters; ++i)
            next[i] = q[i] + delta[i];
        const RZAnaVector<double> rNext = model_.evaluate(next);
        const double chi2Next = rNext.dot(rNext);
        const double predicted = -0.5 * delta.dot(g);
        const double actual = chi2 - chi2Next;
        // A prediction of epsilon_ or less is not used as a divisor; rho is then the plain drop. A
        // drop from 10 to 4 against a predicted 8 gives rho = 0.75, which quarters the damping.
        const double rho = predicted > epsilon_ ? actual / predicted : actual;
        lambda_ = nextDamping(lambda_, rho);
        const bool accepted = accepts(rho);
        if (accepted) {
            q = next;
            previousChi2 = chi2;
            chi2 = chi2Next;
            ++accepted_;
        }

        if (iterations_ > kBoundsAfter && 2.0 * epsilon_ > std::fabs(chi2 - previousChi2))
            status_ = kErrorConverged;
        else if (iterations_ > kBoundsAfter && delta.maxAbs() < stepTolerance_ &&
                 predicted < reductionTolerance_)
            status_ = kStepConverged;
        else if (accepted_ > iterationLimit_ || iterations_ > 3 * iterationLimit_)
            status_ = kRunawayOrNoConvergence;
        if (status_ != kRunning)
            break;

        // h still carries this round's damping here, so the weights take the damped diagonal. They
        // start at 1 and never shrink.
        for (std::uint32_t i = 0; i < parameters; ++i)
            weights[i] = std::max(weights[i], h[i][i]);
        if (accepted) {
            linearise(q, h, g);
        } else {
            // After a rejected step h and g still belong to q; taking the damping off keeps it
            // from piling up when the next round adds its own.
            for (std::uint32_t i = 0; i < parameters; ++i)
                h[i][i] -= damping[i];
        }
    }
    finalError_ = chi2;
    return q;
}

} // namespace MIREL
