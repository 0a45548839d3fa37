#include "base/model/ModelBase.h"

// Operations of the view settings and appearance whose behaviour the model
// does not carry yet: they keep the interface complete and change nothing,
// so that opening a scan and notifying views work without them.

void ModelBase::SetCursorVisible(bool) {}

int ModelBase::GetColorScheme() const { return colorScheme_; }
void ModelBase::SetBscanContrast(int) {}

double ModelBase::GetSumUpThickness() const { return sumUpThickness_; }

void ModelBase::SetUnscannedAreaStyle(double, double) {}
