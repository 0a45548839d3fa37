#include "base/model/ModelBase.h"

#include <vtkImageData.h>

// Operations of the view settings, geometry and appearance whose behaviour
// the model does not carry yet: they keep the interface complete and change
// nothing, so that opening a scan and notifying views work without them.

void ModelBase::SetDrillholeMarkersVisible(bool) {}
void ModelBase::SetAnnotationMarkersVisible(bool) {}
void ModelBase::SetCursorVisible(bool) {}
void ModelBase::SetQsrMarkersVisible(bool) {}

int ModelBase::GetColorScheme() const { return colorScheme_; }
void ModelBase::SetBscanContrast(int) {}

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

double ModelBase::GetSumUpThickness() const { return sumUpThickness_; }
vtkSmartPointer<vtkImageData> ModelBase::GetCrossSectionImage(char, bool) { return nullptr; }

void ModelBase::SetUnscannedAreaStyle(double, double) {}

void ModelBase::SetComment(const std::string&) {}

bool ModelBase::StorePreviewImage(const wxImage&, int) { return false; }
wxImage ModelBase::GetPreviewImage(int) const { return wxImage(); }
bool ModelBase::SetPreviewImage(const wxImage&) { return false; }
