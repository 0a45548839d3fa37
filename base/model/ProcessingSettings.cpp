/*
 * Checks processing values, keeps those the chains do not hold themselves and hands accepted ones
 * to every chain. Setters that return a bool give false for a refused or unchanged value, so the
 * caller can skip the follow-up work that FollowUpsOf lists for that setting. Where a current
 * value is read back from the chains, the first one speaks for all, so they have to be changed
 * together. Sample time, the two distances and permittivity combine into the spacing, which
 * reaches the chains through ApplySpacing or a permittivity change.
 */
#include "base/model/ProcessingSettings.h"

#include "base/model/ModelBase.h"
#include "base/vis/ChainInput.h"
#include "base/vis/PreProcessScan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Hands a value to both chains unless the X chain holds it already; true
// when it changed.
template <typename Value>
bool ApplyChanged(const ProcessingSettings::Chains& chains, Value current, Value value,
                  void (PreProcessScan::*apply)(Value)) {
    if (value == current)
        return false;
    for (PreProcessScan* chain : chains)
        (chain->*apply)(value);
    return true;
}
} // namespace

// Pairs each setting with the refresh steps it calls for, as combined flags, and the change type
// to announce. A change type of -1 stands where the setting has none of its own, and a setting
// without a case gives no steps at all.
ProcessingSettings::FollowUps ProcessingSettings::FollowUpsOf(Setting setting) {
    switch (setting) {
    case Setting::Permittivity:
        // The depth of every sample moves: the volumes, the slice, the slab
        // and the layout all follow.
        return {StageShift | DepthOffset | Origins | DepthRange | DepthSlice | SumUpSlab | Sections |
                    TopView | Rulers | Layout | CursorGraphics | SceneData | SectionPositions | Render,
                ModelBase::Permittivity};
    case Setting::TimeZero:
        return {StageShift | DepthRange | Sections | DepthSlice | Layout | CursorGraphics | LateAnnouncement |
                    SceneData | Render,
                ModelBase::TimeZero};
    case Setting::DepthOffset:
        return {Origins | DepthRange | TopView | Rulers | Layout | CursorGraphics | SceneData | Render, -1};
    case Setting::SampleTime:
        return {DepthRange | Sections | Render, -1};
    case Setting::MigrationAlgorithm:
        return {SectionData | Render, ModelBase::MigrationAlgorithm};
    case Setting::BgRemovalMode:
        return {Render, ModelBase::BgRemovalMode};
    case Setting::AutoGainMode:
        return {0, ModelBase::AutoGainMode};
    case Setting::BistaticCorrection:
    case Setting::AntennaOffset:
    case Setting::GazdagFlag:
        return {Render, -1};
    case Setting::ObjectSmoothing:
        return {Render, ModelBase::ObjectSmoothing};
    case Setting::SumUpType:
        return {Render, ModelBase::SumUpType};
    case Setting::SumUpThickness:
        return {Sections | TopView | CursorGraphics | Render, ModelBase::SumUpThickness};
    }
    return {0, -1};
}

// Replaces unusable values instead of refusing them: 0.005 or NaN becomes the default, and
// anything outside the chains' range moves to the nearer limit. The comparison with the current
// value comes last, so a replaced value that equals the current one still returns false.
bool ProcessingSettings::SetPermittivity(const Chains& chains, float value) {
    char line[160];
    // NaN and infinities pass a plain "below" test; they are as unusable.
    if (!(std::isfinite(value) && value >= 0.01f)) {
        std::snprintf(line, sizeof line,
                      "ERROR: Invalid permittivity '%.1f' is replaced with default permittivity", value);
        log_(line);
        value = DefaultPermittivity;
    }
    // A value outside the chains' range would be stored and refused at the next open.
    const float kept = std::clamp(value, ChainInput::MinPermittivity, ChainInput::MaxPermittivity);
    if (kept != value) {
        std::snprintf(line, sizeof line,
                      "ERROR: Permittivity '%.1f' lies outside %g..%g and is replaced with '%.1f'", value,
                      ChainInput::MinPermittivity, ChainInput::MaxPermittivity, kept);
        log_(line);
        value = kept;
    }
    if (std::fabs(value - permittivity_) <= PermittivityTolerance)
        return false;
    permittivity_ = value;
    std::snprintf(line, sizeof line, "Set permittivity to '%.1f'", value);
    log_(line);
    // Read only after permittivity_ is stored, since the depth spacing depends on it. Each chain
    // needs both values, or its samples would keep the depth scale of the old permittivity.
    const std::array<double, 3> spacing = Spacing();
    for (PreProcessScan* chain : chains) {
        chain->SetPermittivity(value);
        chain->SetSpacing(spacing.data());
    }
    return true;
}

