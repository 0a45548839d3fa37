#include "base/vis/PassedOnVolumes.h"
#include "base/vis/CastToFloatFilter.h"
#include "tests/base/vis/ShortRamp.h"

#include <gtest/gtest.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <set>

namespace {

// Two stages after the cast pass its volume on and hold it until they run
// again. They let go of it when the cast starts: every run writes into one
// array, every run's values reach both, and a stage that let go runs again
// when asked, with the cast's last values.
TEST(PassedOnVolumes, TheHoldersLetGoSoThatEveryRunWritesIntoOneArray) {
    auto cast = vtkSmartPointer<CastToFloatFilter>::New();
    auto holder = vtkSmartPointer<vtkImageChangeInformation>::New();
    holder->SetInputConnection(cast->GetOutputPort());
    auto other = vtkSmartPointer<vtkImageChangeInformation>::New();
    other->SetInputConnection(holder->GetOutputPort());
    PassedOnVolumes volumes;
    for (vtkAlgorithm* stage : {static_cast<vtkAlgorithm*>(cast), static_cast<vtkAlgorithm*>(holder),
                                static_cast<vtkAlgorithm*>(other), static_cast<vtkAlgorithm*>(holder)})
        volumes.Add(stage);
    std::set<vtkDataArray*> arrays;
    for (short run = 0; run < 6; ++run) {
        cast->SetInputData(Ramp(40, static_cast<short>(100 * run)));
        // Every other run is asked for through the shorter branch only.
        vtkImageChangeInformation* asked = run % 2 ? holder.Get() : other.Get();
        asked->Update();
        ExpectRamp(asked->GetOutput(), 40, static_cast<short>(100 * run));
        arrays.insert(asked->GetOutput()->GetPointData()->GetScalars());
    }
    EXPECT_EQ(arrays.size(), 1u);
    other->Update();
    ExpectRamp(other->GetOutput(), 40, 500);
    EXPECT_EQ(arrays.count(other->GetOutput()->GetPointData()->GetScalars()), 1u);
    // A new size takes a new array.
    cast->SetInputData(Ramp(50, 7));
    other->Update();
    ExpectRamp(other->GetOutput(), 50, 7);
    EXPECT_EQ(arrays.count(other->GetOutput()->GetPointData()->GetScalars()), 0u);
}

// Without the holders in the set the cast writes each run into a new array
// while the holders keep the one before.
TEST(PassedOnVolumes, HoldersOutsideTheSetKeepTheirVolume) {
    auto cast = vtkSmartPointer<CastToFloatFilter>::New();
    auto holder = vtkSmartPointer<vtkImageChangeInformation>::New();
    holder->SetInputConnection(cast->GetOutputPort());
    PassedOnVolumes volumes;
    volumes.Add(cast);
    cast->SetInputData(Ramp(40, 1));
    holder->Update();
    vtkDataArray* first = holder->GetOutput()->GetPointData()->GetScalars();
    cast->SetInputData(Ramp(40, 2));
    cast->Update();
    EXPECT_NE(cast->GetOutput()->GetPointData()->GetScalars(), first);
    ExpectRamp(holder->GetOutput(), 40, 1);
}

// A stage that passed one stage's volume on and now reads another's: the
// first volume is still its maker's, and it stays where it is.
TEST(PassedOnVolumes, AStageThatNowReadsAnotherVolumeLeavesTheOneItPassedOn) {
    auto cast = vtkSmartPointer<CastToFloatFilter>::New();
    auto other = vtkSmartPointer<CastToFloatFilter>::New();
    auto holder = vtkSmartPointer<vtkImageChangeInformation>::New();
    auto switching = vtkSmartPointer<vtkImageChangeInformation>::New();
    holder->SetInputConnection(cast->GetOutputPort());
    switching->SetInputConnection(cast->GetOutputPort());
    PassedOnVolumes volumes;
    for (vtkAlgorithm* stage : {static_cast<vtkAlgorithm*>(cast), static_cast<vtkAlgorithm*>(other),
                                static_cast<vtkAlgorithm*>(holder), static_cast<vtkAlgorithm*>(switching)})
        volumes.Add(stage);
    cast->SetInputData(Ramp(40, 1));
    other->SetInputData(Ramp(40, 2));
    holder->Update();
    switching->Update();
    vtkDataArray* first = cast->GetOutput()->GetPointData()->GetScalars();
    switching->SetInputConnection(other->GetOutputPort());
    switching->Update();
    ExpectRamp(switching->GetOutput(), 40, 2);
    EXPECT_EQ(cast->GetOutput()->GetPointData()->GetScalars(), first);
    EXPECT_EQ(holder->GetOutput()->GetPointData()->GetScalars(), first);
    ExpectRamp(holder->GetOutput(), 40, 1);
}

} // namespace
