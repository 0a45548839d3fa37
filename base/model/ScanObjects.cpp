/*
 * Wires up one scan direction: the chain's output feeds the iso-surface, the outline and the cut
 * plane, and the cut plane's output feeds the 2D section image. SetInput gives the chain a volume,
 * then ConnectScene links the objects and shows or hides them. SetCrossSectionData moves only the
 * cut plane, and the section image behind it, to another stage of the chain. Slice index and stage
 * type are kept here, so that the index can be applied again after a reconnection. The renderers
 * are read through the model's pointers at each use.
 */
#include "base/model/ScanObjects.h"

#include "base/model/SceneObjectField.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/ReusedOutputArrays.h"
#include "base/vis/SceneObjects.h"

#include <vtkActor.h>
#include <vtkAlgorithmOutput.h>
#include <vtkDataObject.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkInformation.h>
#include <vtkIntArray.h>
#include <vtkMapper.h>
#include <vtkRenderer.h>

#include <unordered_set>

namespace {
// Adds the prop when the direction shows data, takes it out otherwise.
void Show(vtkRenderer* renderer, vtkProp* prop, bool shown) {
    if (renderer == nullptr)
        return;
    if (shown)
        renderer->AddActor(prop);
    else
        renderer->RemoveActor(prop);
}

// Frees the data the algorithm and everything it reads from holds; an
// algorithm asked again runs anew, into the arrays its stages let go of. A
// source keeps its data, from which it tells the pipeline its extent.
void ReleaseUpstream(vtkAlgorithm* algorithm, std::unordered_set<vtkAlgorithm*>& released) {
    // Ends that share upstream filters meet here: the set stops the walk at an algorithm already
    // released. Null is an end without a producer or mapper.
    if (algorithm == nullptr || algorithm->GetNumberOfInputPorts() == 0 || !released.insert(algorithm).second)
        return;
    // A port whose output was not made yet has no data object, hence the test.
    for (int port = 0; port < algorithm->GetNumberOfOutputPorts(); ++port)
        if (vtkDataObject* data = algorithm->GetOutputInformation(port)->Get(vtkDataObject::DATA_OBJECT()))
            data->ReleaseData();
    ReusedOutputArrays::Forget(algorithm);
    for (int port = 0; port < algorithm->GetNumberOfInputPorts(); ++port)
        for (int connection = 0; connection < algorithm->GetNumberOfInputConnections(port); ++connection)
            ReleaseUpstream(algorithm->GetInputAlgorithm(port, connection), released);
}

vtkAlgorithm* ProducerOf(vtkAlgorithmOutput* port) { return port ? port->GetProducer() : nullptr; }
} // namespace

ModelBase::ScanObjects::ScanObjects(ModelBase* owner, vtkRenderer** places3D, vtkRenderer** places2D, int dir)
    : renderer3D(places3D), renderer2D(places2D), direction(dir), model(owner) {
    // The direction gives the axis letter: 'x' + 0 is 'x', 'x' + 1 is 'y'.
    ReplaceSceneObject(sectionImage, *renderer2D, std::make_unique<CutPlane2D>(static_cast<char>('x' + dir)));
    ReplaceSceneObject(cutPlane, *renderer3D, std::make_unique<CutPlane>(dir == 1, nullptr));
    ReplaceSceneObject(outline, *renderer3D);
    ReplaceSceneObject(isoSurface, *renderer3D);
    chain = std::make_unique<PreProcessScan>(dir == 1);
}

// The scene objects go first, while the chain they read from still exists; the model's renderer
// places must still be readable here.
ModelBase::ScanObjects::~ScanObjects() {
    RemoveSceneObject(sectionImage, *renderer2D);
    RemoveSceneObject(cutPlane, *renderer3D);
    RemoveSceneObject(outline, *renderer3D);
    RemoveSceneObject(isoSurface, *renderer3D);
    chain.reset();
}

void ModelBase::ScanObjects::SetInput(vtkSmartPointer<vtkImageData> volume, vtkIntArray* firstValid,
                                      vtkIntArray* validLength) {
    // The chain comes first, since ConnectScene shows or hides the props by HasData, which asks
    // the chain.
    chain->SetInput(std::move(volume), firstValid, validLength);
    ConnectScene();
}

void ModelBase::ScanObjects::ReleaseData() {
    std::unordered_set<vtkAlgorithm*> released;
    // The walk starts at the chain's own ports too, because a stage that no object shows is not
    // reached from any mapper.
    for (vtkAlgorithm* end : {static_cast<vtkAlgorithm*>(isoSurface->GetActor()->GetMapper()),
                              static_cast<vtkAlgorithm*>(outline->GetActor()->GetMapper()),
                              static_cast<vtkAlgorithm*>(cutPlane->GetActor()->GetMapper()),
                              static_cast<vtkAlgorithm*>(sectionImage->GetActor()->GetMapper()),
                              ProducerOf(chain->GetOutputPort()), ProducerOf(chain->GetStageOutputPort()),
                              ProducerOf(chain->GetSummedOutputPort())})
        ReleaseUpstream(end, released);
}

bool ModelBase::ScanObjects::HasData() const { return chain && chain->HasInput(); }

