/*
 * Shows or hides the two cut planes and the depth slice, each time notifying a visibility change
 * before requesting a render. The state is kept in the props themselves, so they must exist before
 * any of these calls.
 */
#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"

#include <vtkImageActor.h>

namespace {
void ShowProp(vtkProp* prop, bool show) { prop->SetVisibility(show ? 1 : 0); }
} // namespace

void ModelBase::SetCrossSectionXVisible(bool visible) {
    ShowProp(scanObjectsX_->cutPlane->GetActor(), visible);
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetCrossSectionYVisible(bool visible) {
    ShowProp(scanObjectsY_->cutPlane->GetActor(), visible);
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetCrossSectionZVisible(bool visible) {
    ShowProp(topView_, visible);
    NotifyChange(Visibility);
    RequestRender();
}
