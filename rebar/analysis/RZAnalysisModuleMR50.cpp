/*
 * Takes one channel's line from raw samples to a list of bars, in stages that share scan_. Setting
 * the data builds the scan from samples, knowledge base and calibration. Detection smooths it and
 * fills its bar positions, which the caller may read and replace; analyseRebars then fits them and
 * getResults copies the fit out. Detection starts only while the scan holds no positions. For a
 * long line it also leaves segment scans behind, which the fit works through and then drops.
 */
#include "rebar/analysis/RZAnalysisModuleMR50.h"

#include "rebar/analysis/AnalysisMessages.h"
#include "rebar/analysis/RZAnaAdaptiveSSFilter.h"
#include "rebar/analysis/RZAnaAnsatz.h"
#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kernel/IProcessingStatusProtocoll.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace MIREL {

namespace {
namespace KB = VKF::KnowledgeMR50;
using Calibration = VKF::ERDCalibration_MR50;
using VKF::RecordFields::Load;

constexpr const char* kClassName = "RZAnalysisModuleMR50";
constexpr const char* kInvalidDataText = "Invalid data in getEstimatedRebarDiamAndPositions()!";
constexpr const char* kFilterFailed = "Something wrong in filter.doFiltering() / runAnalysis(...)!";
// Weakest bar response each channel's coil still tells from noise.
constexpr double kChannelThresholds[KB::kChannels] = {50, 24, 19, 29, 27, 35, 68};
// Its tables and gains serve any channel number outside the knowledge base, but with a threshold
// of 0 instead of its own.
constexpr std::uint8_t kStandInChannel = 4;
constexpr std::uint32_t kWholeLineLimit = 600;
constexpr std::uint32_t kSegmentLength = 400;
constexpr std::uint32_t kOverlap = 80;
constexpr double kEndMargin = 15.0; // mm
} // namespace

RZAnalysisModuleMR50::RZAnalysisModuleMR50(ARZAnaAnalysisData* data, IKernelUserInterface* ui) : ui_(ui) {
    setAnalysisData(data);
}

void RZAnalysisModuleMR50::report(const char* text) const { ReportAnalysisMessage(ui_, kClassName, text); }

// Leaves ui_ in place, so later calls without data can still report.
void RZAnalysisModuleMR50::reset() {
    data_ = nullptr;
    scan_.reset();
    results_.clear();
    estimated_.clear();
    segments_.clear();
    segmentScans_.clear();
}

void RZAnalysisModuleMR50::setAnalysisData(ARZAnaAnalysisData* data) {
    // The cast gives null for a null pointer and for any other kind of data alike; both empty the
    // module.
    auto* record = dynamic_cast<RZAnalysisData*>(data);
    if (!record) {
        reset();
        return;
    }
    data_ = record;
    try {
        prepare(*record);
    } catch (const std::bad_alloc&) {
        // With no scan, later calls report invalid data instead of working on a half-built line.
        scan_.reset();
        report(kInvalidDataText);
    }
}

// Setting valid data alone leaves the two lists of the previous line standing; here they go as
// well, even if the new scan could not be built.
void RZAnalysisModuleMR50::setAnalysisDataAndClear(ARZAnaAnalysisData* data) {
    setAnalysisData(data);
    results_.clear();
    estimated_.clear();
}

