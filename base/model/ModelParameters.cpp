#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/vis/ChainInput.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

// The processing parameters: each setter compares with the current value,
// applies the new one to the X and then the Y chain, repairs the geometry
// that depends on it and announces its change; the announcement stores it.

namespace {
constexpr float DefaultPermittivity = 6.3f;
// The smallest permittivity change that counts, as a float.
constexpr float PermittivityTolerance = 0.0010000000475f;

// X first, then Y.
std::array<PreProcessScan*, 2> BothChains(const ModelBase& model) {
    return {model.GetScanObjectsX()->chain.get(), model.GetScanObjectsY()->chain.get()};
}
} // namespace

bool ModelBase::SetPermittivity(float value) {
    char line[160];
    // NaN and infinities pass a plain "below" test; they are as unusable.
    if (!(std::isfinite(value) && value >= 0.01f)) {
        std::snprintf(line, sizeof line,
                      "ERROR: Invalid permittivity '%.1f' is replaced with default permittivity", value);
        Log(line);
        value = DefaultPermittivity;
    }
    // A value outside the chains' range would be stored and refused at the next open.
    const float kept = std::clamp(value, ChainInput::MinPermittivity, ChainInput::MaxPermittivity);
    if (kept != value) {
        std::snprintf(line, sizeof line,
                      "ERROR: Permittivity '%.1f' lies outside %g..%g and is replaced with '%.1f'", value,
                      ChainInput::MinPermittivity, ChainInput::MaxPermittivity, kept);
        Log(line);
        value = kept;
    }
    if (std::fabs(value - permittivity_) <= PermittivityTolerance)
        return false;
    // The sections, the depth slice and the layout all follow; one render
    // shows them together.
    auto renders = GuardRenderBatch();
    permittivity_ = value;
    std::snprintf(line, sizeof line, "Set permittivity to '%.1f'", value);
    Log(line);

    Vec3 spacing;
    ComputeSpacing(spacing);
    for (PreProcessScan* chain : BothChains(*this)) {
        chain->SetPermittivity(value);
        chain->SetSpacing(spacing.data());
    }
    for (ScanObjects* objects : {scanObjectsX_.get(), scanObjectsY_.get()})
        objects->chain->SetStageOutputShift(-objects->GetStageDepthShift());
    // Moves the volumes to the new depth offset, then limits their depth and
    // shows the sections again.
    SetDepthOffset(depthOffset_, depthOffsetSlope_);
    NotifyChange(Permittivity);
    RequestRender();
    MoveCrossSectionZ(cursorZ_);
    SetSumUpThickness(GetSumUpThickness());
    Update2DLayout();
    UpdateCursorGraphics();
    NotifyChange(SceneData);
    if (scanObjectsX_->HasData())
        NotifyChange(SectionPositions);
    return true;
}

void ModelBase::SetTimeZero(int sample) {
    // A sample index outside one byte would wrap to another sample.
    if (sample < 0 || sample > 255 || sample == GetTimeZero())
        return;
    // The migrations refuse a time zero at or past the last sample, and the
    // stages after them cannot run on the empty volume that leaves.
    for (PreProcessScan* chain : BothChains(*this)) {
        if (chain->HasInput() && sample >= chain->GetInputSampleCount()) {
            Log("Time zero " + std::to_string(sample) + " is not below the scan's " +
                std::to_string(chain->GetInputSampleCount()) + " samples and is ignored");
            return;
        }
    }
    for (PreProcessScan* chain : BothChains(*this))
        chain->SetTimeZero(static_cast<std::uint8_t>(sample));
    for (ScanObjects* objects : {scanObjectsX_.get(), scanObjectsY_.get()})
        objects->chain->SetStageOutputShift(-objects->GetStageDepthShift());
    UpdateDepthRange();
    scanObjectsX_->ReapplyCrossSectionPos();
    scanObjectsY_->ReapplyCrossSectionPos();
    MoveCrossSectionZ(cursorZ_);
    Update2DLayout();
    UpdateCursorGraphics();
    NotifyChange(TimeZero);
    NotifyChange(SceneData);
    RequestRender();
}

int ModelBase::GetTimeZero() const { return scanObjectsX_->chain->GetTimeZero(); }

void ModelBase::SetDepthOffset(double offset, double slope) {
    depthOffset_ = offset;
    depthOffsetSlope_ = slope;
    char line[200];
    std::snprintf(line, sizeof line,
                  "Set depth offset to '%.2lf mm' (Offset/Slope/Permittivity = %.2lf mm/%.2lf mm/%.2lf)",
                  GetDepthOffset(), offset, slope, static_cast<double>(permittivity_));
    Log(line);
    Vec3 cornerX, cornerY, spacing;
    GetOrigins(cornerX, cornerY);
    scanObjectsX_->chain->GetSpacing(spacing.data());
    cornerX[0] = cornerY[0] = -GetTotalDepthOffset() - spacing[0] / 2;
    SetOrigins(cornerX, cornerY);
    UpdateDepthRange();
    RequestRender();
    NotifyChange(SceneData);
}

void ModelBase::SetMigrationAlgorithm(std::int32_t index) {
    if (index == migrationIndex_)
        return;
    if (index == 0) {
        for (PreProcessScan* chain : BothChains(*this))
            chain->UseFkMigration();
    } else if (index == 1) {
        for (PreProcessScan* chain : BothChains(*this))
            chain->UseKirchhoffMigration();
    } else {
        return;
    }
    migrationIndex_ = index;
    SetCrossSectionData(scanObjectsX_->GetCrossSectionData(), true);
    NotifyChange(MigrationAlgorithm);
    RequestRender();
}

