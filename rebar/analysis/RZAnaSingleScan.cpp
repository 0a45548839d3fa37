/*
 * Cleans one scan line, finds bars as steep rises of its signal and looks up their cover and
 * diameter. Construction runs prepare(), which fills signal and derivative from raw; Check_Data()
 * then refuses short or saturated data by emptying signal. RZAnaBarDetector::run() reads the
 * scan's firstDerivative and secondDerivative, which must be filled before, and writes
 * barPositions and barCodes. classifyEstimatedBars() works on those two and on derivative, while
 * estimateCoverAndDiameter() changes nothing and returns its answer.
 */
#include "rebar/analysis/RZAnaSingleScan.h"

#include "rebar/analysis/AnalysisMessages.h"
#include "rebar/analysis/RZAnaAnsatz.h"
#include "rebar/analysis/RZAnaBarPruning.h"
#include "rebar/analysis/RZAnaLevenbergMarquardt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

namespace MIREL {

namespace {
constexpr const char* kClassName = "RZAnaSingleScan";
constexpr std::uint16_t kDeadSample = 65535;
constexpr std::uint32_t kMinSamples = 21;
// Stands for a missing depth and also for its weight; estimateCoverAndDiameter() accepts a column
// only when all four values are below it.
constexpr double kInvalidDepth = 10000.0;

// A depth on the two-point line through (depth[k-1], v[k-1]) and (depth[k], v[k]);
// none when the line is flat or the depths coincide.
std::optional<double> OnLine(double v, double v0, double v1, double d0, double d1) {
    if (d1 == d0)
        return std::nullopt;
    const double slope = (v1 - v0) / (d1 - d0);
    if (slope == 0.0 || !std::isfinite(slope))
        return std::nullopt;
    // Solves the line for the depth: values 2 and 4 at depths 10 and 20 give slope 0.2, and v = 3
    // gives 15.
    return (v - (v1 - slope * d1)) / slope;
}
} // namespace

RZAnaSingleScan::RZAnaSingleScan(const RZAnaVector<std::uint16_t>& raw, double start, double step,
                                 const RZAnaMatrix<float>& a, const RZAnaMatrix<float>& b,
                                 const RZAnaVector<float>& diameters, const RZAnaVector<float>& depths,
                                 double channelThreshold, IKernelUserInterface* ui)
    : start(start), step(step), raw(raw), matrixA(a), matrixB(b), diameters(diameters), depths(depths),
      channelThreshold(channelThreshold), ui(ui) {
    prepare();
}

// Cuts out samples from to to, both included, without running prepare() again, since signal and
// derivative are already cleaned. Bar positions and fit results are not carried over.
RZAnaSingleScan RZAnaSingleScan::Segment(const RZAnaSingleScan& whole, std::uint32_t from, std::uint32_t to) {
    RZAnaSingleScan part;
    part.start = whole.start + from * whole.step;
    part.step = whole.step;
    auto slice = [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // Also catches an empty vector, for which size() - 1 below would wrap.
        if (from >= v.size() || to < from)
            return V();
        // An end past the data is clipped: from 90 to 200 of 100 samples gives the last 10.
        return V(v.data() + from, std::min(to, v.size() - 1) - from + 1);
    };
    part.raw = slice(whole.raw);
    part.derivative = slice(whole.derivative);
    part.signal = slice(whole.signal);
    part.matrixA = whole.matrixA;
    part.matrixB = whole.matrixB;
    part.diameters = whole.diameters;
    part.depths = whole.depths;
    part.channelThreshold = whole.channelThreshold;
    part.ui = whole.ui;
    return part;
}

void RZAnaSingleScan::report(const char* text) const { ReportAnalysisMessage(ui, kClassName, text); }

// Trims dead ends, fills gaps, removes spikes and then differentiates; each step relies on the one
// before. It moves start but leaves raw alone, so a second run on the same object would move start
// again.
void RZAnaSingleScan::prepare() {
    std::vector<double> x;
    x.reserve(raw.size());
    for (const std::uint16_t sample : raw)
        x.push_back(sample == kDeadSample ? 0.0 : static_cast<double>(sample));
    signal.clear();
    derivative.clear();
    const auto firstLive = std::find_if(x.begin(), x.end(), [](double v) { return v != 0.0; });
    if (firstLive == x.end()) {
        report("signal is zero / Check_Data()!");
        return;
    }
    // Keeps positions true after the cut: with 3 dead samples in front and a step of 5, start
    // grows by 15.
    start += static_cast<double>(firstLive - x.begin()) * step;
    x.erase(x.begin(), firstLive);
    while (!x.empty() && x.back() == 0.0)
        x.pop_back();
    if (x.size() == 1) {
        report("signal is zero / Check_Data()!");
        return;
    }
    // Returns without a message and with signal empty; Check_Data() reports it as too few data.
    if (x.size() < kMinSamples)
        return;

    const std::size_t n = x.size();
    // Gaps: a run of dead samples becomes the straight line between its neighbours.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (x[i] > DBL_MIN)
            continue;
        // Trimming left a live sample at both ends, so x[i - 1] exists and the run ends before n.
        std::size_t j = i;
        while (j < n && x[j] <= DBL_MIN)
            ++j;
        // For 100, 0, 0, 130 the rise is 30 / 3 = 10, which fills in 110 and 120.
        const double rise = (x[j] - x[i - 1]) / static_cast<double>(j - i + 1);
        for (std::size_t k = i; k < j; ++k)
            x[k] = x[k - 1] + rise;
        // Sample j is live, so the loop may go on behind it.
        i = j;
    }
    // Spikes: one sample jumping out and back between quiet neighbours.
    if (n > 5) {
        // Taken after the gaps are filled, as a dead sample at 0 would itself look like a spike.
        // The differences are not updated when a sample is repaired.
        std::vector<double> d(n, 0.0);
        for (std::size_t m = 1; m < n; ++m)
            d[m] = x[m] - x[m - 1];
        for (std::size_t m = 2; m + 3 <= n; ++m) {
            const bool opposite = (d[m] >= 0.0) != (d[m + 1] >= 0.0);
            // For 100, 101, 180, 102, 103 the differences are 1, 79, -78, 1, so 180 becomes 101.5.
            // A real edge jumps without coming back and is kept.
            if (std::fabs(d[m]) > 50.0 && std::fabs(d[m + 1]) > 50.0 && opposite &&
                std::fabs(d[m - 1]) < 20.0 && std::fabs(d[m + 2]) < 20.0)
                x[m] = 0.5 * (x[m - 1] + x[m + 1]);
        }
    }
    signal = RZAnaVector<double>(x.data(), static_cast<std::uint32_t>(n));
    // Central differences inside and one-sided ones at the two ends, all per sample and not
    // divided by step.
    derivative = RZAnaVector<double>(static_cast<std::uint32_t>(n));
    for (std::size_t i = 1; i + 1 < n; ++i)
        derivative[i] = 0.5 * (x[i + 1] - x[i - 1]);
    derivative[0] = x[1] - x[0];
    derivative[n - 1] = x[n - 1] - x[n - 2];
}

