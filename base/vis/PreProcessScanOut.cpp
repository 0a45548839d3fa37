#include "base/vis/PreProcessScanOut.h"

#include "base/vis/ChainStages.h"
#include "base/vis/ReusedOutputArrays.h"

#include <vtkImageCast.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageClip.h>
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkInformation.h>
#include <vtkStreamingDemandDrivenPipeline.h>

#include <algorithm>

PreProcessScan::Out::Out(bool yDirection) {
    extractor_ = AppendStage(vtkSmartPointer<vtkImageClip>::New());
    // Exactly the kept region, not just a smaller update request.
    extractor_->ClipDataOn();
    auto scaling = vtkSmartPointer<NormalizationCscanFilter>::New();
    scaling->GetParams().Min.Set(0.0f);
    scaling->GetParams().Max.Set(65535.0f);
    AppendStage(scaling);
    auto cast = vtkSmartPointer<ReusingOutput<vtkImageCast>>::New();
    cast->SetOutputScalarTypeToUnsignedShort();
    AppendStage(cast);
    if (yDirection) {
        // The output's y is the input's z and its z the input's y, so that
        // both directions share the scene's horizontal axes.
        auto reslice = vtkSmartPointer<ReusingOutput<vtkImageReslice>>::New();
        reslice->SetResliceAxesDirectionCosines(1, 0, 0, 0, 0, 1, 0, 1, 0);
        AppendStage(reslice);
    }
    changer_ = AppendStage(vtkSmartPointer<vtkImageChangeInformation>::New());
    Connect();
}

PreProcessScan::Out::~Out() = default;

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