void RZAnalysisModuleMR50::prepare(const RZAnalysisData& data) {
    // Dropped first, so that an early return or a failed allocation leaves no scan rather than the
    // previous line's.
    scan_.reset();
    // A count without samples is a document fault: nothing to read.
    if (!data.samples && data.sampleCount > 0) {
        report(kInvalidDataText);
        return;
    }
    const RZAnaVector<std::uint16_t> samples(data.samples, data.samples ? data.sampleCount : 0);
    const std::uint8_t* base = data.knowledgeBase ? data.knowledgeBase : BuiltInKnowledgeBase::Default();
    const std::uint8_t* calibration = data.calibration ? data.calibration : DefaultCalibrationRecord();
    const bool standIn = data.channel >= KB::kChannels;
    const std::uint8_t channel = standIn ? kStandInChannel : data.channel;
    const double threshold = standIn ? 0.0 : kChannelThresholds[channel];
    // A damaged base may claim more than its tables hold.
    const std::uint32_t depths = std::min<std::uint32_t>(base[KB::kDepthCount], KB::kMaxDepths);
    const std::uint32_t diameters = std::min<std::uint32_t>(base[KB::kDiameterCount], KB::kMaxDiameters);
    float factorA = 1.0f, factorB = 1.0f;
    // Each channel has 16 bytes of gains, the factor for table A at 0 and for table B at 8:
    // channel 2 reads bytes 32 and 40 after kChannelGains. Without an applied calibration both
    // factors stay 1.
    if (data.useCalibration && calibration[Calibration::kCalibrated] != 0) {
        factorA = Load<float>(calibration, Calibration::kChannelGains + 16 * channel);
        factorB = Load<float>(calibration, Calibration::kChannelGains + 16 * channel + 8);
    }
    RZAnaMatrix<float> a(depths, diameters), b(depths, diameters);
    for (std::uint32_t i = 0; i < depths; ++i)
        for (std::uint32_t j = 0; j < diameters; ++j) {
            // CellOffset takes the diameter before the depth, while the matrices are indexed depth
            // first, hence j before i.
            a[i][j] = Load<float>(base, KB::CellOffset(KB::kTableA, channel, j, i)) * factorA;
            b[i][j] = Load<float>(base, KB::CellOffset(KB::kTableB, channel, j, i)) * factorB;
        }
    RZAnaVector<float> diameterList(diameters), depthList(depths);
    for (std::uint32_t j = 0; j < diameters; ++j)
        diameterList[j] = Load<float>(base, KB::kDiameters + 4 * j);
    // An offset of 5 mm turns a table depth of 40 into 35, so covers are measured on the shifted
    // scale.
    for (std::uint32_t i = 0; i < depths; ++i)
        depthList[i] = Load<float>(base, KB::kDepths + 4 * i) - data.depthOffset;
    // Keeps the depth list from being empty; the matrices still have no rows then.
    if (depthList.empty())
        depthList.append(FLT_MAX);
    scan_ = std::make_unique<RZAnaSingleScan>(samples, 0.0, data.step, a, b, diameterList, depthList,
                                              threshold, ui_);
}

// Cuts the line into cores that touch but do not overlap. For n = 1000 the count is 1399 / 400 =
// 3: cores 0-399, 400-799 and 800-999, widened to 0-479, 320-879 and 720-999. The last core may be
// short, a single sample for n = 801.
std::vector<RZAnalysisModuleMR50::Segment> RZAnalysisModuleMR50::segmentsOf(std::uint32_t n) {
    std::vector<Segment> segments;
    if (n <= kWholeLineLimit)
        return segments;
    const std::uint32_t count = (n + kSegmentLength - 1) / kSegmentLength;
    for (std::uint32_t v = 0; v < count; ++v) {
        Segment s;
        s.coreStart = kSegmentLength * v;
        s.coreEnd = std::min(s.coreStart + kSegmentLength - 1, n - 1);
        // The comparison protects the unsigned subtraction: 0 - 80 would wrap to a huge index.
        s.extendedStart = s.coreStart > kOverlap ? s.coreStart - kOverlap : 0;
        s.extendedEnd = std::min(s.coreEnd + kOverlap, n - 1);
        segments.push_back(s);
    }
    return segments;
}

