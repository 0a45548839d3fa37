#include "base/scan/ScanUserSettings.h"

namespace HDF {

void RegisterLabelVisibilityEnums() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Enum<Label2DVisibility>::SetTypeName("Label2DVisibility");
    Enum<Label2DVisibility>::Register(Label2DVisibility::off, "off");
    Enum<Label2DVisibility>::Register(Label2DVisibility::bottom_right, "bottom_right");
    Enum<Label3DVisibility>::SetTypeName("Label3DVisibility");
    Enum<Label3DVisibility>::Register(Label3DVisibility::off, "off");
}

namespace {
// The label defaults are registered values, so the tables must exist before
// the members are made.
template <typename T> Enum<T> Registered(T value) {
    RegisterLabelVisibilityEnums();
    return Enum<T>(value);
}
} // namespace

ScanUserSettings::ScanUserSettings()
    : drillholeLabel2D(Registered(Label2DVisibility::bottom_right)),
      drillholeLabel3D(Registered(Label3DVisibility::off)),
      annotationLabel2D(Registered(Label2DVisibility::bottom_right)),
      annotationLabel3D(Registered(Label3DVisibility::off)) {}

} // namespace HDF
