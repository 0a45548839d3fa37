/*
 * Finds the bars along a quick scan's line in two ways and writes them to the line result record.
 * Run fills data_ with samples, knowledge base and calibration and lets the analysis module find
 * the bars; AnalyseProfile needs no module and picks the low points out of the processing
 * document's covers. Both connect on demand and give up if adapter, processing document or results
 * are still missing. The mode code stored with the line tells which of the two produced its bars.
 * The classic kind replaces the access to samples and knowledge base and mirrors the profile of
 * reversed lines.
 */
#include "rebar/analysisdocs/RZDAQuickScan.h"

#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/analysisdocs/AnalysisInputs.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kernel/ProcessingInterfaces.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <cstring>

namespace MIREL {

namespace {
using Calibration = VKF::ERDCalibration_MR50;
namespace Classic = VKF::QuickScanClassicLayout;
namespace ImageClassic = VKF::ImageScanClassicLayout;
using VKF::RecordFields::Load;

// The trace the device evaluates, as the processing document does.
constexpr std::size_t kCoverTrace = 1;
// A classic recording of three rows keeps 6666 samples a row.
constexpr std::size_t kRowSamples = 6666;
// Counted in samples of two bytes, from the start of the sample area to the end of the record.
constexpr std::size_t kClassicCapacity = (Classic::kSize - Classic::kSamples) / 2;
// Stored with the line's diameter code. AnalyseProfile reads the mode back to see whether the bars
// already come from a profile.
constexpr std::uint8_t kFullMode = 2;
constexpr std::uint8_t kProfileMode = 1;
} // namespace

RZDAQuickScan::RZDAQuickScan(AKernel* kernel)
    : ARZDocumentAnalyse(kernel), module_(std::make_unique<RZAnalysisModuleMR50>()) {
    if (kernel) {
        module_->setUserInterface(kernel->GetUserInterface());
    }
}

void RZDAQuickScan::Reset() {
    adapter_ = nullptr;
    processing_ = nullptr;
    results_ = nullptr;
    data_.init();
}

void RZDAQuickScan::Connect() {
    // The call is virtual, so connecting a classic scan also resets its converted knowledge base.
    Reset();
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    if (!kernel) {
        return;
    }
    processing_ = dynamic_cast<IDPQuickScan*>(kernel->GetProcessingDocument());
    adapter_ = dynamic_cast<RZXAQuickScanKind*>(kernel->GetAdapter());
    results_ = adapter_ ? adapter_->GetLineResultRecord() : nullptr;
}

bool RZDAQuickScan::HasResults() { return adapter_ && adapter_->HasResults(); }

bool RZDAQuickScan::HasResultEntries() { return adapter_ && adapter_->HasResultEntries(); }

int RZDAQuickScan::Run(void*) {
    Run();
    return ExitInstance();
}

void RZDAQuickScan::Start() {
    // Cleared before the thread starts, so that the previous bars are gone at once and not only
    // when Run gets to them.
    if (results_) {
        results_->ClearResults();
    }
    StartThread();
}

void RZDAQuickScan::RefreshCalibration() {
    AnalysisInputs::RefreshCalibration(data_, adapter_, calibration_);
}

bool RZDAQuickScan::IsCalibrationApplied() { return AnalysisInputs::IsCalibrationApplied(data_); }

void RZDAQuickScan::CalibrationUsed() {
    RefreshCalibration();
    // The bars are cleared only if UseCalibration returns true.
    if (AnalysisInputs::UseCalibration(data_, true) && results_)
        results_->ClearResults();
}

void RZDAQuickScan::CalibrationReset() {
    RefreshCalibration();
    if (AnalysisInputs::UseCalibration(data_, false) && results_)
        results_->ClearResults();
}

// Needs a connected adapter. The input points to this object's copy, not to the adapter's record,
// and the calibration counts only if it is both present and switched on.
void RZDAQuickScan::TakeCalibration() {
    std::memcpy(calibration_.data(), adapter_->GetCalibration(), calibration_.size());
    data_.calibration = calibration_.data();
    data_.useCalibration = adapter_->HasCalibration() && adapter_->IsCalibrationUsed();
}

bool RZDAQuickScan::FillInput(bool first) {
    auto* quick = dynamic_cast<RZXAQuickScan*>(adapter_);
    if (first) {
        const std::uint8_t* base = quick ? quick->GetKnowledgeBase() : nullptr;
        // An adapter of another kind or one without a knowledge base falls back to the built-in
        // one, so the pointer is set before the module sees it.
        data_.knowledgeBase = base ? base : BuiltInKnowledgeBase::Default();
    }
    auto* record = quick ? dynamic_cast<VKF::RDQuickScan*>(quick->GetRawRecord()) : nullptr;
    const std::uint16_t* trace = record ? record->GetTrace(kCoverTrace) : nullptr;
    data_.samples = trace;
    // The trace's capacity is in bytes and is halved to samples. It limits the count, which comes
    // from the processing document and not from the trace itself.
    data_.sampleCount =
        trace ? AnalysisInputs::LimitCount(processing_->GetCount(), record->GetTraceCapacity(kCoverTrace) / 2)
              : 0;
    return trace != nullptr;
}

void RZDAQuickScan::Run() {
    if (!results_ || !processing_ || !adapter_) {
        Connect();
    }
    if (!results_ || !processing_ || !adapter_) {
        return;
    }
    std::uint8_t code = processing_->GetDiameterIndex(true);
    // Set back to true only at the very end, so each early return below leaves the results marked
    // incomplete.
    adapter_->SetResultsComplete(false);
    const bool first = !data_.prepared;
    if (first) {
        TakeCalibration();
    }
    // An active calibration decides the diameter in place of the processing document's choice.
    if (data_.useCalibration) {
        code = calibration_[Calibration::kDiameterCode];
    }
    // The return value is not needed: without raw data the module runs on zero samples. The input
    // must be complete before it is handed to the module below.
    FillInput(first);
    data_.diameterCode = code;
    if (first) {
        module_->setAnalysisData(&data_);
        // Unlike the image scans, this lists the diameters of the built-in knowledge base too.
        AnalysisInputs::CopyDiameters(data_.knowledgeBase, *results_);
        data_.prepared = true;
    } else {
        module_->setAnalysisDataAndClear(&data_);
    }
    results_->ClearResults();
    RZAnaVector<RZAnaEstimatedBar> estimated = module_->getEstimatedRebarDiamAndPositions();
    // Estimates kept by the module take on the diameter code of this run before they are used
    // again.
    for (RZAnaEstimatedBar& bar : estimated) {
        bar.code = data_.diameterCode;
    }
    module_->setEstimatedRebarDiamAndPositions(estimated);
    const int status = module_->analyseRebars(GetStatusHandler());
    if (status != 0) {
        return;
    }
    const RZAnaVector<RZAnaResultBar> bars = module_->getResults();
    adapter_->NotifyChanged();
    // The old bars are already cleared, so a stop leaves the line empty instead of partly filled.
    if (IsStopRequested() || HasFailed()) {
        return;
    }
    const bool applied = IsCalibrationApplied();
    for (const RZAnaResultBar& bar : bars) {
        // Bars with a negative position or cover are dropped, as are those KeepsBar rejects.
        if (bar.position < 0 || bar.cover < 0 ||
            !AnalysisInputs::KeepsBar(data_, applied, bar.code, bar.cover)) {
            continue;
        }
        VKF::LineResultEntry entry;
        entry.position = bar.position;
        entry.cover = bar.cover;
        entry.diameterCode = bar.code;
        entry.state = 2;
        entry.flag = 2;
        results_->AddResult(entry);
    }
    results_->SetLineCodes(data_.diameterCode, kFullMode);
    adapter_->SetResultsComplete(true);
}

const std::uint8_t* RZDAQuickScan::ProfileKnowledge() {
    auto* quick = dynamic_cast<RZXAQuickScan*>(adapter_);
    return quick ? quick->GetKnowledgeBase() : nullptr;
}

// With 500 covers on a length of 1000 the step is 2, so index 100 lies at 200, or at 800 when
// start is 1000 and step is -2. An index outside the covers adds nothing, which also handles an
// empty line. State 1 and flag 0 set these bars apart from those of Run, which carry 2 in both.
void RZDAQuickScan::AddProfileBar(std::size_t index, std::size_t count, std::uint16_t cover, double start,
                                  double step, std::uint8_t code) {
    if (index >= count) {
        return;
    }
    VKF::LineResultEntry entry;
    entry.position = static_cast<float>(start + static_cast<double>(index) * step);
    entry.cover = cover;
    entry.diameterCode = code;
    entry.state = 1;
    entry.flag = 0;
    if (entry.position >= 0) {
        results_->AddResult(entry);
    }
}

void RZDAQuickScan::AnalyseProfile() {
    if (!results_ || !processing_ || !adapter_) {
        Connect();
    }
    if (!results_ || !processing_ || !adapter_) {
        return;
    }
    const std::uint8_t code = processing_->GetDiameterIndex(false);
    adapter_->SetResultsComplete(false);
    // Nothing to do if the line already has this diameter code or its bars already come from a
    // profile. The codes set at the end of both analyses feed this check, so a finished run with
    // the same diameter keeps its bars.
    if (code == results_->GetLineDiameterCode() || results_->GetLineCode() == kProfileMode) {
        return;
    }
    const std::uint16_t* covers = processing_->GetCovers();
    // Without covers the count is 0: the loop is skipped and the line ends up without bars, but
    // its codes are still set.
    const std::size_t count = covers ? processing_->GetCount() : 0;
    const double length = processing_->GetNominalLength();
    if (const std::uint8_t* base = ProfileKnowledge()) {
        AnalysisInputs::CopyDiameters(base, *results_);
    }
    // The 1.0 only avoids a division by zero; with no covers the step is never applied.
    double step = count ? length / static_cast<double>(count) : 1.0;
    double start = 0.0;
    // Reversed lines are measured from the far end, but only for kinds that ask for it.
    if (MirrorsReversed() && processing_->IsReversed()) {
        start = length;
        step = -step;
    }
    results_->ClearResults();
    // A bar is a run of at least three valid covers closed by at least three
    // invalid ones (or the end of the line); it lies at the run's first
    // smallest cover.
    int state = 0;
    // States 1 to 3 count valid covers, 4 and 5 the invalid ones after them. With X for invalid,
    // 50 42 42 60 X 55 X X X passes through 1 2 3 3 4 3 4 5 and then adds a bar with cover 42 at
    // index 1.
    std::uint16_t minimum = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t v = covers[i];
        if (v != kInvalidCover) {
            const bool lower = v < minimum;
            // The first cover of a run is taken whatever the old minimum was. The strict
            // comparison keeps the earlier of two equal covers.
            if (state == 0 || lower) {
                minimum = v;
                at = i;
            }
            if (state <= 2) {
                // A valid cover after one or two invalid ones continues the same run, so short
                // gaps do not split a bar.
                ++state;
            } else if (state >= 4) {
                state = 3;
            }
        } else if (state == 3 || state == 4) {
            ++state;
        } else if (state == 5) {
            AddProfileBar(at, count, minimum, start, step, code);
            state = 0;
        } else if (state == 1 || state == 2) {
            // One or two valid covers followed by an invalid one are discarded as too short.
            state = 0;
        }
    }
    // Any run still open at the end is added, even one of only one or two valid covers.
    if (state != 0) {
        AddProfileBar(at, count, minimum, start, step, code);
    }
    results_->SetLineCodes(code, kProfileMode);
    adapter_->NotifyChanged();
}

