#pragma once

#include "rebar/analysis/IRZAnalyseModule.h"
#include "rebar/analysis/RZAnaSingleScan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace MIREL {

class RZAnalysisData;

// The bar analysis of one MR50 channel's line: the line is smoothed and its
// bars are detected, then fitted against the channel's knowledge base. Lines
// of more than 600 samples are worked in segments of 400 samples with 80
// samples of overlap on each side, so that filters and fits stay small.
class RZAnalysisModuleMR50 : public IRZAnalyseModule {
public:
    // Sample indices of one segment: its core and the core widened by the overlap.
    struct Segment {
        std::uint32_t coreStart = 0, coreEnd = 0, extendedStart = 0, extendedEnd = 0;
        bool operator==(const Segment&) const = default;
    };

    RZAnalysisModuleMR50() = default;
    RZAnalysisModuleMR50(ARZAnaAnalysisData* data, IKernelUserInterface* ui);

    void setAnalysisData(ARZAnaAnalysisData* data) override;
    void setAnalysisDataAndClear(ARZAnaAnalysisData* data) override;
    const RZAnaVector<RZAnaEstimatedBar>& getEstimatedRebarDiamAndPositions() override;
    void setEstimatedRebarDiamAndPositions(const RZAnaVector<RZAnaEstimatedBar>& bars) override;
    int analyseRebars(IProcessingStatusProtocoll* protocol) override;
    const RZAnaVector<RZAnaResultBar>& getResults() override;
    void setUserInterface(IKernelUserInterface* ui) override { ui_ = ui; }

    // The line's own scan (null before data are set) and the segments of the
    // last detection, for the documents' diagnostics and the tests.
    const RZAnaSingleScan* getSingleScan() const { return scan_.get(); }
    const std::vector<Segment>& getSegments() const { return segments_; }
    // Whether a bar fitted at position (mm) in segment i of count belongs to
    // the results: each segment keeps its core, the line drops 15 mm at its ends.
    static bool keepsFittedBar(double position, std::size_t i, std::size_t count, const Segment& segment,
                               double start, double step);
    // The segments of a line of n prepared samples; none for 600 or fewer.
    static std::vector<Segment> segmentsOf(std::uint32_t n);

private:
    void prepare(const RZAnalysisData& data);
    void runAnalysis();
    void report(const char* text) const;
    void reset();

    IKernelUserInterface* ui_ = nullptr;
    RZAnalysisData* data_ = nullptr;
    std::unique_ptr<RZAnaSingleScan> scan_;
    RZAnaVector<RZAnaResultBar> results_;
    RZAnaVector<RZAnaEstimatedBar> estimated_;
    std::vector<Segment> segments_;
    std::vector<RZAnaSingleScan> segmentScans_;
};

} // namespace MIREL
