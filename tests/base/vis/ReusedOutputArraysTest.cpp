#include "base/vis/ReusedOutputArrays.h"
#include "base/vis/CastToFloatFilter.h"
#include "tests/base/vis/ShortRamp.h"

#include <gtest/gtest.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <set>

namespace {

// An array held outside the pipeline is left to its holder: the run writes
// into a new one, which the runs after it take.
TEST(ReusedOutputArrays, AnArrayHeldElsewhereIsNotWrittenInto) {
    auto cast = vtkSmartPointer<CastToFloatFilter>::New();
    cast->SetInputData(Ramp(40, 3));
    cast->Update();
    vtkSmartPointer<vtkDataArray> held = cast->GetOutput()->GetPointData()->GetScalars();
    std::set<vtkDataArray*> arrays;
    for (short run = 1; run < 4; ++run) {
        cast->SetInputData(Ramp(40, static_cast<short>(10 * run)));
        cast->Update();
        ExpectRamp(cast->GetOutput(), 40, static_cast<short>(10 * run));
        arrays.insert(cast->GetOutput()->GetPointData()->GetScalars());
    }
    EXPECT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays.count(held), 0u);
    EXPECT_EQ(held->GetComponent(0, 0), 3.0);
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
