#include "base/model/ModelBase.h"

#include "base/groundtruth/Scene.h"
#include "base/model/ModelChangeListener.h"
#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/model/SceneObjectField.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanVersions.h"
#include "base/vis/GlobalSampling.h"
#include "base/vis/LookupTable.h"
#include "base/vis/Markers.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"
#include "base/vis/VtkOut.h"
#include "common/Log.h"

#include <vtkActor.h>
#include <vtkImageActor.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

ModelBase::ModelBase(VtkOut* vtkOut)
    : vtkOut_(vtkOut), renderer3D_(vtkRenderer::New()), renderer2D_(vtkRenderer::New()) {
    scanObjectsX_ = std::make_unique<ScanObjects>(this, &renderer3D_, &renderer2D_, 0);
    scanObjectsY_ = std::make_unique<ScanObjects>(this, &renderer3D_, &renderer2D_, 1);
    groundTruth_ = std::make_unique<GroundTruth::Scene>();
    crossSectionLut_ = std::make_unique<JetLUT>();
    coverageLut_ = std::make_unique<ScanCoverageLUT>();
    unitsObserver_ = std::make_unique<UnitsObserver>(*this);
    HDF::RegisterEnums();
    CreateSceneObjects();
    UnitsSelector::GetInstance().AddObserver(unitsObserver_.get());
    settingsHistory_ = std::make_shared<SettingsHistory>();
    changeListener_ = std::make_unique<ChangeListener>(this);
}

ModelBase::~ModelBase() {
    // Module and history events must not reach a model being torn down.
    changeListener_.reset();
    UnitsSelector::GetInstance().RemoveObserver(unitsObserver_.get());
    renderer2D_->RemoveAllViewProps();
    renderer3D_->RemoveAllViewProps();
    DestroySceneObjects();
    scanObjectsX_.reset();
    scanObjectsY_.reset();
    crossSectionLut_.reset();
    coverageLut_.reset();
    if (vtkOut_ != nullptr)
        vtkOut_->Delete();
    groundTruth_.reset();
    renderer3D_->Delete();
    renderer2D_->Delete();
    unitsObserver_.reset();
}

void ModelBase::ConnectTopView2D() {
    topView2D_->SetInputConnection(topView_->GetOutputPort());
    topView2D_->GetActor()->SetVisibility(1);
}

void ModelBase::CreateSceneObjects() {
    topView_ = vtkSmartPointer<TopView>::Take(TopView::New());
    ReplaceSceneObject(topView2D_, renderer2D_, std::make_unique<CutPlane2D>('z'));
    for (auto* marker : {&calibrationMarkerTop_, &calibrationMarkerX_, &calibrationMarkerY_})
        ReplaceSceneObject(*marker, renderer2D_);
    scales_ = std::make_unique<ScaleSet>();

    renderer3D_->AddActor(topView_);
    renderer2D_->AddActor(topView2D_->GetActor());
    topView2D_->GetActor()->SetVisibility(0);
    decorations_ = std::make_unique<SceneDecorations>(renderer3D_, renderer2D_, *scales_);
    markers_ = std::make_unique<MarkerDisplay>(renderer2D_);
    scales_->AddTo(renderer2D_, renderer3D_);
    // The depth-calibration marks stay hidden until a scan places them.
    for (vtkProp* mark :
         std::initializer_list<vtkProp*>{calibrationMarkerTop_->GetActor(), calibrationMarkerX_->GetActor(),
                                         calibrationMarkerY_->GetActor()}) {
        renderer2D_->AddViewProp(mark);
        mark->SetVisibility(0);
    }

    scanObjectsX_->sectionImage->GetActor()->SetOpacity(1.0);
    scanObjectsY_->sectionImage->GetActor()->SetOpacity(1.0);
    topView2D_->GetActor()->SetOpacity(1.0);
}

void ModelBase::DestroySceneObjects() {
    // The decorations hold on to the rulers: they go first.
    decorations_.reset();
    renderer3D_->RemoveActor(topView_);
    topView_ = nullptr;
    RemoveSceneObject(topView2D_, renderer2D_);
    for (auto* marker : {&calibrationMarkerTop_, &calibrationMarkerX_, &calibrationMarkerY_})
        RemoveSceneObject(*marker, renderer2D_);
    scales_->RemoveFrom(renderer2D_, renderer3D_);
    scales_.reset();
    markers_.reset();
}

void ModelBase::UnitsObserver::OnUnitsChanged(int) { model_.UpdateScales(); }

void ModelBase::Log(const std::string& text) const { ::Log::Write(::Log::debug, "ModelBase", text); }

bool ModelBase::IsQuickScan() const { return quickScan_; }

bool ModelBase::HasScanData() const {
    return scanObjectsX_->HasData() && (quickScan_ || scanObjectsY_->HasData());
}

bool ModelBase::HasEMData() const { return scan_ && scan_->HasEMData(); }

ModelBase::ScanObjects* ModelBase::GetScanObjectsX() const { return scanObjectsX_.get(); }
ModelBase::ScanObjects* ModelBase::GetScanObjectsY() const { return scanObjectsY_.get(); }
TopView* ModelBase::GetTopView() const { return topView_; }
GroundTruth::Scene* ModelBase::GetGroundTruthScene() const { return groundTruth_.get(); }
std::shared_ptr<HDF::Scan> ModelBase::GetCurrentScan() const { return scan_; }

