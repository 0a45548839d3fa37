/*
 * Builds and tears down the scene of one open scan and answers simple queries about it. The
 * constructor creates the objects of both scan directions before the shared scene objects, and the
 * destructor first cuts off outside events, then empties the renderers and releases what was drawn
 * in them. Volume placement converts between outer corners, which callers use, and the origins
 * that the processing chains hold. Setters for processing values write to the shared processing
 * settings or the chains, and some then redo the dependent steps through RedoAfter.
 */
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

#include <vector>

ModelBase::ModelBase(VtkOut* vtkOut)
    : vtkOut_(vtkOut), processing_([this](const std::string& text) { Log(text); }),
      renderer3D_(vtkRenderer::New()), renderer2D_(vtkRenderer::New()) {
    // Both ScanObjects must exist before CreateSceneObjects runs, since it sets the opacity of
    // their section images. They receive the addresses of the renderer members, not the pointers'
    // values.
    scanObjectsX_ = std::make_unique<ScanObjects>(this, &renderer3D_, &renderer2D_, 0);
    scanObjectsY_ = std::make_unique<ScanObjects>(this, &renderer3D_, &renderer2D_, 1);
    groundTruth_ = std::make_unique<GroundTruth::Scene>();
    crossSectionLut_ = std::make_unique<JetLUT>();
    coverageLut_ = std::make_unique<ScanCoverageLUT>();
    unitsObserver_ = std::make_unique<UnitsObserver>(*this);
    HDF::RegisterEnums();
    CreateSceneObjects();
    // Registered only after CreateSceneObjects has made the rulers, because a unit change leads
    // straight to UpdateScales.
    UnitsSelector::GetInstance().AddObserver(unitsObserver_.get());
    settingsHistory_ = std::make_shared<SettingsHistory>();
    changeListener_ = std::make_unique<ChangeListener>(this);
}

ModelBase::~ModelBase() {
    // Module and history events must not reach a model being torn down.
    changeListener_.reset();
    // Unregistered while the observer and the rulers still exist; the unit selector is a
    // process-wide singleton that outlives this model.
    UnitsSelector::GetInstance().RemoveObserver(unitsObserver_.get());
    renderer2D_->RemoveAllViewProps();
    renderer3D_->RemoveAllViewProps();
    DestroySceneObjects();
    scanObjectsX_.reset();
    scanObjectsY_.reset();
    crossSectionLut_.reset();
    coverageLut_.reset();
    // The model gives up the VtkOut handed to its constructor here, so the caller must not delete
    // it as well.
    if (vtkOut_ != nullptr)
        vtkOut_->Delete();
    groundTruth_.reset();
    // Balances the New calls of the constructor. It has to come after DestroySceneObjects, which
    // still removes props from both renderers.
    renderer3D_->Delete();
    renderer2D_->Delete();
    unitsObserver_.reset();
}

void ModelBase::ConnectTopView2D() {
    topView2D_->SetInputConnection(topView_->GetOutputPort());
    topView2D_->GetActor()->SetVisibility(1);
}

void ModelBase::CreateSceneObjects() {
    // Take adopts the reference that New returns without adding another, so clearing topView_
    // later is enough to release it.
    topView_ = vtkSmartPointer<TopView>::Take(TopView::New());
    ReplaceSceneObject(topView2D_, renderer2D_, std::make_unique<CutPlane2D>('z'));
    // The loop runs over the addresses of the owning pointers, so that each call can fill the
    // member itself.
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
    // The rulers have to leave both renderers before the set that owns them is destroyed.
    scales_->RemoveFrom(renderer2D_, renderer3D_);
    scales_.reset();
    markers_.reset();
}

void ModelBase::UnitsObserver::OnUnitsChanged(int) { model_.UpdateScales(); }

// The leading colons are needed: inside this class, plain Log means this method, not the global
// logger.
void ModelBase::Log(const std::string& text) const { ::Log::Write(::Log::debug, "ModelBase", text); }

bool ModelBase::IsQuickScan() const { return quickScan_; }

bool ModelBase::HasScanData() const {
    // A quick scan needs data in the X direction only; any other scan counts as loaded once both
    // directions have data.
    return scanObjectsX_->HasData() && (quickScan_ || scanObjectsY_->HasData());
}

bool ModelBase::HasEMData() const { return scan_ && scan_->HasEMData(); }

// The raw pointers from these getters stay owned by the model and must not be deleted.
// GetCurrentScan differs: it shares ownership, so a caller can keep the scan alive.
ModelBase::ScanObjects* ModelBase::GetScanObjectsX() const { return scanObjectsX_.get(); }
ModelBase::ScanObjects* ModelBase::GetScanObjectsY() const { return scanObjectsY_.get(); }
TopView* ModelBase::GetTopView() const { return topView_; }
GroundTruth::Scene* ModelBase::GetGroundTruthScene() const { return groundTruth_.get(); }
std::shared_ptr<HDF::Scan> ModelBase::GetCurrentScan() const { return scan_; }

bool ModelBase::EditsCanBeKept() const { return scan_ && scan_->settingsWritable; }

