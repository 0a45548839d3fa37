#include "base/model/Model.h"

#include "base/groundtruth/Scene.h"
#include "base/model/ScanObjects.h"
#include "base/model/SceneObjectField.h"
#include "base/vis/GlobalSampling.h"
#include "base/vis/LookupTable.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/VtkOut.h"
#include "common/AppModules.h"
#include "common/UnitsSelector.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <thread>
#include <vector>

namespace {
// A model still alive at exit leaves the unit system and the module list in
// its destructor, so they must be made before its holder: function statics
// go in the reverse order of their making.
std::unique_ptr<Model>& Instance() {
    UnitsSelector::GetInstance();
    App::Modules::GetInstance();
    static std::unique_ptr<Model> instance;
    return instance;
}

// The widened tolerance lets the objects inside show through.
constexpr std::uint8_t OuterToleranceOpacity = 64;

// A ground-truth group coloured as its colour setter does: the change is
// announced and a render asked for.
std::unique_ptr<GenericPolyData> MakeGroundTruthActor(Model& model, vtkRenderer* renderer, std::uint8_t r,
                                                      std::uint8_t g, std::uint8_t b) {
    auto object = std::make_unique<GenericPolyData>();
    renderer->AddActor(object->GetActor());
    object->SetColor(r, g, b);
    model.NotifyChange(ModelBase::Colors);
    model.RequestRender();
    return object;
}

// Each direction's surface takes VTK's serial normals filter about a fifth
// of a chain pass on all threads: two shown surfaces due are made side by
// side. Their volumes come first, on this thread, as the chains run on all
// threads and tell their progress from here.
void BuildShownSurfaces(ModelBase::ScanObjects& x, ModelBase::ScanObjects& y) {
    std::vector<IsoSurface*> stale;
    for (ModelBase::ScanObjects* objects : {&x, &y}) {
        if (!objects->IsSurfaceShown())
            continue;
        objects->isoSurface->UpdateInput();
        if (objects->isoSurface->IsStale())
            stale.push_back(objects->isoSurface.get());
    }
    // One alone is made where it is drawn.
    if (stale.size() != 2)
        return;
    std::jthread other([surface = stale.back()] { surface->Build(); });
    stale.front()->Build();
}

void RenderWindowOf(vtkRenderer* renderer, bool enabled) {
    if (enabled && renderer->GetRenderWindow() != nullptr)
        renderer->GetRenderWindow()->Render();
}
} // namespace

ModelBase* Model::GetInstance() {
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<Model>();
    return instance.get();
}

void Model::DeleteInstance() { Instance().reset(); }

Model::Model() : ModelBase(VtkOut::New()) {
    vtkOutputWindow::SetInstance(vtkOut_);
    scanObjectsX_->cutPlane->SetLookupTable(*crossSectionLut_);
    scanObjectsY_->cutPlane->SetLookupTable(*crossSectionLut_);
    SetCrossSectionXVisible(false);
    SetCrossSectionYVisible(false);
    SetCrossSectionZVisible(false);
    rebars_ = MakeGroundTruthActor(*this, renderer3D_, 128, 128, 128);
    plates_ = MakeGroundTruthActor(*this, renderer3D_, 128, 128, 255);
    outerTolerance_ = MakeGroundTruthActor(*this, renderer3D_, 255, 0, 0);
    outerTolerance_->SetOpacity(OuterToleranceOpacity);
    SetGlobalSampleTime(processing_.GetSampleTime());
    SetGlobalSampleDistance(processing_.GetSampleDistance());
    SetUseDedicatedContrastOnRawCutplane(true);
}

Model::~Model() {
    views_.clear();
    for (auto* object : {&rebars_, &plates_, &outerTolerance_})
        RemoveSceneObject(*object, renderer3D_);
}

void Model::SetRenderingEnabled(bool render3D, bool render2D) {
    render3D_ = render3D;
    render2D_ = render2D;
}

vtkImageActor* Model::GetTopView2DActor() const { return topView2D_->GetActor(); }
vtkImageActor* Model::GetCutPlane2DActorX() const { return scanObjectsX_->sectionImage->GetActor(); }
vtkImageActor* Model::GetCutPlane2DActorY() const { return scanObjectsY_->sectionImage->GetActor(); }
vtkActor* Model::GetSumUpEdgeLineX() const {
    return decorations_->GetLine(SceneDecorations::Line::SlabLowerX).GetActor();
}
vtkActor* Model::GetSumUpEdgeLineY() const {
    return decorations_->GetLine(SceneDecorations::Line::SlabLowerY).GetActor();
}
vtkActor* Model::GetSumUpEdgeMarkerX() const {
    return decorations_->GetMark(SceneDecorations::Mark::SlabMarkerLower).GetActor();
}

void Model::Render() {
    if (!scanObjectsX_->HasData())
        return;
    if (render3D_ && renderer3D_->GetRenderWindow() != nullptr)
        BuildShownSurfaces(*scanObjectsX_, *scanObjectsY_);
    RenderWindowOf(renderer3D_, render3D_);
    // A moved depth slice or section moves its picture across the 2D view's
    // depth: the range is made to hold it here, before the picture is drawn,
    // so that the view need not draw it again.
    renderer2D_->ResetCameraClippingRange();
    RenderWindowOf(renderer2D_, render2D_);
    RefreshViews();
}

void Model::SetupScene() {
    renderer2D_->GetActiveCamera()->ParallelProjectionOn();
    // The cameras below are fitted to the scene with its top view.
    BuildTopView();
    SetPolyData(*rebars_, groundTruth_->GetRebarPolyData());
    SetPolyData(*plates_, groundTruth_->GetPlatePolyData());
    SetPolyData(*outerTolerance_, groundTruth_->GetOuterTolerancePolyData());
    for (auto* object : {rebars_.get(), plates_.get(), outerTolerance_.get()})
        renderer3D_->AddActor(object->GetActor());
    SetGridVisible(decorations_->IsShown(SceneDecorations::Line::SurfaceX));
    Update2DLayout();
    UpdateCursorGraphics();
    scanObjectsY_->sectionImage->GetActor()->SetVisibility(IsQuickScan() ? 0 : 1);
    RequestRender();
    scanObjectsX_->ReapplyCrossSectionPos();
    scanObjectsY_->ReapplyCrossSectionPos();
    RequestRender();
    // Both fits take in the bounds of the surfaces shown.
    BuildShownSurfaces(*scanObjectsX_, *scanObjectsY_);
    if (cameraRestored_)
        renderer3D_->ResetCameraClippingRange();
    else
        renderer3D_->ResetCamera();
    renderer2D_->ResetCamera();
    NotifyChange(SceneData);
}
