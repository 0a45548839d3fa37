#include "base/vis/PreProcessScan.h"

#include "base/vis/CastToFloatFilter.h"
#include "base/vis/ChainStages.h"
#include "base/vis/PreProcessScanOut.h"
#include "base/vis/StageProgress.h"

#include <vtkAlgorithmOutput.h>
#include <vtkCommand.h>
#include <vtkDataObject.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageContinuousDilate3D.h>
#include <vtkImageContinuousErode3D.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkIntArray.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr float defaultAntennaOffset = 0.046f; // metres
constexpr std::uint8_t defaultTimeZero = 1;
constexpr float defaultPermittivity = 6.3f;

// The chain's erode and dilate: with the one-voxel kernel of smoothing off
// each leaves the volume as it is, so the output then passes the input's
// voxels on instead of running the kernel over the whole volume.
template <typename Morphology> class SkippedWhenSingleVoxel : public Morphology {
public:
    static SkippedWhenSingleVoxel* New() { VTK_STANDARD_NEW_BODY(SkippedWhenSingleVoxel); }

protected:
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override {
        const int* kernel = this->GetKernelSize();
        if (kernel[0] != 1 || kernel[1] != 1 || kernel[2] != 1)
            return Morphology::RequestData(request, inputVector, outputVector);
        vtkImageData* input = vtkImageData::GetData(inputVector[0]);
        vtkImageData* output = vtkImageData::GetData(outputVector);
        output->SetExtent(input->GetExtent());
        output->GetPointData()->PassData(input->GetPointData());
        return 1;
    }
};

template <typename Filter> Filter* As(vtkAlgorithm* stage) { return Filter::SafeDownCast(stage); }

// The parameters every migration has, whichever migration the stage runs.
TPX::AlgoParamMigrationBase* MigrationParams(vtkAlgorithm* stage) {
    if (auto* fk = FkMigrationFilter::SafeDownCast(stage))
        return &fk->GetParams();
    if (auto* gazdag = GazdagMigrationFilter::SafeDownCast(stage))
        return &gazdag->GetParams();
    if (auto* kirchhoff = KirchhoffMigrationFilter::SafeDownCast(stage))
        return &kirchhoff->GetParams();
    return nullptr;
}

// The step a window shows while a stage runs.
const char* StepOf(vtkAlgorithm* stage) {
    if (MigrationParams(stage) || Mig2PostFilter::SafeDownCast(stage))
        return "Migration…";
    if (BgRemovalFilter::SafeDownCast(stage))
        return "Background removal…";
    if (EnergyCorrectionFilter::SafeDownCast(stage) || AutoGainFilter::SafeDownCast(stage))
        return "Gain…";
    if (vtkImageContinuousErode3D::SafeDownCast(stage) || vtkImageContinuousDilate3D::SafeDownCast(stage))
        return "Smoothing…";
    return "Preprocessing…";
}

void CopyBscanInfo(vtkAlgorithm* stage, vtkIntArray* firstValid, vtkIntArray* validCount) {
    auto* filter = vtkTPXSimpleImageToImageFilter::SafeDownCast(stage);
    if (!filter)
        return;
    if (firstValid)
        filter->GetBscanInfoFirstValidIdx()->DeepCopy(firstValid);
    if (validCount)
        filter->GetBscanInfoValidLen()->DeepCopy(validCount);
}
} // namespace

