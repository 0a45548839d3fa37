#include "base/vis/CastToFloatFilter.h"

#include "src/Imaging/ParallelFor.h"

#include <vtkDataObject.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkTemplateAliasMacro.h>

vtkStandardNewMacro(CastToFloatFilter);

namespace {

// Each row of the output (of length values) from the same row of the
// input, which may reach further.
template <typename T> void CastRows(vtkImageData* input, int extent[6], int components, float* out) {
    const auto* first = static_cast<const T*>(input->GetScalarPointerForExtent(extent));
    vtkIdType increments[3];
    input->GetIncrements(increments);
    const int rows = extent[3] - extent[2] + 1;
    const int slices = extent[5] - extent[4] + 1;
    const long long values = static_cast<long long>(extent[1] - extent[0] + 1) * components;
    // Whole slices a thread: the output is a fresh array at an open, and
    // threads writing neighbouring rows of it fault in the same pages and
    // queue for the kernel's lock of their page table.
    TPX::ParallelFor(slices, [&](int s) {
        for (int r = 0; r < rows; ++r) {
            const T* in = first + r * increments[1] + s * increments[2];
            float* row = out + (static_cast<long long>(s) * rows + r) * values;
            // Vectorized even where the compiler's cost model at this
            // optimization level would keep the loop scalar.
#pragma omp simd
            for (long long i = 0; i < values; ++i)
                row[i] = static_cast<float>(in[i]);
        }
    });
}

} // namespace

int CastToFloatFilter::RequestInformation(vtkInformation*, vtkInformationVector**,
                                          vtkInformationVector* outputVector) {
    vtkDataObject::SetPointDataActiveScalarInfo(outputVector->GetInformationObject(0), VTK_FLOAT, -1);
    return 1;
}

int CastToFloatFilter::RequestData(vtkInformation*, vtkInformationVector** inputVector,
                                   vtkInformationVector* outputVector) {
    vtkImageData* input = vtkImageData::GetData(inputVector[0]);
    vtkImageData* output = vtkImageData::GetData(outputVector);
    vtkInformation* outInfo = outputVector->GetInformationObject(0);
    int extent[6];
    outInfo->Get(vtkStreamingDemandDrivenPipeline::UPDATE_EXTENT(), extent);
    if (extent[1] < extent[0] || extent[3] < extent[2] || extent[5] < extent[4])
        return 1;
    output->SetExtent(extent);
    // Every value is written below.
    outputs_.AllocateScalars(output, outInfo);
    auto* out = static_cast<float*>(output->GetScalarPointer());
    const int components = input->GetNumberOfScalarComponents();
    switch (input->GetScalarType()) {
        vtkTemplateAliasMacro(CastRows<VTK_TT>(input, extent, components, out));
    default:
        vtkErrorMacro(<< "Cannot cast values of type " << input->GetScalarTypeAsString());
        return 0;
    }
    return 1;
}
