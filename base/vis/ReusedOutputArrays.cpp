#include "base/vis/ReusedOutputArrays.h"

#include <vtkAlgorithm.h>
#include <vtkDemandDrivenPipeline.h>
#include <vtkPointData.h>

void ReusedOutputArrays::AllocateScalars(vtkImageData* out, vtkInformation* outInfo) {
    // An output released once its consumer has read it keeps no memory
    // between the runs either: the volume's memory goes back to the process.
    if (outInfo->Has(vtkDemandDrivenPipeline::RELEASE_DATA()) &&
        outInfo->Get(vtkDemandDrivenPipeline::RELEASE_DATA()) != 0) {
        kept_ = nullptr;
        out->AllocateScalars(outInfo);
        return;
    }
    const int type = vtkImageData::GetScalarType(outInfo);
    const int components = vtkImageData::GetNumberOfScalarComponents(outInfo);
    const vtkIdType tuples = out->GetNumberOfPoints();
    // The output may still hold its last scalars: they count as free.
    vtkDataArray* last = out->GetPointData()->GetScalars();
    // An array's memory holds its size in values; fewer tuples keep it.
    const vtkIdType values = tuples * components;
    if (kept_ && kept_->GetReferenceCount() == (kept_ == last ? 2 : 1) && kept_->GetDataType() == type &&
        kept_->GetNumberOfComponents() == components && kept_->GetSize() >= values &&
        kept_->GetSize() - values <= values / 8) {
        kept_->SetNumberOfTuples(tuples);
        out->GetPointData()->SetScalars(kept_);
        kept_->Modified();
        return;
    }
    out->AllocateScalars(outInfo);
    kept_ = out->GetPointData()->GetScalars();
}

void ReusedOutputArrays::Forget(vtkAlgorithm* stage) {
    if (auto* keeper = dynamic_cast<Keeper*>(stage))
        keeper->GetReusedOutputArrays().Forget();
}