// An empty signal is the mark of refused data, so look at signal after this call; there is no
// return value.
void RZAnaSingleScan::Check_Data() {
    if (signal.size() < kMinSamples) {
        report("too few data / Check_Data()!");
        signal.clear();
        return;
    }
    const double largest = signal.maximum(), smallest = signal.minimum();
    if (largest > 65500.0 || smallest < 15.0 || largest - smallest > 65000.0) {
        report("scanner in saturation / Check_Data()!");
        signal.clear();
    }
}

// Drops the per-bar results of a fit but keeps barPositions and barCodes, from which a new fit can
// start.
void RZAnaSingleScan::clearFit() {
    amplitudeA.clear();
    widthB.clear();
    fittedPositions.clear();
    covers.clear();
    codes.clear();
}

// Holds the scan by reference, so the scan must outlive the detector and is changed by run().
RZAnaBarDetector::RZAnaBarDetector(std::uint32_t window, std::uint32_t minimumCount, double minimumRise,
                                   RZAnaSingleScan& scan)
    : window_(window), minimumCount_(minimumCount), minimumRise_(minimumRise), scan_(scan) {}

void RZAnaBarDetector::run() {
    const RZAnaVector<double>& d1 = scan_.firstDerivative;
    const RZAnaVector<double>& d2 = scan_.secondDerivative;
    const long n = std::min(d1.size(), d2.size());
    found_.clear();
    for (long i = 0; i + 1 < n; ++i) {
        // The second derivative turning negative marks a peak of the first one, the point where
        // the signal climbs fastest.
        if (!(d2[i] >= 0.0 && d2[i + 1] < 0.0))
            continue;
        long left = 0;
        // Each side looks at window_ + 1 samples, for i = 50 and a window of 4 at 46 to 50 and 51
        // to 55, fewer at the ends of the data. The 0.001 lets values around zero count as the
        // right sign.
        for (long k = std::max(i - static_cast<long>(window_), 0L); k <= i; ++k)
            left += d2[k] > -0.001;
        long right = 0;
        const long rightEnd = i + static_cast<long>(window_) + 1 < n - 1 ? i + window_ + 1 : n - 1;
        for (long k = i + 1; k <= rightEnd; ++k)
            right += d2[k] < 0.001;
        // Near an end fewer samples exist, so the demanded count shrinks to what is there.
        if (left < std::min<long>(minimumCount_, i) || right < std::min<long>(minimumCount_, n - 1 - i))
            continue;
        // Adds up the climb of the signal around i, first to the left, then to the right, until
        // the slope turns negative or the sum passes minimumRise_. This drops small ripples that
        // have the right shape but no height.
        double rise = 0.0;
        for (long k = i; k >= 0 && d1[k] > -0.001 && rise <= minimumRise_; --k)
            rise += d1[k];
        for (long k = i + 1; k < n && d1[k] > -0.001 && rise <= minimumRise_; ++k)
            rise += d1[k];
        if (rise > minimumRise_)
            found_.append(static_cast<double>(i));
    }

    // The bars added below go into this list alone; found_ keeps just the detected ones, as sample
    // indices.
    RZAnaVector<double> bars = found_;
    const double count = static_cast<double>(n);
    // Continues the spacing of the outermost pair by up to two bars past each end, where a bar can
    // act on the data without showing its own rise. With 400 samples and bars at 300 and 350, 400
    // and 450 are added, since both lie between about 379 and 479. After 200 and 250 the next
    // would be 300, too far inside, so nothing is added.
    if (bars.size() >= 2) {
        const double lastSpacing = bars[bars.size() - 1] - bars[bars.size() - 2];
        for (int added = 0; added < 2; ++added) {
            const double next = bars[bars.size() - 1] + lastSpacing;
            if (!(next < 1.2 * count - 1.001 && next > 0.95 * count + 0.001 - 1.0))
                break;
            bars.append(next);
        }
        const double firstSpacing = bars[1] - bars[0];
        for (int added = 0; added < 2; ++added) {
            const double next = bars[0] - firstSpacing;
            if (!(next > 0.001 - 0.2 * count - 1.0 && next < 0.05 * count - 1.001))
                break;
            bars.insertFront(next);
        }
    }
    // Turns sample indices into positions along the scan; classifyEstimatedBars() reverses this
    // with (position - start) / step.
    for (double& position : bars)
        position = position * scan_.step + scan_.start;
    bars.sortAscending();
    scan_.barPositions = bars;
    scan_.barCodes = RZAnaVector<std::uint8_t>(bars.size());
    std::fill(scan_.barCodes.begin(), scan_.barCodes.end(), kCodeUnknown);
}

