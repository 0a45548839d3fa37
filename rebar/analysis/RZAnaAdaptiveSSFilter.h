#pragma once

#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>

namespace MIREL {

class IKernelUserInterface;
class RZAnaSingleScan;

// Smooths a scan's signal with a Savitzky-Golay frame chosen from how the
// residual falls with the frame, and takes both derivatives; a least-squares
// spline stands in when no frame can be chosen.
class RZAnaAdaptiveSSFilter {
public:
    RZAnaAdaptiveSSFilter(RZAnaSingleScan& scan, IKernelUserInterface* ui);
    virtual ~RZAnaAdaptiveSSFilter() = default;

    // Fills the scan's smoothed signal and its two derivatives.
    bool doFiltering();
    // Odd frame size of order-4 smoothing for the signal, or -1.
    virtual int find_optimal_framesize(const RZAnaVector<double>& signal);

    // The frame size from the vertex x of the residual curve, for N samples.
    static int frameFromVertex(double x, std::uint32_t sampleCount);
    // The frame of the derivative filter for a smoothing frame.
    static int derivativeFrame(int frame, std::uint32_t sampleCount);

private:
    bool fail(const char* text) const;
    bool splineFiltering();

    IKernelUserInterface* ui_;
    RZAnaSingleScan& scan_;
};

} // namespace MIREL