PreProcessScan::PreProcessScan(bool yDirection) : yDirection_(yDirection) {
    timeZero_ = vtkSmartPointer<TimeZeroDetectionFilter>::New();
    bistatic_ = vtkSmartPointer<BistaticCorrectionFilter>::New();
    bgRemoval_ = vtkSmartPointer<BgRemovalFilter>::New();
    autoGain_ = vtkSmartPointer<AutoGainFilter>::New();
    vtkSmartPointer<vtkImageContinuousErode3D> erode =
        vtkSmartPointer<SkippedWhenSingleVoxel<vtkImageContinuousErode3D>>::New();
    vtkSmartPointer<vtkImageContinuousDilate3D> dilate =
        vtkSmartPointer<SkippedWhenSingleVoxel<vtkImageContinuousDilate3D>>::New();
    fkMigration_ = vtkSmartPointer<FkMigrationFilter>::New();
    gazdagMigration_ = vtkSmartPointer<GazdagMigrationFilter>::New();
    kirchhoffMigration_ = vtkSmartPointer<KirchhoffMigrationFilter>::New();
    mig2Post_ = vtkSmartPointer<Mig2PostFilter>::New();
    contrast_ = vtkSmartPointer<SetContrastBscanFilter>::New();
    clipper_ = vtkSmartPointer<BorderClearingFilter>::New();
    migration_ = fkMigration_;
    postMigration_ = mig2Post_;

    stageOut_ = std::make_unique<Out>(yDirection);
    mainOut_ = std::make_unique<Out>(yDirection);
    summedOut_ = std::make_unique<SummedOut>(yDirection);

    AppendStage(vtkSmartPointer<CastToFloatFilter>::New());
    AppendStage(timeZero_);
    AppendStage(vtkSmartPointer<NormalizationBscanFilter>::New());
    AppendStage(bistatic_);
    AppendStage(vtkSmartPointer<OffsetRemovalFilter>::New());
    AppendStage(bgRemoval_);
    AppendStage(vtkSmartPointer<EnergyCorrectionFilter>::New());
    AppendStage(autoGain_);
    AppendStage(fkMigration_);
    AppendStage(mig2Post_);
    erode_ = AppendStage(erode);
    dilate_ = AppendStage(dilate);
    Pipeline::Connect();
    for (const auto& stage : Stages())
        ReportStageProgress(stage, StepOf(stage));
    for (vtkAlgorithm* stage :
         {gazdagMigration_.Get(), kirchhoffMigration_.Get(), contrast_.Get(), clipper_.Get()})
        ReportStageProgress(stage, StepOf(stage));
    ReportStageProgress(summedOut_->GetSumUpStage(), "Summing up…");
    for (const auto& stage : Stages())
        passedOn_.Add(stage);
    for (vtkAlgorithm* stage :
         {gazdagMigration_.Get(), kirchhoffMigration_.Get(), contrast_.Get(), clipper_.Get()})
        passedOn_.Add(stage);
    for (Out* out : {stageOut_.get(), mainOut_.get(), static_cast<Out*>(summedOut_.get())})
        out->AddStagesTo(passedOn_);
    inputRunTag_ = Stages().front()->AddObserver(vtkCommand::StartEvent, this,
                                                 &PreProcessScan::ReleaseOutputsAfterMigration);

    vtkAlgorithmOutput* port = LastStage()->GetOutputPort(0);
    stageOut_->SetInputConnection(port);
    mainOut_->SetInputConnection(port);
    summedOut_->SetInputConnection(port);
    ReleaseOutputsBefore(LastStage());

    As<BistaticCorrectionFilter>(bistatic_)->GetParams().AntennaOffset.Set(defaultAntennaOffset);
    SetTimeZero(defaultTimeZero);
    SetPermittivity(defaultPermittivity);
    SetAutoGainDeep(false);
    erode_->SetKernelSize(1, 1, 1);
    dilate_->SetKernelSize(1, 1, 1);
    SetBgRemovalMedian();
    SetSumUpThickness(1);
    SetSumUpMax();
}

PreProcessScan::~PreProcessScan() { Stages().front()->RemoveObserver(inputRunTag_); }

std::size_t PreProcessScan::IndexOf(vtkAlgorithm* stage) const {
    const auto& stages = Stages();
    const auto found =
        std::find_if(stages.begin(), stages.end(), [&](const auto& s) { return s.Get() == stage; });
    return static_cast<std::size_t>(found - stages.begin());
}

vtkAlgorithmOutput* PreProcessScan::GetOutputPort() { return mainOut_->GetOutputPort(); }