// Compares each bar's peak with the median bar and sets those that stand out to kCodeUnknown. Only
// bars coded kCodeShared or kCodeUnknown are touched, so a known code survives. At least two bars
// are needed, as the limits depend on the spacing.
void RZAnaSingleScan::classifyEstimatedBars() {
    const std::uint32_t bars = std::min(barPositions.size(), barCodes.size());
    if (bars < 2)
        return;
    const long n = derivative.size();
    // Slopes of 3 or less become exactly 0, which gives each peak a clear foot for the width
    // search below.
    RZAnaVector<double> kept = derivative;
    for (double& v : kept)
        if (v <= 3.0)
            v = 0.0;
    std::vector<double> index(bars), height(bars, 0.0), width(bars, 0.0);
    for (std::uint32_t i = 0; i < bars; ++i) {
        // Bars set beyond the ends of the data have no peak to measure; their height and width
        // stay 0.
        index[i] = (barPositions[i] - start) / step;
        if (index[i] < 0.0 || index[i] >= static_cast<double>(n))
            continue;
        const long p = static_cast<long>(index[i]);
        for (long k = std::max(p - 10, 0L); k <= std::min(p + 10, n - 1); ++k)
            height[i] = std::max(height[i], kept[k]);
        // Walks from the bar to the nearest zero on each side. When the slope at the bar itself is
        // 0, neither walk moves and the width is 0.
        long r = p, l = p;
        while (r < n - 1 && kept[r] != 0.0)
            ++r;
        while (l > 0 && kept[l] != 0.0)
            --l;
        width[i] = static_cast<double>(r - l);
    }
    // Bars without a measured peak are left out so that their zeros do not pull the medians down.
    RZAnaVector<double> heights, widths;
    for (std::uint32_t i = 0; i < bars; ++i)
        if (height[i] > 0.0 && width[i] > 0.0) {
            heights.append(height[i]);
            widths.append(width[i]);
        }
    const double hm = heights.median(), wm = widths.median();
    for (std::uint32_t i = 0; i < bars; ++i) {
        if (index[i] < 0.0 || index[i] >= static_cast<double>(n) ||
            (barCodes[i] != kCodeShared && barCodes[i] != kCodeUnknown))
            continue;
        // An inner bar gets the mean distance to its two neighbours: indices 10, 60 and 100 give
        // the middle one 45.
        const double spacing = i == 0          ? index[1] - index[0]
                               : i == bars - 1 ? index[i] - index[i - 1]
                                               : 0.5 * (index[i + 1] - index[i - 1]);
        // Close bars may differ more from the median: a spacing of 50 samples allows about 1.39
        // times its height, while at 100 the formula falls to about 0.79 and the floor of 1.1
        // applies.
        const double heightLimit = std::max(1.1, 117500.0 / std::pow(spacing, 3.083) + 1.008 - 0.3);
        const double widthLimit = std::max(1.1, 6.337 / std::pow(spacing, 0.6502) + 0.813 - 0.3);
        // The tests for 0 come first and keep the divisions from running with a zero median.
        if (height[i] == 0.0 || width[i] == 0.0 || hm == 0.0 || wm == 0.0 || height[i] / hm > heightLimit ||
            width[i] / wm > widthLimit)
            barCodes[i] = kCodeUnknown;
    }
}

