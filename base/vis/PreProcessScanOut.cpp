#include "base/vis/PreProcessScanOut.h"

#include "base/vis/ChainStages.h"
#include "base/vis/DisplayValuesFilter.h"

#include <vtkImageChangeInformation.h>
#include <vtkImageClip.h>
#include <vtkInformation.h>
#include <vtkStreamingDemandDrivenPipeline.h>

#include <algorithm>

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
    sumUp_ = PrependStage(vtkSmartPointer<VerticalSumUpFilter>::New());
    Connect();
}

PreProcessScan::SummedOut::~SummedOut() = default;
