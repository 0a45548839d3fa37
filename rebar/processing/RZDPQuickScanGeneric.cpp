/*
 * Turns a line of samples into covers and condenses these into a profile for the thumbnail and
 * preview records. Connect resets the state, lets the kind take its references and adopts the
 * adapter's diameter; Run then calls ComputeCovers, which builds the gap list, loads the curve of
 * the diameter in use and converts sample by sample. AfterRun stores a thumbnail if the adapter
 * had none. The busy_ flag keeps Reset from clearing the buffers during a run, and each kind
 * operation called on this layer alone reports an error.
 */
#include "rebar/processing/RZDPQuickScanGeneric.h"

#include "common/Log.h"
#include "rebar/adapters/RZXAQuickScanGeneric.h"
#include "rebar/core/RZKernel.h"
#include "rebar/processing/ProcessingMath.h"
#include "rebar/records/PictureRecords.h"

#include <algorithm>

namespace MIREL {

namespace {

const char* const kKindError = "tried to call a virtual function in RZDPQuickScanGeneric!";
constexpr float kMaxCover = 100.0f;
// Samples after the start and after every unrecorded one that give no cover.
constexpr int kSettlingSamples = 3;

} // namespace

void RZDPQuickScanGeneric::ReportKindError() { ReportError(kKindError); }

RZXAQuickScanGeneric* RZDPQuickScanGeneric::GetQuickAdapter() const {
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    return kernel ? dynamic_cast<RZXAQuickScanGeneric*>(kernel->GetAdapter()) : nullptr;
}

void RZDPQuickScanGeneric::Reset() {
    // A run in progress still reads the kind's pointers and fills covers_, so a reset is ignored
    // until it ends.
    if (busy_) {
        return;
    }
    count_ = 0;
    covers_.fill(0);
    profile_.fill(0);
    gaps_.clear();
    // Marks the gap list as outdated; without this BuildGapList would keep the previous record's
    // list.
    gapsDirty_ = true;
    diameterChosen_ = false;
    chosenIndex_ = 2;
    indexInUse_ = 0;
    thumbnailPresent_ = false;
    previewPresent_ = false;
    ForgetKind();
}

void RZDPQuickScanGeneric::Connect() {
    if (!busy_) {
        Reset();
    }
    if (!IsKind()) {
        ReportKindError();
        return;
    }
    RZXAQuickScanGeneric* adapter = GetQuickAdapter();
    if (!ConnectKind() || !adapter) {
        return;
    }
    // The index can only be checked against the diameter count once the kind has its knowledge
    // base, so this follows ConnectKind.
    if (HasData()) {
        SetDiameterIndex(adapter->GetEffectiveDiameterIndex());
    }
    thumbnailPresent_ = adapter->HasThumbnail();
    previewPresent_ = adapter->HasPreview();
}

void RZDPQuickScanGeneric::Run() {
    busy_ = true;
    try {
        ComputeCovers();
    } catch (const std::exception& e) {
        // The worker has no caller to pass the failure to.
        Log::Write(Log::error, "RZDPQuickScanGeneric",
                   std::string("Computing the covers failed: ") + e.what());
        // busy_ has to drop before Reset, which would otherwise return at once and leave
        // half-computed covers behind.
        busy_ = false;
        Reset();
    } catch (...) {
        Log::Write(Log::error, "RZDPQuickScanGeneric", "Computing the covers failed");
        busy_ = false;
        Reset();
    }
    busy_ = false;
}

void RZDPQuickScanGeneric::Start() {
    AKernel* kernel = GetKernel();
    // Without a loaded document no thread starts, and the failure event tells the kernel that no
    // result will come.
    if (kernel && kernel->IsLoaded()) {
        StartThread();
    } else if (kernel) {
        kernel->PostEvent(EV_Failed);
    }
}

void RZDPQuickScanGeneric::AfterRun() {
    if (!thumbnailPresent_) {
        thumbnailPresent_ = StoreThumbnail();
    }
}

std::uint8_t RZDPQuickScanGeneric::DefaultIndex() {
    const int count = GetDiameterCount();
    // The third diameter, or the last one if there are fewer: 12 diameters give index 2, and 2
    // diameters give index 1.
    return static_cast<std::uint8_t>(count > 2 ? 2 : count - 1);
}

void RZDPQuickScanGeneric::SetDiameterIndex(std::uint8_t index) {
    if (!HasData()) {
        return;
    }
    diameterChosen_ = true;
    // kNoDiameter withdraws the choice, which lets ComputeCovers take the diameter recorded in the
    // data.
    if (index == RZXAGeneric::kNoDiameter) {
        diameterChosen_ = false;
        chosenIndex_ = RZXAGeneric::kNoDiameter;
    } else if (index >= GetDiameterCount()) {
        // An index outside the knowledge base still counts as a choice but is replaced: index 7 of
        // 5 diameters becomes 2.
        chosenIndex_ = DefaultIndex();
    } else {
        chosenIndex_ = index;
    }
}

std::uint8_t RZDPQuickScanGeneric::GetDiameterIndex(bool autoCode) {
    if (!HasData()) {
        return 255;
    }
    if (diameterChosen_) {
        return chosenIndex_;
    }
    // With no choice made, autoCode decides whether the caller sees the code for none or the index
    // of the default diameter.
    return autoCode ? RZXAGeneric::kNoDiameter : DefaultIndex();
}

std::uint16_t RZDPQuickScanGeneric::GetLength() {
    ReportKindError();
    return 0;
}

std::uint16_t RZDPQuickScanGeneric::GetNominalLength() {
    ReportKindError();
    return 0;
}

bool RZDPQuickScanGeneric::IsReversed() {
    ReportKindError();
    return false;
}

bool RZDPQuickScanGeneric::GetKindFlag() {
    ReportKindError();
    return false;
}

int RZDPQuickScanGeneric::Difference(const std::uint16_t* row, std::size_t i) {
    // Reads back to i - 3, so i must be at least 3. A constant level cancels out, and a steady
    // rise of s per sample gives 10 * s: the samples 10, 12, 14, 16 give 48 + 14 - 12 - 30 = 20.
    return 3 * row[i] + row[i - 1] - row[i - 2] - 3 * row[i - 3];
}

// A run of valid covers is never shorter than three: a value that ends one
// takes back the one or two valid values before it.
void RZDPQuickScanGeneric::Invalidate(std::size_t i) {
    if (i == 1) {
        covers_[0] = kNoCover;
    } else if (i == 2) {
        covers_[0] = kNoCover;
        covers_[1] = kNoCover;
    } else if (i > 2 && covers_[i - 1] != kNoCover) {
        // With i = 5, a valid 4 after an invalid 3 is cleared alone; valid 3 and 4 after an
        // invalid 2 are both cleared. If 2 is valid too, the run has three values and stays.
        if (covers_[i - 2] == kNoCover) {
            covers_[i - 1] = kNoCover;
        } else if (covers_[i - 3] == kNoCover) {
            covers_[i - 2] = kNoCover;
            covers_[i - 1] = kNoCover;
        }
    }
}

std::uint16_t RZDPQuickScanGeneric::CoverOf(float signal) const {
    const int depths = std::min(GetDepthCount(), kCurveSize);
    const float deepest = depths > 0 ? curve_[depths - 1] : 0.0f;
    // Written as a negation so that an undefined signal also ends here as no cover.
    if (!(signal > deepest)) {
        return kNoCover;
    }
    int j = 0;
    // The curve is expected to fall with depth. The loop finds the first point below the signal,
    // and the check above guarantees that the last point is one, so j stays below depths whenever
    // depths is not 0.
    while (j < depths && !(curve_[j] < signal)) {
        ++j;
    }
    // The signal exceeds even the first curve point, and there is no earlier point to interpolate
    // from.
    if (j == 0) {
        return 0;
    }
    const float e = GetKnowledgeDepth(j - 1);
    const float f = GetKnowledgeDepth(j);
    // Linear between two neighbouring depths, less the offset. Depths 10 and 20 with curve values
    // 8 and 4 and a signal of 5 give 10 + 10 * (-3) / (-4) = 17.5; an offset of 2 leaves 15.5. The
    // divisor cannot be zero, since one point lies below the signal and the other does not.
    const float cover =
        e + (f - e) * (signal - curve_[j - 1]) / (curve_[j] - curve_[j - 1]) - GetDepthOffset();
    return cover > kMaxCover ? kNoCover : Processing::ToU16(cover);
}

void RZDPQuickScanGeneric::ComputeCovers() {
    covers_.fill(0);
    curve_.fill(0.0f);
    if (!IsKind()) {
        ReportKindError();
        return;
    }
    if (!HasData()) {
        return;
    }
    // The cover buffer's size bounds the samples, whatever the record says.
    count_ = static_cast<std::uint16_t>(std::min(GetRawCount(), kMaxCount));
    BuildGapList();
    PrepareSignal();
    const int diameters = GetDiameterCount();
    const std::uint8_t recorded = GetRecordedDiameter();
    // The recorded diameter counts from 1, so 3 means index 2, and 0 or a number above the count
    // is ignored. It applies only when no diameter was chosen, and taking it over makes it the
    // choice for later runs.
    if (!diameterChosen_ && recorded >= 1 && recorded <= diameters) {
        indexInUse_ = static_cast<std::uint8_t>(recorded - 1);
        chosenIndex_ = indexInUse_;
        diameterChosen_ = true;
    } else if (diameterChosen_) {
        indexInUse_ = chosenIndex_;
    }
    if (indexInUse_ >= 12) {
        indexInUse_ = static_cast<std::uint8_t>(diameters >= 3 ? 2 : diameters - 1);
    }
    // Capped at the size of curve_, whatever depth count the kind reports.
    const int depths = std::min(GetDepthCount(), kCurveSize);
    for (int j = 0; j < depths; ++j) {
        curve_[j] = GetCurveValue(indexInUse_, j);
    }
    // Starting at 3 makes samples 0 to 2 invalid, which keeps Difference from reading before the
    // row. After an unrecorded sample at i, the next signal is taken at i + 4 and reaches back
    // only to i + 1, so the zero never enters a difference.
    int skip = kSettlingSamples;
    for (std::size_t i = 0; i < count_; ++i) {
        float signal = 0.0f;
        if (GetPresenceSample(i) == 0) {
            skip = kSettlingSamples;
            covers_[i] = kNoCover;
        } else if (skip > 0) {
            --skip;
            covers_[i] = kNoCover;
        } else if (GetSignal(i, signal)) {
            covers_[i] = CoverOf(signal);
        } else {
            covers_[i] = kNoCover;
        }
        if (covers_[i] == kNoCover) {
            Invalidate(i);
        }
    }
    // Invalidate acts only when an invalid value follows, so a run of one or two at the end of the
    // line has to be cleared here.
    if (count_ >= 3 && covers_[count_ - 3] == kNoCover) {
        covers_[count_ - 2] = kNoCover;
        covers_[count_ - 1] = kNoCover;
    }
    if (count_ >= 2 && covers_[count_ - 2] == kNoCover) {
        covers_[count_ - 1] = kNoCover;
    }
}

void RZDPQuickScanGeneric::BuildGapList() {
    if (!IsKind()) {
        ReportKindError();
        return;
    }
    // The list is built once per connection; further runs reuse it until Reset marks it outdated.
    if (!HasData() || !gapsDirty_) {
        return;
    }
    const bool mirrored = MirrorGaps();
    const std::size_t count = std::min(GetRawCount(), kMaxCount);
    gaps_.clear();
    // State 0 waits for the first recorded sample, 1 is inside a recorded stretch, 2 inside a gap.
    // Zeros at the start or end of the line therefore make no entry.
    int state = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool recorded = GetGapSample(i) != 0;
        if (state == 0 && recorded) {
            state = 1;
        } else if (state == 1 && !recorded) {
            state = 2;
        } else if (state == 2 && recorded) {
            // A gap is entered where recording resumes. The samples 0, 5, 5, 0, 0, 7 give position
            // 5, or 6 - 5 = 1 when mirrored.
            gaps_.push_back(static_cast<std::uint16_t>(mirrored ? count - i : i));
            state = 1;
        }
    }
    gapsDirty_ = false;
}