// Needs a scan. Filtering may go segment by segment, but the detector runs once over the whole
// line, so it never sees the segment borders.
void RZAnalysisModuleMR50::runAnalysis() {
    RZAnaSingleScan& scan = *scan_;
    scan.clearFit();
    const std::uint32_t n = scan.signal.size();
    segments_ = segmentsOf(n);
    segmentScans_.clear();
    if (!segments_.empty()) {
        // Zero-filled, so a segment that is skipped below leaves a flat stretch and the other
        // segments keep their indices.
        scan.smoothed = RZAnaVector<double>(n);
        scan.firstDerivative = RZAnaVector<double>(n);
        scan.secondDerivative = RZAnaVector<double>(n);
        for (const Segment& s : segments_) {
            // Stored even if it turns out unusable, because analyseRebars pairs segmentScans_[i]
            // with segments_[i]. The reference taken next holds only until the following
            // push_back, which may move the elements.
            segmentScans_.push_back(RZAnaSingleScan::Segment(scan, s.extendedStart, s.extendedEnd));
            RZAnaSingleScan& part = segmentScans_.back();
            part.Check_Data();
            if (part.signal.empty())
                continue;
            if (!RZAnaAdaptiveSSFilter(part, ui_).doFiltering()) {
                report(kFilterFailed);
                continue;
            }
            // Only the core is copied back; the overlap just gives the filter neighbours on both
            // sides. In the second segment scan index 400 comes from part index 400 - 320 = 80.
            for (std::uint32_t i = s.coreStart; i <= s.coreEnd; ++i) {
                scan.smoothed[i] = part.smoothed[i - s.extendedStart];
                scan.firstDerivative[i] = part.firstDerivative[i - s.extendedStart];
                scan.secondDerivative[i] = part.secondDerivative[i - s.extendedStart];
            }
        }
    } else {
        // This works on the line's own scan: if the check empties its signal, the next public call
        // finds no signal and reports invalid data.
        scan.Check_Data();
        if (scan.signal.empty())
            return;
        if (!RZAnaAdaptiveSSFilter(scan, ui_).doFiltering()) {
            report(kFilterFailed);
            return;
        }
    }
    if (!scan.firstDerivative.empty() && !scan.secondDerivative.empty())
        RZAnaBarDetector(10, 8, 7.0, scan).run();
}

const RZAnaVector<RZAnaEstimatedBar>& RZAnalysisModuleMR50::getEstimatedRebarDiamAndPositions() {
    if (!scan_ || scan_->signal.empty()) {
        // The caller gets the list of the last successful call, which need not be empty.
        report(kInvalidDataText);
        return estimated_;
    }
    try {
        // Positions set by the caller therefore survive, while a line on which nothing was found
        // is searched again at each call.
        if (scan_->barPositions.empty())
            runAnalysis();
        // Codes leave here as unknown, whatever was stored before; barCodes must be as long as
        // barPositions for the loop below.
        std::fill(scan_->barCodes.begin(), scan_->barCodes.end(), kCodeUnknown);
        estimated_.clear();
        for (std::uint32_t i = 0; i < scan_->barPositions.size(); ++i) {
            RZAnaEstimatedBar bar;
            bar.position = static_cast<float>(scan_->barPositions[i]);
            bar.code = scan_->barCodes[i];
            estimated_.append(bar);
        }
    } catch (const std::bad_alloc&) {
        report(kInvalidDataText);
    }
    return estimated_;
}

void RZAnalysisModuleMR50::setEstimatedRebarDiamAndPositions(const RZAnaVector<RZAnaEstimatedBar>& bars) {
    if (!scan_)
        return;
    try {
        // An empty list from the caller leaves no positions, which makes the next analyseRebars
        // detect afresh.
        scan_->barPositions.clear();
        scan_->barCodes.clear();
        for (const RZAnaEstimatedBar& bar : bars) {
            scan_->barPositions.append(bar.position);
            // Unknown is what getEstimatedRebarDiamAndPositions hands out, so a list passed back
            // unchanged enters classification as kCodeShared.
            scan_->barCodes.append(bar.code == kCodeUnknown ? kCodeShared : bar.code);
        }
        scan_->classifyEstimatedBars();
        // An earlier fit belongs to the old bars, and getResults would still serve it.
        scan_->clearFit();
    } catch (const std::bad_alloc&) {
        report(kInvalidDataText);
    }
}

// The upper limit is exclusive. With start 0, step 1.5 and three segments over 1000 samples, the
// first keeps 15 to 598.5 mm and the last 1200 to 1483.5 mm. As the cores are disjoint, a bar
// fitted in two overlapping segments is taken at most once.
bool RZAnalysisModuleMR50::keepsFittedBar(double position, std::size_t i, std::size_t count,
                                          const Segment& segment, double start, double step) {
    const double from = start + step * segment.coreStart + (i == 0 ? kEndMargin : 0.0);
    const double to = start + step * segment.coreEnd - (i + 1 == count && i != 0 ? kEndMargin : 0.0);
    return position >= from && position < to;
}

