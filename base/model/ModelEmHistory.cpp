/*
 * Carries EM view settings from their version history into the scene. A new current version or a
 * change of the EM module reaches the listener, which hands the settings to ApplyUserSettings;
 * that sets the top view's overlay, remembers the settings in the model and the open scan, and
 * requests a render.
 */
#include "base/model/ModelChangeListener.h"

#include "base/scan/Scan.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"

#include <vtkActor.h>

ModelBase::ChangeListener::ChangeListener(ModelBase* model) : model_(model) {
    model_->GetSettingsHistory().AddListener(this);
    App::Modules::GetInstance().AddListener(this);
}

// The history is reached through the model, so both must still exist when the listener is
// destroyed.
ModelBase::ChangeListener::~ChangeListener() {
    App::Modules::GetInstance().RemoveListener(this);
    model_->GetSettingsHistory().RemoveListener(this);
}

void ModelBase::ChangeListener::OnMementoChanged(const MementoChangeEvent<User::Settings>& event) {
    if (event.argument != nullptr)
        model_->ApplyUserSettings(*event.argument);
}

void ModelBase::ChangeListener::OnModuleChange(const App::ModuleEvent& event) {
    // A module event brings no settings, so the current version is applied again.
    if (event.argument != nullptr && event.argument->GetId() == App::ModuleId::KD700_EM_DATA)
        model_->ApplyUserSettings(*model_->GetCurrentSettings());
}

ModelBase::SettingsTransaction ModelBase::BeginSettingsTransaction(std::uint8_t changeMask) {
    return settingsHistory_->BeginTransaction(changeMask);
}

std::shared_ptr<User::Settings> ModelBase::GetCurrentSettings() const {
    return std::make_shared<User::Settings>(settingsHistory_->GetCurrentVersion());
}

void ModelBase::ApplyUserSettings(const User::Settings& settings) {
    // These conditions only decide the overlay; the settings are stored below even while it is
    // hidden.
    const bool show = App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA) && scan_ &&
                      scan_->HasEMData() && settings.em.visu.visible;
    topView_->SetEMOverlay(show ? scan_->emScan : nullptr, settings);
    emOverlayApplied_ = show;
    emViewSettings_ = settings;
    // Both areas lie just above the top of the volume.
    decorations_->PlaceAreas(-GetTotalDepthOffset());
    if (scan_)
        scan_->emViewSettings = settings;
    ConnectTopView2D();
    RequestRender();
}
