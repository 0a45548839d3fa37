/*
 * Turns the tracks of an image scan into bar entries in the area result record. RunImageScan
 * chooses the tracks, AnalyseTrack clears a track's old bars, has the virtual PrepareTrack fill
 * data_ through TakeTrack, runs the module and stores the bars it keeps. Knowledge base and
 * calibration are taken once and stay in data_ until it is initialised again, so connecting,
 * resetting or clearing the results makes the next track fetch them anew. While full_ is set,
 * progress is counted in steps instead of percent.
 */
#include "rebar/analysisdocs/RZDAImageScanGeneric.h"

#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/analysisdocs/AnalysisInputs.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kernel/IActiveImageScanModel.h"
#include "rebar/kernel/ProcessingInterfaces.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDResult_Area.h"

#include <algorithm>
#include <cstring>

namespace MIREL {

namespace {
using Calibration = VKF::ERDCalibration_MR50;
// One step for the row and one for the column of each of the 28 tracks, 56 in all.
constexpr int kFullSteps = 2 * RZDAImageScanGeneric::kTracks;
constexpr std::uint8_t kRowDirection = 2;
constexpr std::uint8_t kColumnDirection = 1;
// Well below the 21.4 mm between neighbouring tracks.
constexpr float kLineTolerance = 5.0f;
constexpr float kScanSize = 600.0f;
} // namespace

RZDAImageScanGeneric::RZDAImageScanGeneric(AKernel* kernel)
    : ARZDocumentAnalyse(kernel), module_(std::make_unique<RZAnalysisModuleMR50>()) {
    if (kernel) {
        module_->setUserInterface(kernel->GetUserInterface());
    }
    // Gives the copy defined contents until the first prepared track overwrites it with the
    // adapter's record.
    std::memcpy(calibration_.data(), DefaultCalibrationRecord(), calibration_.size());
}

// Track 0 lies at 10 mm, track 14 at 310 mm and track 27 at about 588.6 mm.
float RZDAImageScanGeneric::TrackPosition(std::uint32_t track) {
    return static_cast<float>(track) * kScanSize / static_cast<float>(kTracks) + 10.0f;
}

// Gives 2 to a bar on channels 1 to 5 that lies strictly between 30 and 570 mm in both directions,
// otherwise 1. The tracks of those channels lie between 31.4 and 567.1 mm themselves, so for them
// the position along the track decides. A bar on track 14 gets 1 even in the middle of the scan,
// because that track is channel 0.
std::uint8_t RZDAImageScanGeneric::Quality(std::uint32_t channel, float x, float y) {
    const auto inside = [](float v) { return v > 30.0f && v < 570.0f; };
    return channel != 0 && channel != 6 && inside(x) && inside(y) ? 2 : 1;
}

void RZDAImageScanGeneric::Reset() {
    adapter_ = nullptr;
    results_ = nullptr;
    model_ = nullptr;
    RestoreDefaults();
    full_ = 0;
}

// Drops the old pointers first, so that without a suitable kernel nothing of the previous document
// stays in use. Each pointer can also end up null by itself, when the kernel's object is of
// another kind.
void RZDAImageScanGeneric::Connect() {
    RestoreDefaults();
    adapter_ = nullptr;
    results_ = nullptr;
    model_ = nullptr;
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    if (!kernel) {
        return;
    }
    model_ = dynamic_cast<IActiveImageScanModel*>(kernel->GetActiveModel());
    adapter_ = dynamic_cast<RZXAGeneric*>(kernel->GetAdapter());
    results_ = TakeResultRecord();
}

VKF::ERDResult_Area* RZDAImageScanGeneric::TakeResultRecord() {
    auto* image = dynamic_cast<RZXAImageScanGeneric*>(adapter_);
    return image ? image->GetAreaResultRecord() : nullptr;
}

bool RZDAImageScanGeneric::HasResults() { return adapter_ && adapter_->HasResults(); }

bool RZDAImageScanGeneric::HasResultEntries() { return adapter_ && adapter_->HasResultEntries(); }

int RZDAImageScanGeneric::Run(void*) {
    Run();
    return ExitInstance();
}

void RZDAImageScanGeneric::Start() { StartThread(); }

void RZDAImageScanGeneric::Stop() {
    StopThread();
    AnalyseProfile();
}

void RZDAImageScanGeneric::RefreshCalibration() {
    AnalysisInputs::RefreshCalibration(data_, adapter_, calibration_);
}

bool RZDAImageScanGeneric::IsCalibrationApplied() { return AnalysisInputs::IsCalibrationApplied(data_); }

void RZDAImageScanGeneric::CalibrationUsed() {
    RefreshCalibration();
    // The stored bars go only when UseCalibration returns true.
    if (AnalysisInputs::UseCalibration(data_, true) && results_)
        results_->ClearResults();
}

void RZDAImageScanGeneric::CalibrationReset() {
    RefreshCalibration();
    if (AnalysisInputs::UseCalibration(data_, false) && results_)
        results_->ClearResults();
}

// Fetches the record afresh, as the adapter may have moved to another scan. Initialising data_
// makes the next track read knowledge base and calibration again.
int RZDAImageScanGeneric::ClearResults() {
    results_ = TakeResultRecord();
    RestoreDefaults();
    return results_ ? results_->ClearResults() : 0;
}

void RZDAImageScanGeneric::StoreAndNotify(long long stored, int notified) {
    StoreProgress(stored);
    NotifyProgressListeners(notified);
}

// Step 14 of 56 gives 25 percent. The value is capped at 100 for both receivers, but only the
// listeners' value is also kept from going below 0.
void RZDAImageScanGeneric::StoreFullProgress(int step) {
    const long long percent = std::min<long long>(static_cast<long long>(step) * 100 / kFullSteps, 100);
    StoreAndNotify(percent, static_cast<int>(std::max<long long>(percent, 0)));
}

// During a full analysis the argument is a step from 0 to 56, not a percent. A requested stop sets
// the stored progress back to 0 and returns false, which ends the loop in RunImageScan.
bool RZDAImageScanGeneric::SetProgress(int percent) {
    if (!full_) {
        return ARZDocumentAnalyse::SetProgress(percent);
    }
    StoreFullProgress(percent);
    if (IsStopRequested()) {
        StoreProgress(0);
        return false;
    }
    return true;
}

void RZDAImageScanGeneric::Run() {
    // A pointer may still be null after connecting. The run copes with that: without a model it
    // uses the middle of the scan, and without results or adapter a track is left unanalysed.
    if (!adapter_ || !results_ || !model_) {
        Connect();
    }
    RunImageScan();
}

void RZDAImageScanGeneric::RunImageScan() {
    std::uint32_t x = 300, y = 300;
    std::uint8_t rowDiameter = AnalysisInputs::kAutomaticDiameter;
    std::uint8_t columnDiameter = AnalysisInputs::kAutomaticDiameter;
    if (model_) {
        x = model_->GetCursorX();
        y = model_->GetCursorY();
        rowDiameter = model_->GetEffectiveDiameterIndexX();
        columnDiameter = model_->GetEffectiveDiameterIndexY();
        full_ = model_->IsFullAnalysis() ? 1 : 0;
    }
    if (!full_) {
        // A row runs along x, so the cursor's y selects it, and x selects the column. Seven tracks
        // share 150 mm: 300 gives track 14, 599 gives 27, and 600 would give 28 and is held at 27.
        AnalyseRowTrack(std::min<std::uint32_t>(y * 7 / 150, kTracks - 1), rowDiameter);
        AnalyseColumnTrack(std::min<std::uint32_t>(x * 7 / 150, kTracks - 1), columnDiameter);
        return;
    }
    if (adapter_) {
        // Withdrawn before the first track, so that a stopped full analysis does not count as
        // complete.
        adapter_->SetResultsComplete(false);
    }
    int step = 0;
    for (const std::uint8_t track : kFullOrder) {
        AnalyseRowTrack(track, rowDiameter);
        ++step;
        if (!SetProgress(step)) {
            break;
        }
        AnalyseColumnTrack(track, columnDiameter);
        if (!SetProgress(step)) {
            break;
        }
        // Counted only after the progress call has agreed to go on. A stop during the last column
        // therefore leaves step at 55, and the completion block below is skipped.
        ++step;
    }
    if (step == kFullSteps && !IsStopRequested()) {
        auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
        if (auto* processing =
                kernel ? dynamic_cast<IDPImageScan*>(kernel->GetProcessingDocument()) : nullptr) {
            processing->UpdateOverlay(true);
        }
        if (adapter_) {
            adapter_->SetResultsComplete(true);
        }
        if (IDocumentDisplay* display = kernel ? kernel->GetDisplayDocument() : nullptr) {
            display->Draw();
        }
    }
    if (model_) {
        // The request holds for one run; the next one analyses the tracks under the cursor unless
        // a full analysis is asked for again. Clearing full_ below returns SetProgress to percent.
        model_->SetFullAnalysis(false);
    }
    full_ = 0;
}

void RZDAImageScanGeneric::AnalyseRowTrack(std::uint32_t track, std::uint8_t diameter) {
    AnalyseTrack(Direction::kRow, track, diameter);
}

void RZDAImageScanGeneric::AnalyseColumnTrack(std::uint32_t track, std::uint8_t diameter) {
    AnalyseTrack(Direction::kColumn, track, diameter);
}

void RZDAImageScanGeneric::AnalyseTrack(Direction direction, std::uint32_t track, std::uint8_t diameter) {
    const bool row = direction == Direction::kRow;
    // A track already done for this diameter keeps its bars, so moving the cursor back to it costs
    // no new analysis.
    if (!results_ || track >= kTracks ||
        (row ? results_->IsYLineDone(track, diameter) : results_->IsXLineDone(track, diameter))) {
        return;
    }
    const std::uint32_t channel = track % 7;
    const float p = TrackPosition(track);
    if (row) {
        // The old bars go before the input is prepared, so a track without samples or with a
        // failed analysis ends up empty instead of showing outdated bars. The direction code
        // spares the bars of crossing tracks.
        results_->RemoveResultsInRectByDirection(0, kScanSize, p, p, kRowDirection, kLineTolerance);
        results_->ResetYLine(track, false);
    } else {
        results_->RemoveResultsInRectByDirection(p, p, 0, kScanSize, kColumnDirection, kLineTolerance);
        results_->ResetXLine(track, false);
    }
    const auto line = static_cast<std::uint8_t>(track / 7 + (row ? 0 : 4));
    if (!adapter_ || !PrepareTrack(line, static_cast<std::uint8_t>(channel), diameter)) {
        return;
    }
    RZAnaVector<RZAnaEstimatedBar> estimated = module_->getEstimatedRebarDiamAndPositions();
    // The module's estimated bars carry a diameter code of their own, which has to match the one
    // TakeTrack settled on for this track.
    for (RZAnaEstimatedBar& bar : estimated) {
        bar.code = data_.diameterCode;
    }
    module_->setEstimatedRebarDiamAndPositions(estimated);
    if (module_->analyseRebars(GetStatusHandler()) != 0) {
        return;
    }
    const RZAnaVector<RZAnaResultBar> bars = module_->getResults();
    adapter_->NotifyChanged();
    // After a stop or failure the bars are dropped as a whole, so no partial track is stored.
    if (IsStopRequested() || HasFailed()) {
        return;
    }
    const bool applied = IsCalibrationApplied();
    for (const RZAnaResultBar& bar : bars) {
        VKF::ResultEntry entry;
        // The module gives a position along the track only; the track's own position supplies the
        // other coordinate.
        entry.x = row ? bar.position : p;
        entry.y = row ? p : bar.position;
        entry.cover = bar.cover;
        entry.diameterCode = bar.code;
        // Depends on the diameter requested, 4 for a fixed one and 3 for automatic, even if the
        // calibration's code was used in its place.
        entry.state = diameter < AnalysisInputs::kAutomaticDiameter ? 4 : 3;
        entry.analysis = Quality(channel, entry.x, entry.y);
        entry.direction = row ? kRowDirection : kColumnDirection;
        if (AnalysisInputs::KeepsBar(data_, applied, bar.code, bar.cover)) {
            results_->AddResult(entry);
        }
    }
}

bool RZDAImageScanGeneric::PrepareTrack(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }

// Needs adapter_ on the first call, which the overrides ensure by checking their cast of it.
// Returns whether there are samples to analyse, but prepares data_ and the module in either case.
bool RZDAImageScanGeneric::TakeTrack(const std::uint8_t* knowledgeBase, const std::uint16_t* samples,
                                     std::size_t count, std::uint8_t channelIndex, std::uint8_t diameter) {
    const bool first = !data_.prepared;
    if (first) {
        data_.knowledgeBase = knowledgeBase ? knowledgeBase : BuiltInKnowledgeBase::Default();
        // A copy: the adapter's record lives only until the document changes.
        std::memcpy(calibration_.data(), adapter_->GetCalibration(), calibration_.size());
        data_.calibration = calibration_.data();
        // A calibration that is present but switched off is not used.
        data_.useCalibration = adapter_->HasCalibration() && adapter_->IsCalibrationUsed();
    }
    // An active calibration overrides the requested diameter with its own.
    const std::uint8_t code = data_.useCalibration ? calibration_[Calibration::kDiameterCode] : diameter;
    if (samples) {
        data_.sampleCount = AnalysisInputs::LimitCount(count, AnalysisInputs::kTrackSamples);
        data_.diameterCode = code;
        data_.samples = samples;
        data_.channel = channelIndex;
    } else {
        data_.sampleCount = 0;
        data_.diameterCode = 0;
        data_.samples = nullptr;
        data_.channel = 3;
    }
    if (first) {
        module_->setAnalysisData(&data_);
        // Only the adapter's own knowledge base is listed in the results, not the built-in
        // fallback.
        if (knowledgeBase && results_) {
            AnalysisInputs::CopyDiameters(knowledgeBase, *results_);
        }
        data_.prepared = true;
    } else {
        module_->setAnalysisDataAndClear(&data_);
    }
    return samples != nullptr;
}

} // namespace MIREL