vtkDataObject* PreProcessScan::GetOutputDataObject() { return mainOut_->GetOutputDataObject(); }

vtkImageData* PreProcessScan::GetImageOutput() { return mainOut_->GetImageOutput(); }

void PreProcessScan::GetExtent(int extent[6]) {
    if (hasInput_)
        mainOut_->GetExtent(extent);
}

void PreProcessScan::GetSpacing(double spacing[3]) {
    if (hasInput_) {
        mainOut_->GetSpacing(spacing);
        return;
    }
    std::fill(spacing, spacing + 3, 1.0);
}

void PreProcessScan::Connect() {
    if (input_)
        SetInputData(input_);
    Pipeline::Connect();
    mainOut_->Connect();
    stageOut_->Connect();
    summedOut_->Connect();
    vtkAlgorithmOutput* port = Stages().empty() ? nullptr : LastStage()->GetOutputPort(0);
    mainOut_->SetInputConnection(port);
    stageOut_->SetInputConnection(port);
    summedOut_->SetInputConnection(port);
    ReleaseOutputsBefore(LastStage());
}

void PreProcessScan::Update() {
    if (!hasInput_)
        return;
    // The chain's end brings up to date what it reads. A stage asked on its
    // own would run again once its output was released.
    if (vtkAlgorithm* last = LastStage()) {
        last->Update();
        last->UpdateInformation();
        last->UpdateWholeExtent();
    }
    mainOut_->Update();
    stageOut_->Update();
    summedOut_->Update();
}

void PreProcessScan::ReadConfig() {
    Pipeline::ReadConfig();
    for (vtkAlgorithm* migration : {fkMigration_.Get(), gazdagMigration_.Get(), kirchhoffMigration_.Get()})
        if (auto* filter = vtkTPXSimpleImageToImageFilter::SafeDownCast(migration))
            filter->ReadConfig();
    summedOut_->ReadConfig();
}

void PreProcessScan::SetSpacing(const double spacing[3]) {
    const double traces = yDirection_ ? spacing[2] : spacing[1];
    const double bscans = yDirection_ ? spacing[1] : spacing[2];
    for (Out* out : {mainOut_.get(), stageOut_.get(), static_cast<Out*>(summedOut_.get())})
        out->GetInformationChanger()->SetOutputSpacing(spacing[0], traces, bscans);
}

void PreProcessScan::SetOrigin(const double origin[3]) {
    double main[3];
    double stage[3];
    mainOut_->GetInformationChanger()->GetOutputOrigin(main);
    stageOut_->GetInformationChanger()->GetOutputOrigin(stage);
    mainOut_->GetInformationChanger()->SetOutputOrigin(origin[0], origin[1], origin[2]);
    summedOut_->GetInformationChanger()->SetOutputOrigin(origin[0], origin[1], origin[2]);
    stageOut_->GetInformationChanger()->SetOutputOrigin(origin[0] + stage[0] - main[0], origin[1], origin[2]);
}

void PreProcessScan::SetOrigin(double x, double y, double z) {
    const double origin[3] = {x, y, z};
    SetOrigin(origin);
}

void PreProcessScan::GetOrigin(double origin[3]) {
    mainOut_->GetInformationChanger()->GetOutputOrigin(origin);
}

void PreProcessScan::SetInput(vtkSmartPointer<vtkImageData> volume, vtkIntArray* firstValid,
                              vtkIntArray* validCount) {
    if (!volume) {
        hasInput_ = false;
        return;
    }
    input_ = std::move(volume);
    for (const auto& stage : Stages())
        CopyBscanInfo(stage, firstValid, validCount);
    CopyBscanInfo(contrast_, firstValid, validCount);
    SetInputConnection(nullptr);
    SetInputData(input_);
    const bool hadInput = hasInput_;
    Connect();
    if (hadInput)
        Update();
    hasInput_ = true;
}

void PreProcessScan::ReleaseInput() {
    if (!hasInput_ && input_)
        input_->ReleaseData();
}