void ModelBase::GetStartPointPosition(double position[3]) const {
    const SceneDecorations::Position tip = decorations_->GetStartPointPosition();
    std::copy(tip.begin(), tip.end(), position);
}

// A chain's origin is the centre of its first sample, so half a sample is subtracted to reach the
// outer corner. The X chain's spacing serves both directions.
void ModelBase::GetOrigins(Vec3& cornerX, Vec3& cornerY) const {
    scanObjectsX_->chain->GetOrigin(cornerX.data());
    scanObjectsY_->chain->GetOrigin(cornerY.data());
    Vec3 s;
    scanObjectsX_->chain->GetSpacing(s.data());
    // The Y chain's output keeps its second and third axes exchanged.
    const Vec3 halfX{s[0] / 2, s[1] / 2, s[2] / 2};
    // With a spacing of (2, 10, 20), halfX is (1, 5, 10) and halfY is (1, 10, 5).
    const Vec3 halfY{s[0] / 2, s[2] / 2, s[1] / 2};
    for (int i = 0; i < 3; ++i) {
        cornerX[i] -= halfX[i];
        cornerY[i] -= halfY[i];
    }
}

// Exact inverse of GetOrigins; the exchanged axes must match in both. With corners at zero and a
// spacing of (2, 10, 20), the X origin becomes (1, 5, 10) and the Y origin (1, 10, 5).
void ModelBase::PlaceVolumes(const Vec3& cornerX, const Vec3& cornerY) {
    Vec3 s;
    scanObjectsX_->chain->GetSpacing(s.data());
    scanObjectsX_->chain->SetOrigin(cornerX[0] + s[0] / 2, cornerX[1] + s[1] / 2, cornerX[2] + s[2] / 2);
    scanObjectsY_->chain->SetOrigin(cornerY[0] + s[0] / 2, cornerY[1] + s[2] / 2, cornerY[2] + s[1] / 2);
}

void ModelBase::SetOrigins(const Vec3& cornerX, const Vec3& cornerY) {
    PlaceVolumes(cornerX, cornerY);
    // The depth limits first: the top view's slice comes from the limited
    // volumes, and building it runs the stages.
    UpdateDepthRange();
    UpdateTopView();
    UpdateScales();
    Update2DLayout();
    UpdateSumUpLines(processing_.GetSumUpThickness());
}

void ModelBase::SetOrigins(double x0, double x1, double x2, double y0, double y1, double y2) {
    SetOrigins(Vec3{x0, x1, x2}, Vec3{y0, y1, y2});
}

double ModelBase::GetDepthOffset() const { return processing_.GetDepthOffset(); }

// Adds the shift caused by the overlay layers to the offset from the processing settings.
double ModelBase::GetTotalDepthOffset() const { return GetDepthOffset() + overlayDepthShift_; }

void ModelBase::ComputeSpacing(Vec3& spacing) const { spacing = processing_.Spacing(); }

float ModelBase::GetPermittivity() const { return processing_.GetPermittivity(); }

void ModelBase::SetSampleTime(float picoseconds, bool update) {
    processing_.SetSampleTime(picoseconds);
    // The value is read back from the settings, so the global one matches what they actually hold.
    SetGlobalSampleTime(processing_.GetSampleTime());
    // Without update, the chains keep their old spacing and nothing is redone; the caller has to
    // see to both.
    if (!update)
        return;
    // The chains need the new spacing before the dependent steps are redone from it.
    processing_.ApplySpacing(BothChains());
    RedoAfter(ProcessingSettings::Setting::SampleTime);
}

float ModelBase::GetSampleTime() const { return processing_.GetSampleTime(); }

// Stores and publishes the distance only; the chains are not respaced here.
void ModelBase::SetSampleDistance(float mm) {
    processing_.SetSampleDistance(mm);
    SetGlobalSampleDistance(processing_.GetSampleDistance());
}

void ModelBase::SetTrackDistance(float mm) { processing_.SetTrackDistance(mm); }

void ModelBase::SetGazdagFlag(bool on) {
    // The flag goes straight into the chains through a static function, so processing_ itself is
    // not touched by this call.
    ProcessingSettings::SetGazdagFlag(BothChains(), on);
    RedoAfter(ProcessingSettings::Setting::GazdagFlag);
}

void ModelBase::SetUseDedicatedContrastOnRawCutplane(bool on) {
    // The choice is kept in three places: the getter answers from processing_, while each
    // direction holds its own copy. Change them together.
    processing_.SetDedicatedContrastOnRaw(on);
    scanObjectsX_->SetUseDedicatedContrastOnRawCutplane(on);
    scanObjectsY_->SetUseDedicatedContrastOnRawCutplane(on);
}

bool ModelBase::GetUseDedicatedContrastOnRawCutplane() const {
    return processing_.GetDedicatedContrastOnRaw();
}

double ModelBase::GetMaxVisibleDepth() const { return maxVisibleDepth_; }

double ModelBase::GetCursorX() const { return cursorX_; }
double ModelBase::GetCursorY() const { return cursorY_; }
double ModelBase::GetCursorZ() const { return cursorZ_; }

std::string ModelBase::GetComment() const { return comment_; }
