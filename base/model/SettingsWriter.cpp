/*
 * Passes the bound model, change type and settings straight to SettingDescriptors, keeping no
 * state.
 */
#include "base/model/SettingsWriter.h"

#include "base/model/SettingDescriptors.h"

void SettingsWriter::Write(int changeType, HDF::ScanUserSettings& settings) const {
    SettingDescriptors::Write(model_, changeType, settings);
}
