#include "base/vis/ReusedOutputArrays.h"
#include "base/vis/CastToFloatFilter.h"
#include "tests/base/vis/ShortRamp.h"

#include <gtest/gtest.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include <cstdint>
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

// A stage that runs after another let go of its output writes into that
// output's array. Each test has a size of its own: the arrays are the
// process's.
TEST(ReusedOutputArrays, AStageTakesTheArrayAnotherLetGoOf) {
    auto first = vtkSmartPointer<CastToFloatFilter>::New();
    first->SetInputData(Ramp(41, 1));
    first->Update();
    vtkDataArray* array = first->GetOutput()->GetPointData()->GetScalars();
    first->GetOutput()->ReleaseData();
    const std::uint64_t made = ReusedOutputArrays::Made();
    auto second = vtkSmartPointer<CastToFloatFilter>::New();
    second->SetInputData(Ramp(41, 2));
    second->Update();
    ExpectRamp(second->GetOutput(), 41, 2);
    EXPECT_EQ(second->GetOutput()->GetPointData()->GetScalars(), array);
    EXPECT_EQ(ReusedOutputArrays::Made(), made);
}

// A free array of another size would only keep its memory from the new one.
TEST(ReusedOutputArrays, AFreeArrayOfAnotherSizeIsLetGoOfForANewOne) {
    auto small = vtkSmartPointer<CastToFloatFilter>::New();
    small->SetInputData(Ramp(43, 1));
    small->Update();
    vtkWeakPointer<vtkDataArray> free = small->GetOutput()->GetPointData()->GetScalars();
    small->GetOutput()->ReleaseData();
    ASSERT_NE(free, nullptr);
    auto large = vtkSmartPointer<CastToFloatFilter>::New();
    large->SetInputData(Ramp(430, 1));
    large->Update();
    ExpectRamp(large->GetOutput(), 430, 1);
    EXPECT_EQ(free, nullptr);
}

// An eighth more than a run needs is kept for it; more is another size.
TEST(ReusedOutputArrays, ARunUpToAnEighthSmallerWritesIntoTheArray) {
    const struct {
        int size;
        bool same;
    } runs[] = {{64, true}, {57, true}, {56, false}};
    for (const auto& run : runs) {
        auto cast = vtkSmartPointer<CastToFloatFilter>::New();
        cast->SetInputData(Ramp(64, 1));
        cast->Update();
        vtkDataArray* array = cast->GetOutput()->GetPointData()->GetScalars();
        cast->SetInputData(Ramp(run.size, 2));
        cast->Update();
        ExpectRamp(cast->GetOutput(), run.size, 2);
        EXPECT_EQ(cast->GetOutput()->GetPointData()->GetScalars() == array, run.same) << run.size;
    }
}

} // namespace