// Reads one depth from the amplitude and one from the width for each candidate diameter and picks
// the diameter for which the two agree best. A column of the tables belongs to a diameter, a row
// to a depth, and depths must ascend.
RZAnaSingleScan::Estimate RZAnaSingleScan::estimateCoverAndDiameter(double amplitude, double width,
                                                                    std::uint8_t codeHint,
                                                                    double spacingLimit) const {
    Estimate best;
    // Uses just the part that both tables and their axes have in common; two rows are the least a
    // line needs.
    const std::uint32_t rows = std::min({matrixA.rows(), matrixB.rows(), depths.size()});
    const std::uint32_t columns = std::min({matrixA.columns(), matrixB.columns(), diameters.size()});
    if (rows < 2)
        return best;
    const bool any = codeHint == kCodeShared || codeHint == kCodeUnknown;
    // A known code limits the search to its own column; one beyond the table leaves the loop
    // without a pass.
    for (std::uint32_t c = any ? 0 : codeHint;
         c < (any ? columns : std::min<std::uint32_t>(codeHint + 1, columns)); ++c) {
        // From the amplitude, log-linear in depth; A falls with depth.
        double depthA = kInvalidDepth, weightA = kInvalidDepth;
        // The logarithm needs positive numbers, so one entry at or below zero rules out the
        // amplitude for this column.
        bool positive = amplitude > 0.0;
        for (std::uint32_t k = 0; k < rows && positive; ++k)
            positive = matrixA[k][c] > 0.0f;
        if (positive) {
            const double logA = std::log(amplitude);
            auto logAt = [&](std::uint32_t k) { return std::log(static_cast<double>(matrixA[k][c])); };
            // An amplitude outside the table is not extrapolated; the depth stays invalid.
            // Otherwise k stops at the first row at or below logA, so rows k - 1 and k enclose it.
            if (logAt(rows - 1) <= logA && logA <= logAt(0)) {
                std::uint32_t k = 1;
                while (k < rows - 1 && logAt(k) > logA)
                    ++k;
                if (const auto d = OnLine(logA, logAt(k - 1), logAt(k), depths[k - 1], depths[k])) {
                    depthA = *d;
                    weightA = 10.0;
                }
            }
        }
        // From the width, linear in depth; B grows with depth.
        double depthB = kInvalidDepth, weightB = kInvalidDepth;
        if (matrixB[0][c] <= width && width <= matrixB[rows - 1][c]) {
            std::uint32_t k = 1;
            while (k < rows - 1 && matrixB[k][c] < width)
                ++k;
            if (const auto d = OnLine(width, matrixB[k - 1][c], matrixB[k][c], depths[k - 1], depths[k])) {
                depthB = *d;
                weightB = 1.0;
            }
        }
        // The amplitude counts ten times as much as the width. Depths of 40 and 51 give a cover of
        // (400 + 51) / 11 = 41 and an error of (10 * 1 + 100) / 11 = 10.
        const double total = weightA + weightB;
        const double cover = (weightA * depthA + weightB * depthB) / total;
        const double error =
            (weightA * (depthA - cover) * (depthA - cover) + weightB * (depthB - cover) * (depthB - cover)) /
            total;
        // The spacing test bounds the cover: a limit of 100 and a diameter of 16 allow less than
        // 84 / 1.7, about 49.4. On equal errors the earlier column stays.
        if (error < best.error && spacingLimit - diameters[c] > 1.7 * cover && depthA < kInvalidDepth &&
            depthB < kInvalidDepth && weightA < kInvalidDepth && weightB < kInvalidDepth) {
            best = {static_cast<std::uint8_t>(c), cover, error};
        }
    }
    // With no column accepted or a cover outside the table's depths, the answer is kCodeOutside
    // with a cover of -1, so check the code before using the cover.
    if (best.code == kCodeOutside || best.cover < depths[0] || best.cover > depths[rows - 1])
        return {kCodeOutside, -1.0, best.error};
    return best;
}

} // namespace MIREL
