#pragma once

#include "base/scan/EMSettings.h"
#include "common/Enum.h"
#include "common/MemberList.h"

#include <json/value.h>

namespace HDF {
// The 2D/3D view state; the visualization panel keeps its own in the same table.
enum class ViewMode { disabled = 0, view2D = 1, view3D = 2 };
} // namespace HDF

// Named without the namespace by its callers throughout the code base.
using HDF::ViewMode;

namespace User {

// The EM view settings of a scan, stored as the "Modules" JSON of its user
// settings.
struct Settings {
    struct EnumRegistration {
        EnumRegistration();
        bool operator==(const EnumRegistration&) const = default;
    };

    struct Visu : EnumRegistration {
        // No operation changes it; it keeps what a file held.
        Enum<ViewMode> viewMode;

        static constexpr auto Members() { return MemberList(MemberDescriptor("viewMode", &Visu::viewMode)); }
        bool operator==(const Visu&) const = default;
    };

    Visu visu;
    EMSettings em;

    static constexpr auto Members() {
        return MemberList(MemberDescriptor("visu", &Settings::visu), MemberDescriptor("em", &Settings::em));
    }
    bool operator==(const Settings&) const = default;
};

} // namespace User

namespace HDF {

// The "Modules" object: every member, always.
Json::Value WriteModulesJson(const User::Settings& settings);

// Reads over `settings`; what `modules` does not supply keeps its value. Only
// a missing top-level "visu" fails, and only when `required`, with
// cxxext::serialization_exception "Unknown member'visu'". The JSON library's
// conversion errors pass through.
void ReadModulesJson(const Json::Value& modules, User::Settings& settings, bool required);

// What a scan-file read corrects after ReadModulesJson: an unregistered mode
// or data becomes "standard", a contrast outside [0.05, 1.05] (the floats
// nearest to those bounds) becomes 0.6.
void NormalizeModulesSettings(User::Settings& settings);

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::NormalizeModulesSettings;
using HDF::ReadModulesJson;
using HDF::WriteModulesJson;