void RZDPQuickScanGeneric::BuildProfile() {
    profile_.fill(0);
    // A line shorter than 197 samples maps one sample to one column instead of being stretched.
    const double columns = std::max<double>(count_, kProfileSize - 1);
    for (std::size_t i = 0; i < count_; ++i) {
        // Also skips kNoCover. What remains is at most 99, so the doubled value, at most 198, fits
        // into a byte.
        if (covers_[i] >= kMaxCover) {
            continue;
        }
        const auto column = static_cast<std::size_t>(static_cast<double>(i) * (kProfileSize - 1) / columns);
        const auto value = static_cast<std::uint8_t>(2 * covers_[i]);
        std::uint8_t& cell = profile_[column];
        // Zero marks an empty column, so the first value replaces it and later ones only if they
        // are smaller and not zero: 60, 44, 52 leave 44.
        if (cell == 0 || (value != 0 && value < cell)) {
            cell = value;
        }
    }
}

bool RZDPQuickScanGeneric::StoreThumbnail() {
    RZXAQuickScanGeneric* adapter = GetQuickAdapter();
    // The record has to be created before the slot lookup below can find it.
    if (!adapter || !adapter->CreateThumbnail()) {
        return false;
    }
    auto* record = dynamic_cast<VKF::ERDThumbnail_QS*>(
        RZXAGeneric::FindSlotRecord(adapter->GetRootDirectory(), RZXAGeneric::kThumbnailSlot));
    if (!record) {
        return false;
    }
    BuildProfile();
    std::uint8_t* data = record->GetBlock();
    for (std::size_t i = 0; i < VKF::ERDThumbnail_QS::kSize; ++i) {
        // Each thumbnail byte takes the largest of six profile columns, so empty columns count
        // only if all six are empty.
        data[i] = *std::max_element(profile_.begin() + 6 * i, profile_.begin() + 6 * i + 6);
    }
    adapter->NotifyChanged();
    return true;
}

bool RZDPQuickScanGeneric::StorePreview() {
    RZXAQuickScanGeneric* adapter = GetQuickAdapter();
    if (!adapter || !adapter->CreatePreview()) {
        return false;
    }
    auto* record = dynamic_cast<VKF::ERDPreview_QS*>(
        RZXAGeneric::FindSlotRecord(adapter->GetRootDirectory(), RZXAGeneric::kPreviewSlot));
    if (!record) {
        return false;
    }
    BuildProfile();
    // Copies all 198 profile bytes, so the record's block must hold at least that many.
    std::copy(profile_.begin(), profile_.end(), record->GetBlock());
    adapter->NotifyChanged();
    return true;
}

} // namespace MIREL
