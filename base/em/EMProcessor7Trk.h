#pragma once

#include "base/em/EMProcessorOutput.h"
#include "base/em/EMProcessorParams.h"
#include "base/em/SimpleProcessor.h"
#include "base/scan/em/EMScan7Trk.h"
#include "ipp/Array2D.h"

#include <array>
#include <set>

namespace Processing {

// Turns the passes of a seven-track EM scan into one grid of EM intensity:
// a square grid over both sweep directions for image scans (scaled to
// 0 .. 65535), a strip along the sweep for quick scans (0 .. 1).
class EMProcessor7Trk : public SimpleProcessor<Sensing::EMScan7Trk, EMProcessorOutput, EMProcessorParams> {
public:
    static constexpr int KernelLength = 19;
    static constexpr int ChannelCount = 6;
    using Grid = IPP::Array2D<float>;

    // The Savitzky-Golay smoothing kernel of a quadratic over 19 points.
    static const std::array<float, KernelLength>& SmoothingKernel();

    // Never throws: a failure inside the run leaves a cleared output.
    void process(const Sensing::EMScan7Trk& scan, EMProcessorOutput& output,
                 const EMProcessorParams& params) override;

    // One image-scan pass into 6 rows (tracks) of d positions; returns the
    // number of positions the pass supplied.
    static int processPass(const Sensing::EMPass& pass, int d, Grid& result, const EMProcessorParams& params,
                           int& evenCount, std::set<int>& acceptedRows);
    static void processQuickScan(const Sensing::EMPass& pass, EMProcessorOutput& output,
                                 const EMProcessorParams& params);
    // Interpolates across the sweeps along every column, masks the cells no
    // pass covered and, when keepTransposed, stores the grid transposed.
    static void fillGaps(Grid& grid, const Grid& mask, const std::set<int>& acceptedRows,
                         bool keepTransposed);
    static void scaleOutput(EMProcessorOutput& output, const EMProcessorParams& params);

private:
    void processImageScan(const Sensing::EMScan7Trk& scan, EMProcessorOutput& output,
                          const EMProcessorParams& params);
};

} // namespace Processing
