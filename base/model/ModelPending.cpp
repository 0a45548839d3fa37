#include "base/model/ModelBase.h"

#include <vtkImageData.h>

// Operations of the view settings, geometry and appearance whose behaviour
// the model does not carry yet: they keep the interface complete and change
// nothing, so that opening a scan and notifying views work without them.

void ModelBase::SetGridVisible(bool) {}
void ModelBase::SetStartPointVisible(bool) {}
void ModelBase::SetSurfaceXVisible(bool) {}
void ModelBase::SetSurfaceYVisible(bool) {}
void ModelBase::SetOutlineXVisible(bool) {}
void ModelBase::SetOutlineYVisible(bool) {}
void ModelBase::SetCursorVisible(bool) {}

void ModelBase::SetBackgroundColor(const wxColour&) {}
void ModelBase::SetGridColor(const wxColour&) {}
void ModelBase::SetStartPointColor(const wxColour&) {}
void ModelBase::SetSurfaceXColor(const wxColour&) {}
void ModelBase::SetSurfaceYColor(const wxColour&) {}
void ModelBase::SetOutlineXColor(const wxColour&) {}
void ModelBase::SetOutlineYColor(const wxColour&) {}
void ModelBase::SetCursorColor(const wxColour&) {}
void ModelBase::SetUncoveredAreaColor(const wxColour&) {}
void ModelBase::SetAmbiguousAreaColor(const wxColour&) {}
void ModelBase::SetDepthMarkerColor(const wxColour&) {}
void ModelBase::SetDrillholeMarkersColor(const wxColour&) {}
void ModelBase::SetAnnotationMarkersColor(const wxColour&) {}
void ModelBase::SetQsrMarkersColor(const wxColour&) {}

void ModelBase::SetColorScheme(int) {}
int ModelBase::GetColorScheme() const { return colorScheme_; }
void ModelBase::SetCrossSectionContrast(int) {}
int ModelBase::GetCrossSectionContrast() const { return 0; }
void ModelBase::SetBscanContrast(int) {}

bool ModelBase::SetCrossSectionData(int, bool) { return false; }
int ModelBase::GetCrossSectionData() const { return 0; }
void ModelBase::UseBistaticCorrection(bool) {}
bool ModelBase::GetUseBistaticCorrection() const { return false; }
void ModelBase::SetAntennaOffset(std::int32_t) {}
std::int32_t ModelBase::GetAntennaOffset() const { return 0; }
void ModelBase::SetObjectSmoothing(bool) {}
bool ModelBase::GetObjectSmoothing() const { return false; }

double ModelBase::GetSpacingX() const { return 0.0; }
double ModelBase::GetSpacingY() const { return 0.0; }

void ModelBase::SetPermittivity(float) {}

void ModelBase::SyncPermittivityFromPipeline() {}

void ModelBase::SetTimeZero(int) {}
int ModelBase::GetTimeZero() const { return 0; }
void ModelBase::SetSumUpThicknessSamples(int) {}
int ModelBase::GetSumUpThicknessSamples() const { return 0; }
void ModelBase::SetSumUpThickness(double) {}
double ModelBase::GetSumUpThickness() const { return sumUpThickness_; }

void ModelBase::SetSurfaceThreshold(int) {}
int ModelBase::GetSurfaceThreshold() const { return 0; }

bool ModelBase::SetAutoGainMode(int) { return false; }
int ModelBase::GetAutoGainMode() const { return autoGainMode_; }
void ModelBase::SetBgRemovalMode(int) {}
int ModelBase::GetBgRemovalMode() const { return 0; }
void ModelBase::SetSumUpType(int) {}
int ModelBase::GetSumUpType() const { return 0; }

void ModelBase::UpdateAll() {}

bool ModelBase::LoadConfigFile(const std::string&) { return false; }
bool ModelBase::SetConfigString(const std::string&) { return false; }
std::string ModelBase::GetConfigString() const { return {}; }
void ModelBase::ReadConfig() {}

void ModelBase::SetCrossSectionOpacity(int) {}
int ModelBase::GetCrossSectionOpacity() const { return 100; }

void ModelBase::StoreSettingToJson(int) {}

void ModelBase::SetUnscannedAreaStyle(double, double) {}

void ModelBase::RevertSettings() {}

void ModelBase::ApplyProcessingSettings(const Json::Value&) {}
void ModelBase::ApplyVisualizationSettings(const ScanUserSettings&) {}
