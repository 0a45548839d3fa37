/*
 * Runs the settings table in stages, with processing ahead of visualization and the base model's
 * rows ahead of the derived model's. Rows that need more than a plain setter arrive through a hook
 * callback, which the model dispatches by kind. Reverting uses the same route with the settings
 * the model keeps aside.
 */
#include "base/model/Model.h"

#include "base/model/ScanObjects.h"
#include "base/model/SettingDescriptors.h"
#include "base/scan/Scan.h"
#include "base/vis/CameraState.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"

#include <vtkRenderer.h>

// The view and processing settings kept in the scan document: every notified
// change type writes its rows of the settings table, and applying a scan
// reads them all back in the table's order.

void ModelBase::StoreSettingToJson(int changeType) {
    if (scan_)
        SettingDescriptors::Write(*this, changeType, scan_->userSettings);
}

// The callback holds a bare pointer to this model, so it must not be kept beyond the model's
// lifetime.
std::function<void(SettingHook, const Json::Value&)> ModelBase::Hooks() {
    return [this](SettingHook hook, const Json::Value& stored) { ApplySettingHook(hook, stored); };
}

void ModelBase::ApplyProcessingSettings(const Json::Value& application) {
    SettingDescriptors::Apply(SettingDescriptors::Stage::BaseProcessing, *this, application, nullptr,
                              Hooks());
}

// The base rows go first, so the rows of this stage are applied to a model that already has its
// basic processing settings.
void Model::ApplyProcessingSettings(const Json::Value& application) {
    ModelBase::ApplyProcessingSettings(application);
    SettingDescriptors::Apply(SettingDescriptors::Stage::Processing, *this, application, nullptr, Hooks());
}

void ModelBase::ApplyVisualizationSettings(const ScanUserSettings& settings) {
    SettingDescriptors::Apply(SettingDescriptors::Stage::BaseVisualization, *this, settings.application,
                              &settings, Hooks());
}

void Model::ApplyVisualizationSettings(const ScanUserSettings& settings) {
    ModelBase::ApplyVisualizationSettings(settings);
    SettingDescriptors::Apply(SettingDescriptors::Stage::Visualization, *this, settings.application,
                              &settings, Hooks());
}

void ModelBase::ApplySettingHook(SettingHook hook, const Json::Value& stored) {
    if (hook == SettingHook::DepthCalibration)
        RestoreDepthCalibration(stored);
}

// Only the camera is handled here, as it needs the 3D renderer; other hooks go to the base. The
// camera starts from the default and is applied whatever FromJson returns, while cameraRestored_
// keeps that result.
void Model::ApplySettingHook(SettingHook hook, const Json::Value& stored) {
    if (hook != SettingHook::Camera) {
        ModelBase::ApplySettingHook(hook, stored);
        return;
    }
    CameraState camera = CameraState::Default();
    cameraRestored_ = camera.FromJson(stored);
    camera.ApplyTo(renderer3D_->GetActiveCamera());
}

bool Model::SetAutoGainMode(int mode) {
    // A false result ends the call before the threshold is rescaled; otherwise a refused mode
    // would still shift the surface.
    if (!ModelBase::SetAutoGainMode(mode))
        return false;
    SetSurfaceThreshold(DeepRescaledThreshold(scanObjectsX_->isoSurface->GetThreshold(),
                                              scanObjectsX_->chain->GetAutoGainDeep()));
    return true;
}

// Puts the kept settings and preview pictures back into the scan and the model. The comment is
// read through its table row and set separately, which sends its own notification before the final
// one for everything.
void ModelBase::RevertSettings() {
    if (scan_)
        scan_->userSettings = userSettings_;
    ApplyProcessingSettings(userSettings_.application);
    ApplyVisualizationSettings(userSettings_);
    const SettingDescriptor& comment = SettingDescriptors::Row("Comment");
    SetComment(
        SettingDescriptors::Held(comment, SettingDescriptors::Read(comment, userSettings_)).asString());
    if (scan_)
        scan_->previewImages = previewImages_;
    NotifyChange(All);
}