RZDAQuickScanClassic::RZDAQuickScanClassic(AKernel* kernel) : RZDAQuickScan(kernel) {
    AnalysisInputs::ResetClassicKnowledge(knowledge_.data());
}

void RZDAQuickScanClassic::Reset() {
    RZDAQuickScan::Reset();
    AnalysisInputs::ResetClassicKnowledge(knowledge_.data());
}

// Converts again on each call, into the buffer the full analysis also uses. Null, and so no list
// of diameters, if the adapter has no knowledge base.
const std::uint8_t* RZDAQuickScanClassic::ProfileKnowledge() {
    auto* quick = dynamic_cast<RZXAQuickScanClassic*>(adapter_);
    return quick && quick->GetKnowledgeBase()
               ? AnalysisInputs::ConvertClassicKnowledge(knowledge_.data(), quick->GetKnowledgeBase(),
                                                         quick->GetRawData())
               : nullptr;
}

bool RZDAQuickScanClassic::FillInput(bool first) {
    auto* quick = dynamic_cast<RZXAQuickScanClassic*>(adapter_);
    const std::uint8_t* raw = quick ? quick->GetRawData() : nullptr;
    if (first) {
        // Done only for the first input, even without raw data, so that later runs can go on using
        // the same pointer.
        data_.knowledgeBase = AnalysisInputs::ConvertClassicKnowledge(
            knowledge_.data(), quick ? quick->GetKnowledgeBase() : nullptr, raw);
    }
    if (!raw) {
        data_.samples = nullptr;
        data_.sampleCount = 0;
        return false;
    }
    const std::size_t count = processing_->GetCount();
    // A count of up to 6666 is read from the second row: 5000 samples start at sample 6666. A
    // longer one such as 8000 starts at the beginning and may run through the whole area. The
    // limit below shrinks by the skipped row, so reading stays inside the record.
    const std::size_t row = count <= kRowSamples ? 1 : 0;
    data_.samples = reinterpret_cast<const std::uint16_t*>(raw + Classic::kSamples) + row * kRowSamples;
    data_.sampleCount = AnalysisInputs::LimitCount(count, kClassicCapacity - row * kRowSamples);
    data_.depthOffset = Load<float>(raw, ImageClassic::kDepthOffset);
    // The middle of the channel indices 0 to 6 that image scans use.
    data_.channel = 3;
    return true;
}

} // namespace MIREL
