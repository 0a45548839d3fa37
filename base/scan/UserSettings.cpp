#include "base/scan/UserSettings.h"

#include "common/JsonInputArchive.h"
#include "common/JsonOutputArchive.h"

User::Settings::EnumRegistration::EnumRegistration() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Enum<ViewMode>::SetTypeName("ViewMode");
    Enum<ViewMode>::Register(ViewMode::disabled, "disabled");
    Enum<ViewMode>::Register(ViewMode::view2D, "2D");
    Enum<ViewMode>::Register(ViewMode::view3D, "3D");
}

namespace HDF {

Json::Value WriteModulesJson(const User::Settings& settings) { return JsonOutputArchive().Write(settings); }

void ReadModulesJson(const Json::Value& modules, User::Settings& settings, bool required) {
    JsonInputArchive().Read(modules, settings, required);
}

void NormalizeModulesSettings(User::Settings& settings) {
    EMSettings::Proc& proc = settings.em.proc;
    if (!proc.mode.IsValid())
        proc.mode = EMSettings::Mode::standard;
    if (!proc.data.IsValid())
        proc.data = EMSettings::Data::standard;
    if (proc.contrast < 0.05f || proc.contrast > 1.05f)
        proc.contrast = 0.6f;
}

} // namespace HDF