int PreProcessScan::GetInputSampleCount() const { return hasInput_ ? input_->GetDimensions()[0] : 0; }

void PreProcessScan::SetTimeZero(std::uint8_t sample) {
    As<BistaticCorrectionFilter>(bistatic_)->GetParams().TimeZero.Set(sample);
    As<BgRemovalFilter>(bgRemoval_)->GetParams().TimeZero.Set(sample);
    if (auto* params = MigrationParams(migration_))
        params->TimeZero.Set(sample);
}

std::uint8_t PreProcessScan::GetTimeZero() {
    return static_cast<std::uint8_t>(As<BistaticCorrectionFilter>(bistatic_)->GetParams().TimeZero.Get());
}

void PreProcessScan::SetPermittivity(float permittivity) {
    // The bistatic stage re-runs even for an unchanged value: whole-value
    // assignment always notifies.
    As<BistaticCorrectionFilter>(bistatic_)->GetParams().Permittivity =
        TPX::ObservableValue<float>(permittivity, nullptr);
    if (auto* params = MigrationParams(migration_))
        params->Permittivity.Set(permittivity);
}

float PreProcessScan::GetPermittivity() {
    return As<BistaticCorrectionFilter>(bistatic_)->GetParams().Permittivity.Get();
}

void PreProcessScan::SetOverlays(const std::string& overlays) {
    if (auto* params = MigrationParams(migration_))
        params->Overlays.Set(overlays);
}

std::string PreProcessScan::GetOverlays() {
    return As<KirchhoffMigrationFilter>(kirchhoffMigration_)->GetParams().Overlays.Get();
}

void PreProcessScan::SetAntennaOffset(int millimetres) {
    if (auto* bistatic = As<BistaticCorrectionFilter>(bistatic_))
        bistatic->GetParams().AntennaOffset.Set(static_cast<float>(millimetres) / 1000.0f);
}

int PreProcessScan::GetAntennaOffset() {
    auto* bistatic = As<BistaticCorrectionFilter>(bistatic_);
    return bistatic ? static_cast<int>(std::lround(bistatic->GetParams().AntennaOffset.Get() * 1000.0f)) : 0;
}

void PreProcessScan::SetBgRemovalMedian() {
    As<BgRemovalFilter>(bgRemoval_)->GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::median);
}

void PreProcessScan::SetBgRemovalClassify() {
    As<BgRemovalFilter>(bgRemoval_)->GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::classify);
}

void PreProcessScan::SetBgRemovalHighpass() {
    As<BgRemovalFilter>(bgRemoval_)->GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::highpass);
}

void PreProcessScan::SetBgRemovalSurface() {
    As<BgRemovalFilter>(bgRemoval_)->GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::surface);
}

int PreProcessScan::GetBgRemovalAlgorithm() {
    return As<BgRemovalFilter>(bgRemoval_)->GetParams().Algorithm.Get();
}

void PreProcessScan::SetAutoGainDeep(bool deep) {
    As<AutoGainFilter>(autoGain_)->GetParams().UseProgressiveGain.Set(deep);
}

bool PreProcessScan::GetAutoGainDeep() {
    return As<AutoGainFilter>(autoGain_)->GetParams().UseProgressiveGain.Get();
}

void PreProcessScan::SetSumUpThickness(std::uint8_t samples) {
    As<VerticalSumUpFilter>(summedOut_->GetSumUpStage())->GetParams().Thickness.Set(samples);
}

std::uint8_t PreProcessScan::GetSumUpThickness() {
    const int thickness = As<VerticalSumUpFilter>(summedOut_->GetSumUpStage())->GetParams().Thickness.Get();
    return static_cast<std::uint8_t>(std::clamp(thickness, 0, 255));
}

void PreProcessScan::SetSumUpMax() {
    As<VerticalSumUpFilter>(summedOut_->GetSumUpStage())->GetParams().UseMax.Set(true);
}

void PreProcessScan::SetSumUpMean() {
    As<VerticalSumUpFilter>(summedOut_->GetSumUpStage())->GetParams().UseMax.Set(false);
}

