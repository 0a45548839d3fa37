// The fit driver of RZAnaSingleScan: fits a sum of bar responses, removes one
// implausible bar per round and refits, then decides cover and diameter.
#include "rebar/analysis/RZAnaAnsatz.h"
#include "rebar/analysis/RZAnaBarPruning.h"
#include "rebar/analysis/RZAnaLevenbergMarquardt.h"
#include "rebar/analysis/RZAnaSingleScan.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace MIREL {

namespace {

// The model uses p = p0 + q * s, so a step of 1 in q moves an amplitude by 100 but a width or
// position by 1.
constexpr double kAmplitudeScale = 100.0;
// Stands for "no limit" on the diameter: used for a bar without neighbours and for codes other
// than 252 and 254.
constexpr double kNoSpacingLimit = 100000.0;
constexpr double kSharedMinimumDistance = 20.0;

// Parallel vectors: entry i of scales belongs to entry i of p0.
struct StartValues {
    RZAnaVector<double> p0, scales;
};

// The parameter vector of one round, laid out as RZAnaParameterLayout reads it.
StartValues MakeStartValues(const RZAnaSingleScan& scan, const RZAnaVector<double>& positions,
                            const RZAnaVector<std::uint8_t>& codes, int mode) {
    const std::uint32_t rows = scan.matrixA.rows(), columns = scan.matrixA.columns();
    // The middle index, the lower of the two for an even count: 5 rows give 2, and 6 rows give 2
    // as well. An empty matrix must be ruled out by the caller.
    const std::uint32_t midRow = static_cast<std::uint32_t>(std::ceil(rows / 2.0 - 1.0));
    const std::uint32_t midColumn = static_cast<std::uint32_t>(std::ceil(columns / 2.0 - 1.0));
    auto initial = [&](std::uint8_t code, double& amplitude, double& width) {
        const bool known = code < columns;
        amplitude = scan.matrixA[midRow][known ? code : midColumn];
        width = scan.matrixB[midRow][known ? code : midColumn] - (known ? 0.001 : 0.0);
    };
    StartValues v;
    auto add = [&](double value, double scale) {
        v.p0.append(value);
        v.scales.append(scale);
    };
    // The two shared entries are present even when no bar has code 252, because the bars' own
    // entries start at index 2. They take their start from the first bar, so codes must not be
    // empty.
    double amplitude = 0.0, width = 0.0;
    initial(codes[0], amplitude, width);
    add(amplitude, kAmplitudeScale);
    add(width, 1.0);
    for (std::uint32_t i = 0; i < codes.size(); ++i) {
        initial(codes[i], amplitude, width);
        // A shared bar adds only its position, a known one width and position, any other all
        // three. Codes 252, 3, 254 with more than 3 columns give 2 + 1 + 2 + 3 = 8 entries, so the
        // background starts at index 8.
        if (codes[i] == kCodeShared) {
        } else if (codes[i] < columns) {
            add(width, 1.0);
        } else {
            add(amplitude, kAmplitudeScale);
            add(width, 1.0);
        }
        add(positions[i], 1.0);
    }
    // The background starts as a constant at the mean of the fitted data; mode 0 has one entry
    // more than mode 1.
    add(mode == 0 ? scan.signal.mean() : scan.derivative.mean(), 1.0);
    add(0.0, 1.0);
    if (mode == 0)
        add(0.0, 1.0);
    return v;
}

double MinimumDistance(const RZAnaSingleScan& scan, const RZAnaVector<std::uint8_t>& codes) {
    if (std::find(codes.begin(), codes.end(), kCodeShared) != codes.end())
        return kSharedMinimumDistance;
    // Codes without a table diameter, such as 254, do not count towards the median. Diameters 10,
    // 12 and 16 give 12 + 20 = 32.
    RZAnaVector<double> diameters;
    for (const std::uint8_t code : codes)
        if (code < scan.diameters.size())
            diameters.append(scan.diameters[code]);
    return diameters.median() + 20.0;
}

// The error an estimate must stay below for its bar to be kept, by the code the bar had in the
// fit.
double Threshold(std::uint8_t code) {
    if (code == kCodeUnknown)
        return 100.0;
    return code == kCodeShared ? 500.0 : 10.0;
}

} // namespace

