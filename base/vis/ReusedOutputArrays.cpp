#include "base/vis/ReusedOutputArrays.h"

#include <vtkDemandDrivenPipeline.h>
#include <vtkPointData.h>

void ReusedOutputArrays::AllocateScalars(vtkImageData* out, vtkInformation* outInfo) {
    // An output released once its consumer has read it keeps no memory
    // between the runs either: the volume's memory goes back to the process.
    if (outInfo->Has(vtkDemandDrivenPipeline::RELEASE_DATA()) &&
        outInfo->Get(vtkDemandDrivenPipeline::RELEASE_DATA()) != 0) {
        kept_[0] = kept_[1] = nullptr;
        out->AllocateScalars(outInfo);
        return;
    }
    const int type = vtkImageData::GetScalarType(outInfo);
    const int components = vtkImageData::GetNumberOfScalarComponents(outInfo);
    const vtkIdType tuples = out->GetNumberOfPoints();
    // The output may still hold its last scalars: they count as free.
    vtkDataArray* last = out->GetPointData()->GetScalars();
    const auto unshared = [last](vtkDataArray* array) {
        return array->GetReferenceCount() == (array == last ? 2 : 1);
    };
    // An array's memory holds its size in values; fewer tuples keep it.
    const vtkIdType values = tuples * components;
    const auto fits = [values](vtkDataArray* array) {
        return array->GetSize() >= values && array->GetSize() - values <= values / 8;
    };
    for (int i = 0; i < 2; ++i) {
        vtkDataArray* array = kept_[i];
        if (array && unshared(array) && array->GetDataType() == type &&
            array->GetNumberOfComponents() == components && fits(array)) {
            array->SetNumberOfTuples(tuples);
            out->GetPointData()->SetScalars(array);
            array->Modified();
            older_ = 1 - i;
            return;
        }
    }
    out->AllocateScalars(outInfo);
    // A kept array that nothing else holds is of no use at this size; else
    // the older one gives way.
    int slot = older_;
    for (int i = 0; i < 2; ++i)
        if (!kept_[i] || kept_[i]->GetReferenceCount() == 1)
            slot = i;
    kept_[slot] = out->GetPointData()->GetScalars();
    older_ = 1 - slot;
}
