#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"

#include <algorithm>

// The processing parameters: the settings check, keep and apply a value to
// both chains; what the change leaves to redo in the scene is redone here,
// and the announcement stores it.

ProcessingSettings::Chains ModelBase::BothChains() const {
    return {scanObjectsX_->chain.get(), scanObjectsY_->chain.get()};
}

void ModelBase::RedoAfter(ProcessingSettings::Setting setting) {
    using Settings = ProcessingSettings;
    const Settings::FollowUps redo = Settings::FollowUpsOf(setting);
    const auto due = [&redo](Settings::Step step) { return (redo.steps & step) != 0; };
    // Whatever follows shows in one render, with the top view built once.
    // Each step is done here and once: no step calls another setter, whose
    // own follow-ups would redo some of them.
    auto renders = GuardRenderBatch();
    if (due(Settings::StageShift)) {
        for (ScanObjects* objects : {scanObjectsX_.get(), scanObjectsY_.get()})
            objects->chain->SetStageOutputShift(-objects->GetStageDepthShift());
    }
    if (due(Settings::DepthOffset))
        processing_.SetDepthOffset(processing_.GetDepthOffsetConstant(), processing_.GetDepthOffsetSlope());
    if (due(Settings::Origins)) {
        Vec3 cornerX, cornerY, spacing;
        GetOrigins(cornerX, cornerY);
        scanObjectsX_->chain->GetSpacing(spacing.data());
        cornerX[0] = cornerY[0] = -GetTotalDepthOffset() - spacing[0] / 2;
        PlaceVolumes(cornerX, cornerY);
    }
    if (due(Settings::DepthRange))
        UpdateDepthRange();
    // A volume that moved keeps the cursor inside it, as the stored settings
    // place it on opening: a depth outside would be stored and come back as
    // another one.
    // The clamped depth is a change of a stored value like any other: it is
    // announced, so that it is stored.
    if (due(Settings::Origins) || due(Settings::DepthRange)) {
        const double clamped = ClampCursorZ(cursorZ_);
        if (clamped != cursorZ_) {
            cursorZ_ = clamped;
            ReportCursorPosition();
        }
    }
    // The slab keeps its thickness in mm and takes the samples of the new
    // spacing, before the sections are shown again.
    if (due(Settings::SumUpSlab) && HasScanData())
        processing_.SetSumUpThickness(BothChains(), GetSumUpThickness());
    if (due(Settings::Sections)) {
        scanObjectsX_->ReapplyCrossSectionPos();
        scanObjectsY_->ReapplyCrossSectionPos();
    }
    if (due(Settings::SectionData))
        SetCrossSectionData(scanObjectsX_->GetCrossSectionData(), true);
    const auto announce = [&] {
        if (redo.announced >= 0)
            NotifyChange(redo.announced);
    };
    if (!due(Settings::LateAnnouncement))
        announce();
    if (due(Settings::DepthSlice))
        MoveCrossSectionZ(cursorZ_);
    if (due(Settings::TopView))
        UpdateTopView();
    if (due(Settings::Rulers))
        UpdateScales();
    if (due(Settings::Layout))
        Update2DLayout();
    if (due(Settings::CursorGraphics))
        UpdateCursorGraphics();
    if (due(Settings::LateAnnouncement))
        announce();
    if (due(Settings::SceneData))
        NotifyChange(SceneData);
    if (due(Settings::SectionPositions) && scanObjectsX_->HasData())
        NotifyChange(SectionPositions);
    if (due(Settings::Render))
        RequestRender();
}

bool ModelBase::SetPermittivity(float value) {
    if (!processing_.SetPermittivity(BothChains(), value))
        return false;
    RedoAfter(ProcessingSettings::Setting::Permittivity);
    return true;
}

void ModelBase::SetTimeZero(int sample) {
    if (processing_.SetTimeZero(BothChains(), sample))
        RedoAfter(ProcessingSettings::Setting::TimeZero);
}

int ModelBase::GetTimeZero() const { return ProcessingSettings::GetTimeZero(BothChains()); }

void ModelBase::SetDepthOffset(double offset, double slope) {
    processing_.SetDepthOffset(offset, slope);
    RedoAfter(ProcessingSettings::Setting::DepthOffset);
}

void ModelBase::SetMigrationAlgorithm(std::int32_t index) {
    if (processing_.SetMigrationAlgorithm(BothChains(), index))
        RedoAfter(ProcessingSettings::Setting::MigrationAlgorithm);
}

void ModelBase::SetBgRemovalMode(int mode) {
    if (processing_.SetBgRemovalMode(BothChains(), mode))
        RedoAfter(ProcessingSettings::Setting::BgRemovalMode);
}

int ModelBase::GetBgRemovalMode() const { return ProcessingSettings::GetBgRemovalMode(BothChains()); }

bool ModelBase::SetAutoGainMode(int mode) {
    if (!processing_.SetAutoGainMode(BothChains(), mode))
        return false;
    RedoAfter(ProcessingSettings::Setting::AutoGainMode);
    return true;
}

int ModelBase::GetAutoGainMode() const { return scanObjectsX_->chain->GetAutoGainDeep() ? 1 : 0; }

void ModelBase::UseBistaticCorrection(bool on) {
    if (processing_.SetBistaticCorrection(BothChains(), on))
        RedoAfter(ProcessingSettings::Setting::BistaticCorrection);
}

bool ModelBase::GetUseBistaticCorrection() const {
    return scanObjectsX_->chain->IsBistaticCorrectionEnabled();
}

void ModelBase::SetAntennaOffset(std::int32_t millimetres) {
    if (processing_.SetAntennaOffset(BothChains(), millimetres))
        RedoAfter(ProcessingSettings::Setting::AntennaOffset);
}

std::int32_t ModelBase::GetAntennaOffset() const { return scanObjectsX_->chain->GetAntennaOffset(); }

void ModelBase::SetObjectSmoothing(bool on) {
    if (processing_.SetObjectSmoothing(BothChains(), on))
        RedoAfter(ProcessingSettings::Setting::ObjectSmoothing);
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
    if (processing_.SetSumUpType(BothChains(), type))
        RedoAfter(ProcessingSettings::Setting::SumUpType);
}

int ModelBase::GetSumUpType() const { return ProcessingSettings::GetSumUpType(BothChains()); }

void ModelBase::SetSumUpThickness(double mm) {
    if (!HasScanData())
        return;
    processing_.SetSumUpThickness(BothChains(), mm);
    RedoAfter(ProcessingSettings::Setting::SumUpThickness);
}

double ModelBase::GetSumUpThickness() const { return processing_.GetSumUpThickness(); }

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
    for (PreProcessScan* chain : BothChains())
        chain->Modified();
    RequestRender();
}
