#pragma once

#include "base/model/ModelBase.h"
#include "common/AppModules.h"

// Hears the EM settings history and the module registry for the model: a new
// current version, or a change of the EM-sensor module, re-applies the EM
// view settings.
class ModelBase::ChangeListener : public MementoChangeListener<User::Settings>,
                                  public App::ModuleChangeListener {
public:
    explicit ChangeListener(ModelBase* model);
    ~ChangeListener() override;
    ChangeListener(const ChangeListener&) = delete;
    ChangeListener& operator=(const ChangeListener&) = delete;

    void OnMementoChanged(const MementoChangeEvent<User::Settings>& event) override;
    void OnModuleChange(const App::ModuleEvent& event) override;
    void OnModuleUnavailable(const App::ModuleEvent& event) override { OnModuleChange(event); }
    void OnModuleAvailable(const App::ModuleEvent& event) override { OnModuleChange(event); }
    void OnModuleEnabled(const App::ModuleEvent& event) override { OnModuleChange(event); }
    void OnModuleDisabled(const App::ModuleEvent& event) override { OnModuleChange(event); }

private:
    ModelBase* model_;
};
