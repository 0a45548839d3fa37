/*
 * Analyses a block scan one sub-scan at a time with the image-scan analysis of the base class. The
 * base class's queries and track preparation are let through only while the adapter has an
 * existing sub-scan selected. The member selected_ follows that selection, and last_ remembers the
 * one Run took the result record for. Run handles the selected sub-scan or, when there is none and
 * the model asks for a full analysis, goes through them all.
 */
#include "rebar/analysisdocs/RZDABlockScan.h"

#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/kernel/IActiveImageScanModel.h"

#include <algorithm>

namespace MIREL {

namespace {
// Each sub-scan takes 11 of the hundred percent of a full block analysis.
constexpr long long kPercentPerSubScan = 11;
constexpr long long kSteps = 2 * RZDAImageScanGeneric::kTracks;

// The block adapter operations the document needs, whichever kind it is.
struct BlockAccess {
    // A null adapter, or one of another kind, leaves both pointers null.
    explicit BlockAccess(RZXAGeneric* adapter)
        : mr50(dynamic_cast<RZXABlockScanOf<RZXAImageScan>*>(adapter)),
          classic(dynamic_cast<RZXABlockScanOf<RZXAImageScanClassic>*>(adapter)) {}
    bool Valid() const { return mr50 || classic; }
    bool IsSubScanMode() const { return mr50 ? mr50->IsSubScanMode() : classic && classic->IsSubScanMode(); }
    // Like the accessors below, this dereferences classic when mr50 is null, so Valid() must have
    // been true.
    std::uint8_t Selected() const {
        return mr50 ? mr50->GetSelectedSubScan() : classic->GetSelectedSubScan();
    }
    bool Has(std::uint8_t n) const { return mr50 ? mr50->HasSubScan(n) : classic->HasSubScan(n); }
    void Select(std::uint8_t n) { mr50 ? mr50->SelectSubScan(n) : classic->SelectSubScan(n); }
    void SetMode(bool on) { mr50 ? mr50->SetSubScanMode(on) : classic->SetSubScanMode(on); }

    RZXABlockScanOf<RZXAImageScan>* mr50;
    RZXABlockScanOf<RZXAImageScanClassic>* classic;
};
} // namespace

template <typename ImageKind> void RZDABlockScanOf<ImageKind>::Reset() {
    ImageKind::Reset();
    selected_ = kNone;
    last_ = kNone;
}

template <typename ImageKind> bool RZDABlockScanOf<ImageKind>::IsSubScanSelected() {
    // More than a query: it refreshes selected_ from the adapter, and leaves the old value if
    // there is no block adapter or sub-scan mode is off.
    BlockAccess block(this->adapter_);
    if (!block.Valid() || !block.IsSubScanMode()) {
        return false;
    }
    selected_ = block.Selected();
    return block.Has(selected_);
}

template <typename ImageKind> bool RZDABlockScanOf<ImageKind>::HasResults() {
    return IsSubScanSelected() && ImageKind::HasResults();
}

template <typename ImageKind> bool RZDABlockScanOf<ImageKind>::HasResultEntries() {
    return IsSubScanSelected() && ImageKind::HasResultEntries();
}

template <typename ImageKind>
bool RZDABlockScanOf<ImageKind>::PrepareTrack(std::uint8_t line, std::uint8_t channel,
                                              std::uint8_t diameter) {
    return IsSubScanSelected() && ImageKind::PrepareTrack(line, channel, diameter);
}

// Passes on the overall percentage and the sub-scan's own share. Halfway through sub-scan 3,
// scaled is 5 (5.5 cut off) and the total 5 + 33 = 38. Without a selection the sub-scan counts as
// 0.
template <typename ImageKind> void RZDABlockScanOf<ImageKind>::StoreFullProgress(int step) {
    const long long scaled = static_cast<long long>(step) * kPercentPerSubScan / kSteps;
    const long long sub = selected_ < kSubScans ? selected_ : 0;
    this->StoreAndNotify(scaled + sub * kPercentPerSubScan,
                         static_cast<int>(std::clamp<long long>(scaled, 0, 100)));
}

template <typename ImageKind> void RZDABlockScanOf<ImageKind>::Run() {
    if (!this->adapter_ || !this->model_) {
        this->Connect();
    }
    if (IsSubScanSelected()) {
        // A repeated run on the same sub-scan keeps its record and skips RestoreDefaults.
        if (!this->results_ || selected_ != last_) {
            this->results_ = this->TakeResultRecord();
            last_ = selected_;
            this->RestoreDefaults();
        }
        this->RunImageScan();
        return;
    }
    if (this->model_ && this->model_->IsFullAnalysis()) {
        RunAllSubScans();
    }
}

template <typename ImageKind> void RZDABlockScanOf<ImageKind>::RunAllSubScans() {
    BlockAccess block(this->adapter_);
    if (!block.Valid()) {
        return;
    }
    // Has to be on before the loop: outside this mode IsSubScanSelected() is false and
    // PrepareTrack would refuse every track.
    block.SetMode(true);
    selected_ = kNone;
    last_ = kNone;
    for (std::uint8_t n = 0; n < kSubScans; ++n) {
        block.Select(n);
        selected_ = n;
        // After a stop request the loop still runs to its end without analysing, so the clean-up
        // below is always reached.
        if (block.Has(n) && !this->IsStopRequested()) {
            this->results_ = this->TakeResultRecord();
            this->RestoreDefaults();
            this->model_->SetFullAnalysis(true);
            this->RunImageScan();
        }
    }
    block.SetMode(false);
    // With no record held, the next run on a selected sub-scan takes a new one.
    this->results_ = nullptr;
    this->RestoreDefaults();
    selected_ = kNone;
    last_ = kNone;
}

// The member templates are defined in this source file, so both kinds must be instantiated here
// for other sources to link.
template class RZDABlockScanOf<RZDAImageScan>;
template class RZDABlockScanOf<RZDAImageScanClassic>;

} // namespace MIREL
