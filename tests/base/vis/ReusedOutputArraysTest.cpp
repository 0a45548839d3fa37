#include "base/vis/ReusedOutputArrays.h"
#include "base/vis/CastToFloatFilter.h"

#include <gtest/gtest.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <set>

namespace {

vtkSmartPointer<vtkImageData> Ramp(int size, short start) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(size, 3, 2);
    image->AllocateScalars(VTK_SHORT, 1);
    auto* v = static_cast<short*>(image->GetScalarPointer());
    for (vtkIdType i = 0; i < image->GetNumberOfPoints(); ++i)
        v[i] = static_cast<short>(start + i);
    return image;
}

// Every value of the float output against the ramp it was cast from.
void ExpectRamp(vtkImageData* output, int size, short start) {
    ASSERT_EQ(output->GetNumberOfPoints(), static_cast<vtkIdType>(size) * 6);
    const auto* v = static_cast<const float*>(output->GetScalarPointer());
    for (vtkIdType i = 0; i < output->GetNumberOfPoints(); ++i)
        ASSERT_EQ(v[i], static_cast<float>(start + i)) << i;
}

// A downstream filter that passes the array on holds it until it runs again:
// the runs alternate between two arrays, every run's values are its own, and
// a new size gets new arrays.
TEST(ReusedOutputArrays, RunsAlternateBetweenTwoArraysWhileDownstreamHoldsOne) {
    auto cast = vtkSmartPointer<CastToFloatFilter>::New();
    auto holder = vtkSmartPointer<vtkImageChangeInformation>::New();
    holder->SetInputConnection(cast->GetOutputPort());
    std::set<vtkDataArray*> arrays;
    vtkDataArray* previous = nullptr;
    for (short run = 0; run < 6; ++run) {
        cast->SetInputData(Ramp(40, static_cast<short>(100 * run)));
        holder->Update();
        vtkImageData* output = holder->GetOutput();
        ExpectRamp(output, 40, static_cast<short>(100 * run));
        vtkDataArray* scalars = output->GetPointData()->GetScalars();
        EXPECT_NE(scalars, previous) << "run " << run << " wrote into the array still held downstream";
        previous = scalars;
        arrays.insert(scalars);
    }
    EXPECT_EQ(arrays.size(), 2u);
    cast->SetInputData(Ramp(50, 7));
    holder->Update();
    ExpectRamp(holder->GetOutput(), 50, 7);
    EXPECT_EQ(arrays.count(holder->GetOutput()->GetPointData()->GetScalars()), 0u);
}

// Nothing downstream holds the output: every run writes into one array.
TEST(ReusedOutputArrays, AnUnheldOutputKeepsItsArray) {
    auto cast = vtkSmartPointer<CastToFloatFilter>::New();
    std::set<vtkDataArray*> arrays;
    for (short run = 0; run < 4; ++run) {
        cast->SetInputData(Ramp(40, static_cast<short>(run)));
        cast->Update();
        ExpectRamp(cast->GetOutput(), 40, static_cast<short>(run));
        arrays.insert(cast->GetOutput()->GetPointData()->GetScalars());
    }
    EXPECT_EQ(arrays.size(), 1u);
}

} // namespace