void ModelBase::SetBgRemovalMode(int mode) {
    if (mode == GetBgRemovalMode() || mode == 3 || static_cast<unsigned>(mode) > 4)
        return;
    for (PreProcessScan* chain : BothChains(*this)) {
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
    NotifyChange(BgRemovalMode);
    RequestRender();
}

int ModelBase::GetBgRemovalMode() const {
    switch (scanObjectsX_->chain->GetBgRemovalAlgorithm()) {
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

bool ModelBase::SetAutoGainMode(int mode) {
    if (mode == autoGainMode_ || (mode != 0 && mode != 1))
        return false;
    autoGainMode_ = mode;
    for (PreProcessScan* chain : BothChains(*this))
        chain->SetAutoGainDeep(mode == 1);
    NotifyChange(AutoGainMode);
    return true;
}

int ModelBase::GetAutoGainMode() const { return scanObjectsX_->chain->GetAutoGainDeep() ? 1 : 0; }

void ModelBase::UseBistaticCorrection(bool on) {
    if (on == GetUseBistaticCorrection())
        return;
    for (PreProcessScan* chain : BothChains(*this))
        chain->SetBistaticCorrectionEnabled(on);
    RequestRender();
}

bool ModelBase::GetUseBistaticCorrection() const {
    return scanObjectsX_->chain->IsBistaticCorrectionEnabled();
}

void ModelBase::SetAntennaOffset(std::int32_t millimetres) {
    if (millimetres == GetAntennaOffset())
        return;
    for (PreProcessScan* chain : BothChains(*this))
        chain->SetAntennaOffset(millimetres);
    RequestRender();
}

std::int32_t ModelBase::GetAntennaOffset() const { return scanObjectsX_->chain->GetAntennaOffset(); }

void ModelBase::SetObjectSmoothing(bool on) {
    if (on == GetObjectSmoothing())
        return;
    for (PreProcessScan* chain : BothChains(*this))
        chain->SetObjectSmoothing(on);
    NotifyChange(ObjectSmoothing);
    RequestRender();
}

bool ModelBase::GetObjectSmoothing() const { return scanObjectsX_->chain->GetObjectSmoothing(); }

bool ModelBase::SetCrossSectionData(int type, bool) {
    bool accepted = false;
    for (ScanObjects* objects : {scanObjectsX_.get(), scanObjectsY_.get()})
        accepted = objects->SetCrossSectionData(type, true) || accepted;
    SetCrossSectionContrast(GetCrossSectionContrast());
    Update2DLayout();
    UpdateCursorGraphics();
    NotifyChange(CrossSectionData);
    NotifyChange(SceneData);
    RequestRender();
    return accepted;
}

int ModelBase::GetCrossSectionData() const { return scanObjectsX_->GetCrossSectionData(); }

void ModelBase::SetSumUpType(int type) {
    if (type == GetSumUpType() || type < 0 || type > 1)
        return;
    for (PreProcessScan* chain : BothChains(*this)) {
        if (type == 0)
            chain->SetSumUpMax();
        else
            chain->SetSumUpMean();
    }
    NotifyChange(SumUpType);
    RequestRender();
}

int ModelBase::GetSumUpType() const { return scanObjectsX_->chain->GetSumUpUseMax() ? 0 : 1; }

void ModelBase::SetSumUpThickness(double mm) {
    if (!HasScanData())
        return;
    sumUpThickness_ = mm;
    Vec3 spacing;
    scanObjectsX_->GetSpacing(spacing);
    // Computed in double and kept within the chain's one-byte count of at
    // least one sample: a huge or non-finite thickness must not overflow the
    // integer conversion.
    const double samples = std::floor(mm / spacing[0] + 0.5);
    const double limited = std::isfinite(samples) ? std::clamp(samples, 1.0, 255.0) : 1.0;
    for (PreProcessScan* chain : BothChains(*this))
        chain->SetSumUpThickness(static_cast<std::uint8_t>(limited));
    scanObjectsX_->ReapplyCrossSectionPos();
    scanObjectsY_->ReapplyCrossSectionPos();
    UpdateTopView();
    UpdateCursorGraphics();
    NotifyChange(SumUpThickness);
    RequestRender();
}

double ModelBase::GetSumUpThickness() const { return sumUpThickness_; }

void ModelBase::SetSumUpThicknessSamples(int samples) {
    samples = std::max(samples, 1);
    if (samples == GetSumUpThicknessSamples() || !HasScanData())
        return;
    Vec3 spacing;
    scanObjectsX_->GetSpacing(spacing);
    SetSumUpThickness(samples * spacing[0]);
}

int ModelBase::GetSumUpThicknessSamples() const { return scanObjectsX_->chain->GetSumUpThickness(); }

double ModelBase::GetSpacingX() const {
    Vec3 spacing;
    scanObjectsX_->GetSpacing(spacing);
    return spacing[0];
}

double ModelBase::GetSpacingY() const {
    Vec3 spacing;
    scanObjectsY_->GetSpacing(spacing);
    return spacing[0];
}

void ModelBase::UpdateAll() {
    if (!scanObjectsX_->HasData())
        return;
    for (PreProcessScan* chain : BothChains(*this))
        chain->Modified();
    RequestRender();
}