void RZAnaSingleScan::fitBars(int mode) {
    // Has to come first: the results are appended at the end, and the early returns append
    // nothing.
    clearFit();
    const RZAnaVector<double>& data = mode == 0 ? signal : derivative;
    const std::uint32_t n = data.size();
    // MakeStartValues reads the middle cell of both matrices with the same indices, so they must
    // be non-empty and of equal shape.
    if (n == 0 || matrixA.rows() == 0 || matrixA.columns() == 0 || matrixB.rows() != matrixA.rows() ||
        matrixB.columns() != matrixA.columns())
        return;
    RZAnaVector<double> positions;
    RZAnaVector<std::uint8_t> fitCodes;
    for (std::uint32_t i = 0; i < std::min(barPositions.size(), barCodes.size()); ++i) {
        // From scan units to sample indices, undone when the results are stored. With start 100
        // and step 2, position 150 becomes 25.
        positions.append((barPositions[i] - start) / step);
        fitCodes.append(barCodes[i]);
    }
    // Taken before pruning, so it stays true even if every code-252 bar is removed later.
    const bool withShared = std::find(fitCodes.begin(), fitCodes.end(), kCodeShared) != fitCodes.end();
    RZAnaVector<double> x(n);
    std::iota(x.begin(), x.end(), 0.0);

    std::vector<RZAnaFittedBar> bars;
    double finalError = 0.0;
    // Each round either stops or drops one bar, so there are at most as many rounds as bars. A
    // refit starts again from the original positions, not from the fitted ones.
    while (!positions.empty()) {
        const StartValues values = MakeStartValues(*this, positions, fitCodes, mode);
        RZAnaAnsatz model(1, x, signal, derivative, values.p0, values.scales, fitCodes, mode, matrixA,
                          matrixB, ui);
        RZAnaLevenbergMarquardt solver(model, 1e-4, 1e-4, 2.2204e-16, 0.001, 100, ui);
        const RZAnaVector<double> q = solver.Solve();
        finalError = solver.getFinalError();
        bars.clear();
        // The width enters the response only in even powers, so the solver may end on a negative
        // one with the same curve; hence the fabs.
        const auto fitted = model.bars(q);
        for (std::size_t i = 0; i < fitted.size(); ++i)
            bars.push_back({fitted[i].amplitude, std::fabs(fitted[i].width), fitted[i].position, fitCodes[i],
                            solver.getCutBacks()[i]});
        const int removed =
            RZAnaBarPruning::Select(bars, n, channelThreshold, MinimumDistance(*this, fitCodes));
        if (removed < 0)
            break;
        // The three containers are matched by index and must lose the same entry. When the last
        // bar goes, bars is left empty and nothing is stored.
        positions.eraseAt(removed);
        fitCodes.eraseAt(removed);
        bars.erase(bars.begin() + removed);
    }

    // Cover and diameter from the last bar to the first; an unknown diameter
    // may not be wider than the room its neighbours leave.
    std::vector<std::size_t> byPosition(bars.size());
    // Sorts indices rather than bars, so bars keeps its order and each gap is written back under
    // its bar's own index.
    std::iota(byPosition.begin(), byPosition.end(), 0);
    std::sort(byPosition.begin(), byPosition.end(),
              [&](std::size_t l, std::size_t r) { return bars[l].position < bars[r].position; });
    std::vector<double> gap(bars.size(), kNoSpacingLimit);
    for (std::size_t rank = 0; rank < byPosition.size(); ++rank) {
        double smallest = kNoSpacingLimit;
        if (rank > 0)
            smallest =
                std::min(smallest, bars[byPosition[rank]].position - bars[byPosition[rank - 1]].position);
        if (rank + 1 < byPosition.size())
            smallest =
                std::min(smallest, bars[byPosition[rank + 1]].position - bars[byPosition[rank]].position);
        // The distance to the nearer neighbour, turned from samples into scan units. Positions 10,
        // 40 and 100 with step 2 give gaps of 60, 60 and 120.
        gap[byPosition[rank]] = smallest < kNoSpacingLimit ? smallest * step : kNoSpacingLimit;
    }
    std::vector<bool> keep(bars.size(), false);
    std::vector<Estimate> estimates(bars.size());
    for (std::size_t i = bars.size(); i-- > 0;) {
        const RZAnaFittedBar& bar = bars[i];
        const bool unknown = bar.code == kCodeShared || bar.code == kCodeUnknown;
        estimates[i] =
            estimateCoverAndDiameter(bar.amplitude, bar.width, bar.code, unknown ? gap[i] : kNoSpacingLimit);
        keep[i] = estimates[i].code != kCodeOutside && estimates[i].error < Threshold(bar.code);
    }
    // With shared bars in the request, a poor overall fit discards every bar rather than single
    // ones; the yardstick is the derivative's maximum in both modes.
    if (withShared && finalError > 0.5 * derivative.maximum())
        return;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Bars at or beyond the first or last sample may take part in the fit but are not
        // reported: with 100 samples, position 99 is dropped.
        if (!keep[i] || !(bars[i].position > 0.0 && bars[i].position < n - 1.0))
            continue;
        amplitudeA.append(bars[i].amplitude);
        widthB.append(bars[i].width);
        fittedPositions.append(bars[i].position * step + start);
        covers.append(estimates[i].cover);
        // The estimate's code is stored, not the one used in the fit. The five result vectors grow
        // together, so index i means the same bar in each.
        codes.append(estimates[i].code);
    }
}

} // namespace MIREL
