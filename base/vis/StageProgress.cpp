#include "base/vis/StageProgress.h"

#include "common/Progress.h"

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

namespace {

void Forward(vtkObject* caller, unsigned long event, void* step, void*) {
    // A stage's progress still holds the previous run's end when it starts.
    const double fraction =
        event == vtkCommand::StartEvent ? 0.0 : static_cast<vtkAlgorithm*>(caller)->GetProgress();
    Progress::Report(static_cast<const char*>(step), fraction);
}

} // namespace

void ReportStageProgress(vtkAlgorithm* stage, const char* step) {
    vtkNew<vtkCallbackCommand> command;
    command->SetCallback(&Forward);
    command->SetClientData(const_cast<char*>(step));
    stage->AddObserver(vtkCommand::StartEvent, command);
    stage->AddObserver(vtkCommand::ProgressEvent, command);
}
