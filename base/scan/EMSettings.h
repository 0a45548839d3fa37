#pragma once

#include "common/Enum.h"
#include "common/MemberList.h"

namespace HDF {

// How the EM channel data are shown over the radar top view. A plain value;
// floats compare by bit pattern, so that a settings history sees 0.0 and -0.0
// as a change and a NaN as no change.
struct EMSettings {
    enum class Data { standard = 0, x = 1, y = 2 }; // "standard" combines both orientations
    enum class Mode { standard = 0, filtered = 1 };

    // Registers "Data" and "Mode" once per process; a base, so that it runs
    // before the defaults below are looked up.
    struct EnumRegistration {
        EnumRegistration();
        bool operator==(const EnumRegistration&) const = default;
    };

    struct Proc : EnumRegistration {
        Enum<Data> data{Data::standard};
        Enum<Mode> mode{Mode::standard};
        float contrast = 0.6f; // set from 0.1 to 1.0

        static constexpr auto Members() {
            return MemberList(MemberDescriptor("data", &Proc::data), MemberDescriptor("mode", &Proc::mode),
                              MemberDescriptor("contrast", &Proc::contrast));
        }
        bool operator==(const Proc& other) const;
    };

    struct Visu {
        bool visible = false;
        float opacity = 1.0f; // 0 to 1
        bool removeBackground = false;

        static constexpr auto Members() {
            return MemberList(MemberDescriptor("visible", &Visu::visible),
                              MemberDescriptor("opacity", &Visu::opacity),
                              MemberDescriptor("removeBackground", &Visu::removeBackground));
        }
        bool operator==(const Visu& other) const;
    };

    Proc proc;
    Visu visu;

    static constexpr auto Members() {
        return MemberList(MemberDescriptor("proc", &EMSettings::proc),
                          MemberDescriptor("visu", &EMSettings::visu));
    }
    bool operator==(const EMSettings&) const = default;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::EMSettings;
