#pragma once

#include "rebar/analysis/RZAnaMatrix.h"
#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>
#include <vector>

namespace MIREL {

class IKernelUserInterface;
class RZAnaAnsatz;

// A Levenberg-Marquardt solver over the scaled parameters q of a bar model,
// with the steps held to the ranges a bar response can have.
class RZAnaLevenbergMarquardt {
public:
    enum Status : int {
        kRunning = 0,
        kStepConverged = 1,
        kErrorConverged = 2,
        kRunawayOrNoConvergence = -1,
        kFailed = -2,
    };
    static constexpr double kMaxDamping = 4.0;

    RZAnaLevenbergMarquardt(RZAnaAnsatz& model, double stepTolerance, double reductionTolerance,
                            double epsilon, double rhoMin, std::uint32_t iterationLimit,
                            IKernelUserInterface* ui);

    RZAnaVector<double> Solve();

    std::uint32_t getIterations() const { return iterations_; }
    double getFinalError() const { return finalError_; }
    int getStatus() const { return status_; }
    const std::vector<std::uint32_t>& getCutBacks() const { return cutBacks_; }

    // The step rules of one iteration, on delta as solved: widths reflected at
    // zero; after 9 iterations bars leaving their ranges go back to their start
    // values; after 50 a runaway position ends the fit (kRunawayOrNoConvergence).
    int constrainStep(RZAnaVector<double>& delta, const RZAnaVector<double>& q, std::uint32_t iteration);
    // The damping after a step of gain ratio rho, and whether the step is taken.
    static double nextDamping(double lambda, double rho);
    bool accepts(double rho) const { return rho > rhoMin_; }

private:
    void linearise(const RZAnaVector<double>& q, RZAnaMatrix<double>& h, RZAnaVector<double>& g);

    IKernelUserInterface* ui_;
    RZAnaAnsatz& model_;
    double stepTolerance_;
    double reductionTolerance_;
    double epsilon_;
    double rhoMin_;
    double lambda_ = 0.1;
    std::uint32_t iterationLimit_;
    std::uint32_t iterations_ = 0;
    std::uint32_t accepted_ = 0;
    int status_ = kRunning;
    double finalError_ = 0.0;
    std::vector<std::uint32_t> cutBacks_;
};

} // namespace MIREL
