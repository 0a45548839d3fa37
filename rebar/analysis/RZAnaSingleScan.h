#pragma once

#include "rebar/analysis/RZAnaMatrix.h"
#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>

namespace MIREL {

class IKernelUserInterface;

// One stretch of one channel's samples (a whole line or a segment of it) with
// the channel's knowledge-base matrices, and every signal-level step of the
// bar analysis on it. Inside, positions are sample indices; towards the module
// they are millimetres, start + index * step.
class RZAnaSingleScan {
public:
    // What the knowledge base answers for one fitted bar.
    struct Estimate {
        std::uint8_t code = 255;
        double cover = -1.0;
        double error = 1e30;
    };

    RZAnaSingleScan() = default;
    // Copies everything and prepares the signal: dead samples, gaps, spikes.
    RZAnaSingleScan(const RZAnaVector<std::uint16_t>& raw, double start, double step,
                    const RZAnaMatrix<float>& a, const RZAnaMatrix<float>& b,
                    const RZAnaVector<float>& diameters, const RZAnaVector<float>& depths,
                    double channelThreshold, IKernelUserInterface* ui);
    // The samples from .. to (inclusive) of a prepared scan, as a scan of their own.
    static RZAnaSingleScan Segment(const RZAnaSingleScan& whole, std::uint32_t from, std::uint32_t to);

    // Empties the signal of a scan with too few samples or in saturation.
    void Check_Data();
    void classifyEstimatedBars();
    void fitBars(int mode);
    Estimate estimateCoverAndDiameter(double amplitude, double width, std::uint8_t codeHint,
                                      double spacingLimit) const;
    // Drops the results of an earlier fit.
    void clearFit();

    double start = 0.0;
    double step = 1.5;
    RZAnaVector<std::uint16_t> raw;
    RZAnaVector<double> derivative;
    RZAnaVector<double> signal;
    RZAnaVector<double> smoothed;
    RZAnaVector<double> firstDerivative;
    RZAnaVector<double> secondDerivative;
    RZAnaVector<double> barPositions; // mm
    RZAnaVector<std::uint8_t> barCodes;
    RZAnaVector<double> amplitudeA;
    RZAnaVector<double> widthB;
    RZAnaVector<double> fittedPositions; // mm
    RZAnaVector<double> covers;          // mm
    RZAnaVector<std::uint8_t> codes;
    RZAnaMatrix<float> matrixA, matrixB; // depths x diameters
    RZAnaVector<float> diameters;        // mm per column
    RZAnaVector<float> depths;           // mm per row, ascending
    double channelThreshold = 0.0;
    IKernelUserInterface* ui = nullptr;

private:
    void prepare();
    void report(const char* text) const;
};

// Finds bars as the maxima of the smoothed signal's slope that rise far enough.
class RZAnaBarDetector {
public:
    RZAnaBarDetector(std::uint32_t window, std::uint32_t minimumCount, double minimumRise,
                     RZAnaSingleScan& scan);
    void run();
    const RZAnaVector<double>& found() const { return found_; }

private:
    std::uint32_t window_;
    std::uint32_t minimumCount_;
    double minimumRise_;
    RZAnaSingleScan& scan_;
    RZAnaVector<double> found_; // sample indices, before extrapolation
};

} // namespace MIREL
