#pragma once

class ModelBase;
namespace HDF {
struct ScanUserSettings;
}

// Writes what the model shows into a scan's user settings, one notified
// change type at a time; All writes every value, the 3D camera included. It
// reads the model through its getters only, so a value is stored exactly as
// the model reports it back.
class SettingsWriter {
public:
    explicit SettingsWriter(const ModelBase& model) : model_(model) {}

    // Types below SurfaceThreshold and beyond All write nothing.
    void Write(int changeType, HDF::ScanUserSettings& settings) const;

private:
    const ModelBase& model_;
};