bool PreProcessScan::GetSumUpUseMax() {
    return As<VerticalSumUpFilter>(summedOut_->GetSumUpStage())->GetParams().UseMax.Get();
}

void PreProcessScan::SetContrast(std::int8_t percent) {
    const float value = std::clamp(static_cast<int>(percent), 0, 100) / 100.0f;
    As<SetContrastBscanFilter>(contrast_)->GetParams().ContrastValue.Set(value);
}

float PreProcessScan::GetContrast() {
    return As<SetContrastBscanFilter>(contrast_)->GetParams().ContrastValue.Get();
}

void PreProcessScan::SetGazdagUseFFT(bool useFFT) {
    if (migration_ == gazdagMigration_.Get())
        As<GazdagMigrationFilter>(gazdagMigration_)->GetParams().UseFFT.Set(useFFT);
}

void PreProcessScan::SetObjectSmoothing(bool on) {
    const int across = on ? 5 : 1;
    erode_->SetKernelSize(1, 1, across);
    dilate_->SetKernelSize(1, 1, across);
    objectSmoothing_ = on;
}

void PreProcessScan::SetBistaticCorrectionEnabled(bool enabled) {
    const std::size_t index = IndexOf(bistatic_);
    auto& stages = Stages();
    if (index == 0 || index + 1 >= stages.size())
        return;
    vtkAlgorithm* previous = stages[index - 1];
    vtkAlgorithm* next = stages[index + 1];
    if (enabled) {
        bistatic_->SetInputConnection(previous->GetOutputPort(0));
        next->SetInputConnection(bistatic_->GetOutputPort(0));
    } else {
        next->SetInputConnection(previous->GetOutputPort(0));
    }
}

bool PreProcessScan::IsBistaticCorrectionEnabled() {
    const std::size_t index = IndexOf(bistatic_);
    const auto& stages = Stages();
    if (index + 1 >= stages.size() || stages[index + 1]->GetNumberOfInputConnections(0) == 0)
        return false;
    return stages[index + 1]->GetInputConnection(0, 0)->GetProducer() == bistatic_.Get();
}

void PreProcessScan::SetMigration(vtkAlgorithm* stage) {
    if (!stage || stage == migration_)
        return;
    const std::size_t index = IndexOf(migration_);
    auto& stages = Stages();
    if (index >= stages.size())
        return;
    TPX::AlgoParamMigrationBase* from = MigrationParams(migration_);
    TPX::AlgoParamMigrationBase* to = MigrationParams(stage);
    if (from && to) {
        to->TimeZero.Set(from->TimeZero.Get());
        to->Permittivity.Set(from->Permittivity.Get());
        to->Overlays.Set(from->Overlays.Get());
        auto* source = vtkTPXSimpleImageToImageFilter::SafeDownCast(migration_);
        auto* target = vtkTPXSimpleImageToImageFilter::SafeDownCast(stage);
        target->GetBscanInfoFirstValidIdx()->DeepCopy(source->GetBscanInfoFirstValidIdx());
        target->GetBscanInfoValidLen()->DeepCopy(source->GetBscanInfoValidLen());
    }
    stages[index] = stage;
    migration_ = stage;
    if (index + 1 < stages.size())
        stages[index + 1]->SetInputConnection(stage->GetOutputPort(0));
    Connect();
}

void PreProcessScan::UseFkMigration() { SetMigration(fkMigration_); }

void PreProcessScan::UseKirchhoffMigration() { SetMigration(kirchhoffMigration_); }

void PreProcessScan::SetPostMigrationStage(vtkSmartPointer<vtkAlgorithm> stage) {
    if (!stage)
        stage = mig2Post_;
    if (stage == postMigration_)
        return;
    const std::size_t index = IndexOf(postMigration_);
    auto& stages = Stages();
    if (index < stages.size()) {
        stages[index] = stage;
        postMigration_ = stage;
        passedOn_.Add(stage);
        if (index + 1 < stages.size())
            stages[index + 1]->SetInputConnection(stage->GetOutputPort(0));
        Connect();
    }
    Update();
}

