#include "base/scan/EMSettings.h"

#include <bit>
#include <cstdint>

namespace HDF {

namespace {
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
} // namespace

EMSettings::EnumRegistration::EnumRegistration() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Enum<Data>::SetTypeName("Data");
    Enum<Data>::Register(Data::standard, "standard");
    Enum<Data>::Register(Data::x, "x");
    Enum<Data>::Register(Data::y, "y");
    Enum<Mode>::SetTypeName("Mode");
    Enum<Mode>::Register(Mode::standard, "standard");
    Enum<Mode>::Register(Mode::filtered, "filtered");
}

bool EMSettings::Proc::operator==(const Proc& other) const {
    return data == other.data && mode == other.mode && SameBits(contrast, other.contrast);
}

bool EMSettings::Visu::operator==(const Visu& other) const {
    return visible == other.visible && SameBits(opacity, other.opacity) &&
           removeBackground == other.removeBackground;
}

} // namespace HDF
