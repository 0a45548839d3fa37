// A chain stage stops where it reports when the thread's reporter asks the
// work to stop, and its cut-short output is made anew by the next run.

#include "base/vis/StageProgress.h"

#include "common/Progress.h"

#include <vtkImageAlgorithm.h>
#include <vtkImageCast.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkStreamingDemandDrivenPipeline.h>

#include <gtest/gtest.h>

namespace {

constexpr int kRows = 100;

// Reports every tenth row and ends at the abort flag, as the chain's stages
// do; its output's one value counts the rows it made.
class RowStage : public vtkImageAlgorithm {
public:
    static RowStage* New();
    vtkTypeMacro(RowStage, vtkImageAlgorithm);

    int runs = 0;

protected:
    RowStage() { SetNumberOfInputPorts(0); }

    int RequestInformation(vtkInformation*, vtkInformationVector**, vtkInformationVector* out) override {
        const int extent[6] = {0, 0, 0, 0, 0, 0};
        out->GetInformationObject(0)->Set(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), extent, 6);
        return 1;
    }

    int RequestData(vtkInformation*, vtkInformationVector**, vtkInformationVector* out) override {
        ++runs;
        vtkImageData* image = vtkImageData::GetData(out);
        image->SetExtent(0, 0, 0, 0, 0, 0);
        image->AllocateScalars(VTK_INT, 1);
        int row = 0;
        for (; row < kRows && !GetAbortExecute(); ++row)
            if (row % 10 == 0)
                UpdateProgress(static_cast<double>(row) / kRows);
        *static_cast<int*>(image->GetScalarPointer()) = row;
        return 1;
    }
};
vtkStandardNewMacro(RowStage);

// Asks to stop once the stage reported the given share.
struct StopAt : Progress::Reporter {
    double reached = 0.0;
    double stopAt = 2.0;
    void Step(const std::string&, double fraction) override { reached = fraction; }
    bool Cancelled() override { return reached >= stopAt; }
};

int RowsMade(RowStage* stage) {
    stage->Update();
    return *static_cast<int*>(stage->GetOutput()->GetScalarPointer());
}

} // namespace

TEST(StageProgress, AStopEndsTheStageWhereItReportsAndTheNextRunMakesItsOutputAnew) {
    vtkNew<RowStage> stage;
    ReportStageProgress(stage, "Migration…");
    StopAt reporter;
    {
        const Progress::Scope scope(reporter);
        reporter.stopAt = 0.2;
        // The row that reported the share is the last.
        EXPECT_EQ(RowsMade(stage), 21);
        EXPECT_EQ(stage->runs, 1);
        reporter.stopAt = 2.0;
        EXPECT_EQ(RowsMade(stage), kRows);
        EXPECT_EQ(stage->runs, 2);
        // A whole output is kept.
        EXPECT_EQ(RowsMade(stage), kRows);
        EXPECT_EQ(stage->runs, 2);
    }
    // A stage after the stopped one, which does not report, makes its
    // output anew as well.
    vtkNew<vtkImageCast> next;
    next->SetInputConnection(stage->GetOutputPort());
    next->SetOutputScalarTypeToInt();
    stage->Modified();
    {
        const Progress::Scope scope(reporter);
        reporter.stopAt = 0.2;
        next->Update();
        reporter.stopAt = 2.0;
        next->Update();
    }
    EXPECT_EQ(*static_cast<int*>(next->GetOutput()->GetScalarPointer()), kRows);
    // Without a reporter nobody stops the stage.
    stage->Modified();
    EXPECT_EQ(RowsMade(stage), kRows);
}