bool ModelBase::ScanObjects::IsSurfaceShown() const {
    vtkActor* actor = isoSurface->GetActor();
    return HasData() && *renderer3D != nullptr && (*renderer3D)->HasViewProp(actor) &&
           actor->GetVisibility() != 0;
}

// The section image is left out, as it lives in the 2D view.
void ModelBase::ScanObjects::SetPosition(const double& x, const double& y, const double& z) {
    isoSurface->GetActor()->SetPosition(x, y, z);
    outline->GetActor()->SetPosition(x, y, z);
    cutPlane->GetActor()->SetPosition(x, y, z);
}

void ModelBase::ScanObjects::GetExtent(int extent[6]) const { chain->GetExtent(extent); }

void ModelBase::ScanObjects::GetSpacing(Vec3& spacing) const { chain->GetSpacing(spacing.data()); }

void ModelBase::ScanObjects::GetSize(Vec3& size) const {
    size = {0.0, 0.0, 0.0};
    if (!HasData())
        return;
    Vec3 spacing;
    GetSpacing(spacing);
    // The outline is brought up to date first, so that the bounds belong to the current volume.
    outline->Update();
    double bounds[6];
    outline->GetActor()->GetMapper()->GetBounds(bounds);
    // One spacing is added per axis: bounds 495 mm apart at a spacing of 5 mm give 500 mm.
    size = {bounds[1] - bounds[0] + spacing[0], bounds[3] - bounds[2] + spacing[1],
            bounds[5] - bounds[4] + spacing[2]};
    // Axis 0 is depth; a stage that starts above the processed volume makes the size that much
    // deeper.
    size[0] += GetStageDepthShift();
}

void ModelBase::ScanObjects::SetCrossSectionPos(std::int32_t index) {
    if (!HasData())
        return;
    // Kept as asked for, not as clamped, so a later reapplication starts from the requested index
    // again. Without data the old index stays.
    crossSectionPos = index;
    cutPlane->SetSliceIndex(index);
    sectionImage->SetSliceIndex(index);
}

void ModelBase::ScanObjects::SetContrast(std::int32_t percent) {
    // The chain takes a signed byte, so only -128 to 127 arrive unchanged.
    chain->SetContrast(static_cast<std::int8_t>(percent));
}

void ModelBase::ScanObjects::ReapplyCrossSectionPos() { SetCrossSectionPos(crossSectionPos); }

double ModelBase::ScanObjects::GetStageDepthShift() const {
    if (crossSectionData != Gained && crossSectionData != Filtered && crossSectionData != Raw)
        return 0.0;
    Vec3 spacing;
    GetSpacing(spacing);
    // A time zero of 12 samples at a depth spacing of 2.5 mm gives 30 mm; the default and focused
    // outputs took the early return with 0.
    return chain->GetTimeZero() * spacing[0];
}

bool ModelBase::ScanObjects::SetCrossSectionData(std::int32_t type, bool force) {
    // Force repeats the work for an unchanged type, but a type outside Default to Raw is refused
    // even then.
    if ((!force && type == crossSectionData) || type < Default || type > Raw)
        return false;
    // Set before the port is chosen and the shift computed, because GetStageDepthShift reads the
    // type from this field.
    crossSectionData = type;
    vtkAlgorithmOutput* port = nullptr;
    switch (type) {
    case Focused:
        port = chain->SelectFocusedOutput();
        break;
    case Gained:
        port = chain->SelectGainedOutput();
        break;
    case Filtered:
        port = chain->SelectFilteredOutput();
        break;
    case Raw:
        port = chain->SelectRawOutput();
        break;
    default:
        port = chain->GetOutputPort();
        break;
    }
    cutPlane->SetInputConnection(port);
    sectionImage->SetInputConnection(cutPlane->GetOutputPort());
    // Negative, since the stage reaches above the processed volume: a shift of 30 mm is passed on
    // as -30.
    chain->SetStageOutputShift(-GetStageDepthShift());
    UpdateDepthLimit();
    ReapplyCrossSectionPos();
    return true;
}

void ModelBase::ScanObjects::Update() {
    if (HasData())
        chain->Update();
}

void ModelBase::ScanObjects::SetUseDedicatedContrastOnRawCutplane(bool on) { chain->SetContrastOnRaw(on); }

void ModelBase::ScanObjects::SetPostMigrationStage(vtkSmartPointer<vtkAlgorithm> stage) {
    chain->SetPostMigrationStage(std::move(stage));
}

vtkAlgorithm* ModelBase::ScanObjects::GetPostMigrationStage() const { return chain->GetPostMigrationStage(); }

void ModelBase::ScanObjects::ConnectScene() {
    vtkAlgorithmOutput* port = chain->GetOutputPort();
    isoSurface->SetInputConnection(port);
    outline->SetInputConnection(port);
    // A cut plane that is already connected keeps the stage chosen in SetCrossSectionData; only a
    // fresh one starts on the processed output.
    if (!cutPlane->IsConnected())
        cutPlane->SetInputConnection(port);
    sectionImage->SetInputConnection(cutPlane->GetOutputPort());
    const bool shown = HasData();
    Show(*renderer3D, isoSurface->GetActor(), shown);
    Show(*renderer3D, outline->GetActor(), shown);
    Show(*renderer3D, cutPlane->GetActor(), shown);
    Show(*renderer2D, sectionImage->GetActor(), shown);
    if (shown)
        ReapplyCrossSectionPos();
}