// A calibration belongs to the permittivity it was made with, so changing the permittivity
// invalidates it and returning to the old value makes it valid again.
bool ProcessingSettings::IsCalibrationValid() const {
    return std::abs(permittivity_ - calibratedPermittivity_) < PermittivityTolerance;
}

// Returns the value, or the fallback when it is NaN, infinite or below 0.01; a sample time of -3
// ps thus becomes 50 ps. The final log line reports the value that is really used.
float ProcessingSettings::CheckedValue(float value, float fallback, const char* what,
                                       const char* unit) const {
    char line[160];
    if (!(std::isfinite(value) && value >= 0.01f)) {
        std::snprintf(line, sizeof line, "ERROR: Invalid %s '%.0f %s' is replaced with default %s", what,
                      value, unit, what);
        log_(line);
        value = fallback;
    }
    std::snprintf(line, sizeof line, "Set %s to '%.0f %s'", what, value, unit);
    log_(line);
    return value;
}

// This and the two distance setters only store the value. The chains keep their old spacing until
// ApplySpacing is called, so several values can be set first and handed over together.
void ProcessingSettings::SetSampleTime(float picoseconds) {
    sampleTime_ = CheckedValue(picoseconds, 50.0f, "sample time", "ps");
}

void ProcessingSettings::SetSampleDistance(float mm) {
    sampleDistance_ = CheckedValue(mm, 5.0f, "sample distance", "mm");
}

void ProcessingSettings::SetTrackDistance(float mm) {
    trackDistance_ = CheckedValue(mm, 30.0f, "track distance", "mm");
}

std::array<double, 3> ProcessingSettings::Spacing() const {
    // Half the two-way travel time at the speed of light, in mm per sample.
    const float root = std::sqrt(permittivity_);
    // Picoseconds become seconds, metres become millimetres, and the path is halved because the
    // pulse travels down and back. For 50 ps and permittivity 9 this gives about 7.49 / 3 = 2.5 mm
    // per sample. The order is depth, sample distance, track distance.
    return {sampleTime_ * 500.0 * 1e-12 * 299792458.0 / root, sampleDistance_, trackDistance_};
}

void ProcessingSettings::ApplySpacing(const Chains& chains) const {
    const std::array<double, 3> spacing = Spacing();
    for (PreProcessScan* chain : chains)
        chain->SetSpacing(spacing.data());
}

// Keeps the two parts of a linear relation and not the resulting offset, so the offset follows
// later permittivity changes by itself.
void ProcessingSettings::SetDepthOffset(double offset, double slope) {
    depthOffset_ = offset;
    depthOffsetSlope_ = slope;
    char line[200];
    std::snprintf(line, sizeof line,
                  "Set depth offset to '%.2lf mm' (Offset/Slope/Permittivity = %.2lf mm/%.2lf mm/%.2lf)",
                  GetDepthOffset(), offset, slope, static_cast<double>(permittivity_));
    log_(line);
}

// With an offset of 10 mm, a slope of 2 mm and permittivity 9 the result is 9 * 2 + 10 = 28 mm.
double ProcessingSettings::GetDepthOffset() const { return permittivity_ * depthOffsetSlope_ + depthOffset_; }

// All chains are checked before the first one is changed, so a refusal by one never leaves them
// with different time zeros. Chains without input do not limit the value. For a scan of 200
// samples, 199 is accepted and 200 is logged and ignored.
bool ProcessingSettings::SetTimeZero(const Chains& chains, int sample) {
    // A sample index outside one byte would wrap to another sample.
    if (sample < 0 || sample > 255 || sample == GetTimeZero(chains))
        return false;
    // The migrations refuse a time zero at or past the last sample, and the
    // stages after them cannot run on the empty volume that leaves.
    for (PreProcessScan* chain : chains) {
        if (chain->HasInput() && sample >= chain->GetInputSampleCount()) {
            log_("Time zero " + std::to_string(sample) + " is not below the scan's " +
                 std::to_string(chain->GetInputSampleCount()) + " samples and is ignored");
            return false;
        }
    }
    for (PreProcessScan* chain : chains)
        chain->SetTimeZero(static_cast<std::uint8_t>(sample));
    return true;
}

int ProcessingSettings::GetTimeZero(const Chains& chains) { return chains[0]->GetTimeZero(); }

