#include "base/vis/PreProcessScanOut.h"

#include "base/vis/ChainStages.h"
#include "base/vis/DisplayValuesFilter.h"

#include <vtkImageChangeInformation.h>
#include <vtkImageClip.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkStreamingDemandDrivenPipeline.h>

#include <algorithm>

namespace {
// The summed output's sum-up: a window of one sample leaves the volume as it
// is, so the output then passes the input's voxels on instead of copying the
// whole volume (and keeping two more of them for its runs).
class SumUpPassingSingleSamples : public VerticalSumUpFilter {
public:
    static SumUpPassingSingleSamples* New() { VTK_STANDARD_NEW_BODY(SumUpPassingSingleSamples); }

protected:
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override {
        vtkImageData* input = vtkImageData::GetData(inputVector[0]);
        if (GetParams().WindowLength(input->GetDimensions()[0]) > 1 ||
            (useGlobalErrorFlag && globalErrorFlag))
            return VerticalSumUpFilter::RequestData(request, inputVector, outputVector);
        vtkImageData* output = vtkImageData::GetData(outputVector);
        output->SetExtent(input->GetExtent());
        output->GetPointData()->PassData(input->GetPointData());
        return 1;
    }
};
} // namespace

PreProcessScan::Out::Out(bool yDirection) {
    // Only the extent: the display values are read from the kept range of
    // the chain's result in place.
    extractor_ = AppendStage(vtkSmartPointer<vtkImageClip>::New());
    extractor_->ClipDataOff();
    display_ = AppendStage(vtkSmartPointer<DisplayValuesFilter>::New());
    display_->GetParams().Min.Set(0.0f);
    display_->GetParams().Max.Set(65535.0f);
    // The Y direction's output has its B-scans along y and its traces along
    // z, so that both directions share the scene's horizontal axes.
    display_->SetExchangeYZ(yDirection);
    changer_ = AppendStage(vtkSmartPointer<vtkImageChangeInformation>::New());
    Connect();
}

PreProcessScan::Out::~Out() = default;

void PreProcessScan::Out::ReadConfig() {
    Pipeline::ReadConfig();
    display_->ReadConfig();
}

void PreProcessScan::Out::AddStagesTo(PassedOnVolumes& volumes) const {
    for (const auto& stage : Stages())
        volumes.Add(stage);
}

void PreProcessScan::Out::SetDepthLimit(int samples) {
    // The input's size is known without running the stages before it: a run
    // here would be repeated after the next parameter change anyway.
    if (extractor_->GetNumberOfInputConnections(0) == 0)
        return;
    extractor_->UpdateInformation();
    vtkInformation* input = extractor_->GetInputInformation(0, 0);
    if (!input || !input->Has(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT()))
        return;
    int extent[6];
    input->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), extent);
    if (extent[1] < extent[0])
        return;
    extent[1] = static_cast<int>(std::min<long long>(static_cast<long long>(extent[0]) + samples, extent[1]));
    extractor_->SetOutputWholeExtent(extent);
}

PreProcessScan::SummedOut::SummedOut(bool yDirection) : Out(yDirection) {
    sumUp_ = PrependStage(vtkSmartPointer<SumUpPassingSingleSamples>::New());
    Connect();
}

PreProcessScan::SummedOut::~SummedOut() = default;