int RZAnalysisModuleMR50::analyseRebars(IProcessingStatusProtocoll* protocol) {
    if (!scan_ || scan_->signal.empty()) {
        report(kInvalidDataText);
        segments_.clear();
        segmentScans_.clear();
        return kInvalidData;
    }
    try {
        RZAnaSingleScan& scan = *scan_;
        if (scan.barPositions.empty()) {
            runAnalysis();
            std::fill(scan.barCodes.begin(), scan.barCodes.end(), kCodeUnknown);
        }
        // The segments append to the scan's fit lists below, so these must start empty.
        scan.clearFit();
        if (!scan.barPositions.empty() && !segmentScans_.empty()) {
            const std::size_t count = segmentScans_.size();
            for (std::size_t i = 0; i < count; ++i) {
                const Segment& s = segments_[i];
                RZAnaSingleScan& part = segmentScans_[i];
                part.barPositions.clear();
                part.barCodes.clear();
                const double from = scan.start + scan.step * s.extendedStart;
                const double to = scan.start + scan.step * s.extendedEnd;
                // Selects by the widened range, so a bar near a border is fitted in both
                // neighbours and each fit knows the bars just outside its core.
                for (std::uint32_t b = 0; b < scan.barPositions.size(); ++b)
                    if (from <= scan.barPositions[b] && scan.barPositions[b] <= to) {
                        part.barPositions.append(scan.barPositions[b]);
                        part.barCodes.append(scan.barCodes[b]);
                    }
                if (!part.barPositions.empty() && !part.signal.empty()) {
                    part.fitBars(1);
                    for (std::uint32_t b = 0; b < part.fittedPositions.size(); ++b) {
                        if (!keepsFittedBar(part.fittedPositions[b], i, count, s, scan.start, scan.step))
                            continue;
                        // The five lists grow together, keeping one bar at one index in all of
                        // them; getResults relies on that.
                        scan.amplitudeA.append(part.amplitudeA[b]);
                        scan.widthB.append(part.widthB[b]);
                        scan.fittedPositions.append(part.fittedPositions[b]);
                        scan.covers.append(part.covers[b]);
                        scan.codes.append(part.codes[b]);
                    }
                }
                // Reported after every segment, fitted or not: 33, 66, 100 for three. A false
                // answer cancels and discards the partial fit, but the bar positions stay.
                if (protocol && !protocol->Progress(static_cast<int>((i + 1) * 100 / count))) {
                    scan.clearFit();
                    segments_.clear();
                    segmentScans_.clear();
                    return kCancelled;
                }
            }
        } else if (!scan.barPositions.empty()) {
            // Without segment scans the whole line is fitted in one go, and no progress is
            // reported.
            scan.fitBars(1);
        }
    } catch (const std::bad_alloc&) {
        report(kInvalidDataText);
        segments_.clear();
        segmentScans_.clear();
        return kInvalidData;
    }
    // Every return path drops the segments, so getSegments() is empty after an analysis.
    segments_.clear();
    segmentScans_.clear();
    return kDone;
}

const RZAnaVector<RZAnaResultBar>& RZAnalysisModuleMR50::getResults() {
    if (!scan_) {
        report("RZAnaSingleScan ss is a null-pointer in getResults()");
        return results_;
    }
    results_.clear();
    const RZAnaSingleScan& scan = *scan_;
    // The shortest list sets the count, so no index runs past the end of another.
    const std::uint32_t count =
        std::min({scan.fittedPositions.size(), scan.covers.size(), scan.codes.size()});
    for (std::uint32_t i = 0; i < count; ++i) {
        RZAnaResultBar bar;
        bar.position = static_cast<float>(scan.fittedPositions[i]);
        bar.cover = static_cast<float>(scan.covers[i]);
        bar.code = scan.codes[i];
        results_.append(bar);
    }
    return results_;
}

} // namespace MIREL