// Index 0 selects the F-K migration and 1 the Kirchhoff migration. The comparison uses the index
// kept here, so the chains' migration must not be switched past this method.
bool ProcessingSettings::SetMigrationAlgorithm(const Chains& chains, std::int32_t index) {
    if (index == migrationIndex_ || (index != 0 && index != 1))
        return false;
    for (PreProcessScan* chain : chains) {
        if (index == 0)
            chain->UseFkMigration();
        else
            chain->UseKirchhoffMigration();
    }
    migrationIndex_ = index;
    return true;
}

bool ProcessingSettings::SetBgRemovalMode(const Chains& chains, int mode) {
    // The unsigned cast turns negative modes into huge numbers, so one comparison refuses both
    // ends. Mode 3 is refused because it only reports an algorithm that has no mode of its own.
    if (mode == GetBgRemovalMode(chains) || mode == 3 || static_cast<unsigned>(mode) > 4)
        return false;
    for (PreProcessScan* chain : chains) {
        switch (mode) {
        case 0:
            chain->SetBgRemovalClassify();
            break;
        case 1:
            chain->SetBgRemovalMedian();
            break;
        case 2:
            chain->SetBgRemovalHighpass();
            break;
        default:
            chain->SetBgRemovalSurface();
            break;
        }
    }
    return true;
}

// The chain numbers its algorithms differently from the modes: its 2 reads as mode 0 and its 5 as
// mode 4. Any number not listed reads as mode 3, which cannot be set. A change here must stay in
// step with the setter.
int ProcessingSettings::GetBgRemovalMode(const Chains& chains) {
    switch (chains[0]->GetBgRemovalAlgorithm()) {
    case 1:
        return 1;
    case 2:
        return 0;
    case 3:
        return 2;
    case 5:
        return 4;
    default:
        return 3;
    }
}

bool ProcessingSettings::SetAutoGainMode(const Chains& chains, int mode) {
    if (mode == autoGainMode_ || (mode != 0 && mode != 1))
        return false;
    // The mode is remembered here and handed to the chains as a flag, where 1 means deep.
    autoGainMode_ = mode;
    for (PreProcessScan* chain : chains)
        chain->SetAutoGainDeep(mode == 1);
    return true;
}

bool ProcessingSettings::SetBistaticCorrection(const Chains& chains, bool on) {
    return ApplyChanged(chains, chains[0]->IsBistaticCorrectionEnabled(), on,
                        &PreProcessScan::SetBistaticCorrectionEnabled);
}

bool ProcessingSettings::SetAntennaOffset(const Chains& chains, std::int32_t millimetres) {
    // Naming int explicitly lets the getter's result, the argument and the setter's parameter meet
    // in one type without having to deduce alike.
    return ApplyChanged<int>(chains, chains[0]->GetAntennaOffset(), millimetres,
                             &PreProcessScan::SetAntennaOffset);
}

// Passes the flag on unconditionally and reports no change, unlike the setters built on
// ApplyChanged.
void ProcessingSettings::SetGazdagFlag(const Chains& chains, bool on) {
    for (PreProcessScan* chain : chains)
        chain->SetGazdagUseFFT(on);
}

bool ProcessingSettings::SetObjectSmoothing(const Chains& chains, bool on) {
    return ApplyChanged(chains, chains[0]->GetObjectSmoothing(), on, &PreProcessScan::SetObjectSmoothing);
}

// Type 0 takes the maximum over the slab and 1 the mean; the getter derives the same numbers from
// the chain's flag.
bool ProcessingSettings::SetSumUpType(const Chains& chains, int type) {
    if (type == GetSumUpType(chains) || type < 0 || type > 1)
        return false;
    for (PreProcessScan* chain : chains) {
        if (type == 0)
            chain->SetSumUpMax();
        else
            chain->SetSumUpMean();
    }
    return true;
}

int ProcessingSettings::GetSumUpType(const Chains& chains) { return chains[0]->GetSumUpUseMax() ? 0 : 1; }

void ProcessingSettings::SetSumUpThickness(const Chains& chains, double mm) {
    // Keeps the requested thickness in millimetres, not the rounded and limited one the chains
    // work with.
    sumUpThickness_ = mm;
    double spacing[3];
    chains[0]->GetSpacing(spacing);
    // Computed in double and kept within the chain's one-byte count of at
    // least one sample: a huge or non-finite thickness must not overflow the
    // integer conversion.
    const double samples = std::floor(mm / spacing[0] + 0.5);
    // At 2.5 mm spacing, 20 mm gives floor(8.5) = 8 samples and 1000 mm gives 400, limited to 255.
    // A thickness below half a sample still gives 1, and so does a non-finite one.
    const double limited = std::isfinite(samples) ? std::clamp(samples, 1.0, 255.0) : 1.0;
    for (PreProcessScan* chain : chains)
        chain->SetSumUpThickness(static_cast<std::uint8_t>(limited));
}