void ModelBase::GetStartPointPosition(double position[3]) const {
    const SceneDecorations::Position tip = decorations_->GetStartPointPosition();
    std::copy(tip.begin(), tip.end(), position);
}

void ModelBase::GetOrigins(Vec3& cornerX, Vec3& cornerY) const {
    scanObjectsX_->chain->GetOrigin(cornerX.data());
    scanObjectsY_->chain->GetOrigin(cornerY.data());
    Vec3 s;
    scanObjectsX_->chain->GetSpacing(s.data());
    // The Y chain's output keeps its second and third axes exchanged.
    const Vec3 halfX{s[0] / 2, s[1] / 2, s[2] / 2};
    const Vec3 halfY{s[0] / 2, s[2] / 2, s[1] / 2};
    for (int i = 0; i < 3; ++i) {
        cornerX[i] -= halfX[i];
        cornerY[i] -= halfY[i];
    }
}

void ModelBase::SetOrigins(const Vec3& cornerX, const Vec3& cornerY) {
    Vec3 s;
    scanObjectsX_->chain->GetSpacing(s.data());
    scanObjectsX_->chain->SetOrigin(cornerX[0] + s[0] / 2, cornerX[1] + s[1] / 2, cornerX[2] + s[2] / 2);
    scanObjectsY_->chain->SetOrigin(cornerY[0] + s[0] / 2, cornerY[1] + s[2] / 2, cornerY[2] + s[1] / 2);
    // The depth limits first: the top view's slice comes from the limited
    // volumes, and building it runs the stages.
    UpdateDepthRange();
    UpdateTopView();
    UpdateScales();
    Update2DLayout();
    UpdateSumUpLines(sumUpThickness_);
}

void ModelBase::SetOrigins(double x0, double x1, double x2, double y0, double y1, double y2) {
    SetOrigins(Vec3{x0, x1, x2}, Vec3{y0, y1, y2});
}

double ModelBase::GetDepthOffset() const { return permittivity_ * depthOffsetSlope_ + depthOffset_; }

double ModelBase::GetTotalDepthOffset() const { return GetDepthOffset() + overlayDepthShift_; }

void ModelBase::ComputeSpacing(Vec3& spacing) const {
    // Half the two-way travel time at the speed of light, in mm per sample.
    const float root = std::sqrt(permittivity_);
    spacing = {sampleTime_ * 500.0 * 1e-12 * 299792458.0 / root, sampleDistance_, trackDistance_};
}

float ModelBase::GetPermittivity() const { return permittivity_; }

namespace {
// Replaces a value below the smallest usable one by its default, with the
// error line, and logs the value kept.
float CheckedValue(const ModelBase& model, float value, float fallback, const char* what, const char* unit) {
    char line[160];
    // NaN and infinities pass a plain "below" test; they are as unusable.
    if (!(std::isfinite(value) && value >= 0.01f)) {
        std::snprintf(line, sizeof line, "ERROR: Invalid %s '%.0f %s' is replaced with default %s", what,
                      value, unit, what);
        model.Log(line);
        value = fallback;
    }
    std::snprintf(line, sizeof line, "Set %s to '%.0f %s'", what, value, unit);
    model.Log(line);
    return value;
}
} // namespace

void ModelBase::SetSampleTime(float picoseconds, bool update) {
    sampleTime_ = CheckedValue(*this, picoseconds, 50.0f, "sample time", "ps");
    SetGlobalSampleTime(sampleTime_);
    if (!update)
        return;
    Vec3 spacing;
    ComputeSpacing(spacing);
    scanObjectsX_->chain->SetSpacing(spacing.data());
    scanObjectsY_->chain->SetSpacing(spacing.data());
    UpdateDepthRange();
    scanObjectsX_->ReapplyCrossSectionPos();
    scanObjectsY_->ReapplyCrossSectionPos();
    RequestRender();
}

float ModelBase::GetSampleTime() const { return sampleTime_; }

void ModelBase::SetSampleDistance(float mm) {
    sampleDistance_ = CheckedValue(*this, mm, 5.0f, "sample distance", "mm");
    SetGlobalSampleDistance(sampleDistance_);
}

void ModelBase::SetTrackDistance(float mm) {
    trackDistance_ = CheckedValue(*this, mm, 30.0f, "track distance", "mm");
}

void ModelBase::SetGazdagFlag(bool on) {
    scanObjectsX_->chain->SetGazdagUseFFT(on);
    scanObjectsY_->chain->SetGazdagUseFFT(on);
    RequestRender();
}

void ModelBase::SetUseDedicatedContrastOnRawCutplane(bool on) {
    dedicatedContrastOnRaw_ = on;
    scanObjectsX_->SetUseDedicatedContrastOnRawCutplane(on);
    scanObjectsY_->SetUseDedicatedContrastOnRawCutplane(on);
}

bool ModelBase::GetUseDedicatedContrastOnRawCutplane() const { return dedicatedContrastOnRaw_; }

double ModelBase::GetMaxVisibleDepth() const { return maxVisibleDepth_; }

double ModelBase::GetCursorX() const { return cursorX_; }
double ModelBase::GetCursorY() const { return cursorY_; }
double ModelBase::GetCursorZ() const { return cursorZ_; }

std::string ModelBase::GetComment() const { return comment_; }
