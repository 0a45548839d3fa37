#include "base/model/ModelBase.h"

#include <vtkImageData.h>

// Operations of the view settings, geometry and appearance whose behaviour
// the model does not carry yet: they keep the interface complete and change
// nothing, so that opening a scan and notifying views work without them.

void ModelBase::SetCursorVisible(bool) {}
void ModelBase::SetDrillholeMarkersVisible(bool) {}
void ModelBase::SetAnnotationMarkersVisible(bool) {}
void ModelBase::SetQsrMarkersVisible(bool) {}

int ModelBase::GetColorScheme() const { return colorScheme_; }
void ModelBase::SetBscanContrast(int) {}

int ModelBase::GetMaxCrossSectionPosX() const { return 0; }
int ModelBase::GetMaxCrossSectionPosY() const { return 0; }
int ModelBase::GetMaxCrossSectionPosZ() const { return 0; }
int ModelBase::GetCrossSectionPosX() const { return 0; }
int ModelBase::GetCrossSectionPosY() const { return 0; }
int ModelBase::GetCrossSectionPosZ() const { return 0; }
void ModelBase::SetCrossSectionPosX(int, bool) {}
void ModelBase::SetCrossSectionPosY(int, bool) {}
void ModelBase::SetCrossSectionPosZ(int, bool, bool) {}
int ModelBase::CrossSectionPosXFromMm(double) const { return 0; }
int ModelBase::CrossSectionPosYFromMm(double) const { return 0; }
int ModelBase::CrossSectionPosZFromMm(double) const { return 0; }
void ModelBase::MoveCrossSectionX(double) {}
void ModelBase::MoveCrossSectionY(double) {}
void ModelBase::MoveCrossSectionZ(double) {}
double ModelBase::GetScanSizeX() const { return 0.0; }
double ModelBase::GetScanSizeY() const { return 0.0; }
void ModelBase::GetScanSize(Vec3& size) const { size = {0.0, 0.0, 0.0}; }
void ModelBase::UpdateTopView() {}

void ModelBase::CalibrateDepthAtCursor() {}
void ModelBase::ClearDepthCalibration() {}
bool ModelBase::IsCursorAtDepthCalibration() const { return false; }
bool ModelBase::HasDepthCalibration() const { return false; }
bool ModelBase::IsDepthCalibrationValid() const { return false; }

void ModelBase::AddDrillholeAtCursor() {}
void ModelBase::RemoveDrillholeAtCursor() {}
void ModelBase::RemoveAllDrillholes() {}
bool ModelBase::IsDrillholeAtCursor() const { return false; }
int ModelBase::GetPlacedDrillholeCount() const { return 0; }
int ModelBase::GetDrillholeCount() const { return 0; }
int ModelBase::FindDrillholeAtCursor() const { return -1; }
DrillHole ModelBase::GetDrillhole(int) const { return DrillHole::FromJson(Json::Value()); }
void ModelBase::AddAnnotationAtCursor() {}
void ModelBase::RemoveAnnotationAtCursor() {}
void ModelBase::RemoveAllAnnotations() {}
bool ModelBase::IsAnnotationAtCursor() const { return false; }
int ModelBase::GetPlacedAnnotationCount() const { return 0; }
int ModelBase::GetAnnotationCount() const { return 0; }
int ModelBase::FindAnnotationAtCursor() const { return -1; }
AnnotationItem ModelBase::GetAnnotation(int) const { return AnnotationItem::FromJson(Json::Value()); }

void ModelBase::SetOverlayEnabled(bool) {}
bool ModelBase::IsOverlayEnabled() const { return false; }
void ModelBase::SetOverlayPermittivity(float) {}
float ModelBase::GetOverlayPermittivity() const { return 0.0f; }
void ModelBase::SetOverlayThickness(float) {}
float ModelBase::GetOverlayThickness() const { return 0.0f; }
void ModelBase::SetOverlays(const Json::Value&) {}
Json::Value ModelBase::GetOverlays() const { return overlays_; }
double ModelBase::GetOverlayDepthShift() const { return overlayDepthShift_; }

double ModelBase::GetSumUpThickness() const { return sumUpThickness_; }

void ModelBase::SetMaxVisibleDepth(double) {}

vtkSmartPointer<vtkImageData> ModelBase::GetCrossSectionImage(char, bool) { return nullptr; }

void ModelBase::UpdateDepthRange() {}
void ModelBase::Update2DScalePositions() {}
void ModelBase::UpdateSumUpLines(const double&) {}
void ModelBase::Update2DLayout() {}

void ModelBase::SetCursorX(double) {}
void ModelBase::SetCursorY(double) {}
void ModelBase::SetCursorZ(double) {}
void ModelBase::SetCursorXY(double, double) {}
void ModelBase::SetCursorXZ(double, double) {}
void ModelBase::SetCursorYZ(double, double) {}

void ModelBase::SetUnscannedAreaStyle(double, double) {}
void ModelBase::Compute2DBounds(double bounds[6], bool) const {
    for (int i = 0; i < 6; ++i)
        bounds[i] = 0.0;
}

void ModelBase::SetComment(const std::string&) {}

bool ModelBase::StorePreviewImage(const wxImage&, int) { return false; }
wxImage ModelBase::GetPreviewImage(int) const { return wxImage(); }
bool ModelBase::SetPreviewImage(const wxImage&) { return false; }

void ModelBase::UpdateScales() {}

void ModelBase::UpdateCursorGraphics() {}

void ModelBase::ApplyOverlays() {}