void PreProcessScan::FeedStageOutput(vtkAlgorithm* source) {
    stageOut_->SetInputConnection(source->GetOutputPort(0));
    ReleaseOutputsBefore(source == contrast_.Get() ? timeZero_.Get() : source);
}

void PreProcessScan::ReleaseOutputsBefore(vtkAlgorithm* shown) {
    // Each of those stages is read once per run, by the stage after it: a
    // volume apiece that no view and no re-run needs. The post-migration
    // stage's output stays, as what the stages after it run from when the
    // smoothing or a display setting changes; a change at the migration or
    // before it runs the chain from its input.
    for (const auto& stage : Stages()) {
        stage->SetReleaseDataFlag(stage == shown ? 0 : 1);
        if (stage == migration_)
            break;
    }
}

void PreProcessScan::ReleaseOutputsAfterMigration(vtkObject*, unsigned long, void*) {
    // The chain runs from its input: every volume is made anew. Those after
    // the migration, kept for the late re-runs, are out of date; let go of,
    // their arrays take the volumes of the stages before them, and a change
    // of the permittivity holds no volume more than the open. The first
    // stage also runs for a stage output that shows an earlier stage alone:
    // then nothing up to the migration changed since they were made.
    const auto& stages = Stages();
    const std::size_t migration = IndexOf(migration_);
    if (migration + 1 >= stages.size())
        return;
    const vtkMTimeType made = stages[migration + 1]->GetOutputDataObject(0)->GetUpdateTime();
    bool outOfDate = input_ && input_->GetMTime() > made;
    for (std::size_t index = 0; index <= migration && !outOfDate; ++index)
        outOfDate = stages[index]->GetMTime() > made;
    if (!outOfDate)
        return;
    for (std::size_t index = migration + 1; index < stages.size(); ++index)
        passedOn_.Release(stages[index]);
}

vtkAlgorithmOutput* PreProcessScan::SelectRawOutput() {
    vtkAlgorithm* source = timeZero_;
    if (contrastOnRaw_) {
        contrast_->SetInputConnection(timeZero_->GetOutputPort(0));
        source = contrast_;
    }
    FeedStageOutput(source);
    return stageOut_->GetOutputPort();
}

vtkAlgorithmOutput* PreProcessScan::SelectFilteredOutput() {
    FeedStageOutput(bgRemoval_);
    return stageOut_->GetOutputPort();
}

vtkAlgorithmOutput* PreProcessScan::SelectGainedOutput() {
    const auto& stages = Stages();
    const auto gain = std::find_if(stages.begin(), stages.end(), [](const auto& stage) {
        return AutoGainFilter::SafeDownCast(stage) != nullptr;
    });
    if (gain == stages.end())
        return nullptr;
    FeedStageOutput(*gain);
    return stageOut_->GetOutputPort();
}

vtkAlgorithmOutput* PreProcessScan::SelectFocusedOutput() {
    FeedStageOutput(migration_);
    return stageOut_->GetOutputPort();
}

vtkAlgorithmOutput* PreProcessScan::GetStageOutputPort() { return stageOut_->GetOutputPort(); }

vtkAlgorithmOutput* PreProcessScan::GetSummedOutputPort() { return summedOut_->GetOutputPort(); }

void PreProcessScan::SetStageOutputShift(double shift) {
    double main[3];
    mainOut_->GetInformationChanger()->GetOutputOrigin(main);
    stageOut_->GetInformationChanger()->SetOutputOrigin(main[0] + shift, main[1], main[2]);
}

void PreProcessScan::SetDepthLimit(int samples, int shiftSamples) {
    if (!hasInput_)
        return;
    mainOut_->SetDepthLimit(samples);
    stageOut_->SetDepthLimit(samples + shiftSamples);
    summedOut_->SetDepthLimit(samples);
}
