#include "base/vis/StageProgress.h"

#include "common/Progress.h"

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkDemandDrivenPipeline.h>
#include <vtkExecutive.h>
#include <vtkInformation.h>
#include <vtkInformationExecutivePortVectorKey.h>
#include <vtkNew.h>

#include <set>

namespace {

// The outputs of the run that ends are not taken as made, so that the next
// update runs the algorithm again instead of keeping what it left.
void MarkNotMade(vtkAlgorithm* algorithm) {
    for (int port = 0; port < algorithm->GetNumberOfOutputPorts(); ++port)
        algorithm->GetOutputInformation(port)->Set(vtkDemandDrivenPipeline::DATA_NOT_GENERATED(), 1);
}

// Marks the next run of the algorithm it observes as not made, once.
class ForgetNextRun : public vtkCommand {
public:
    static ForgetNextRun* New() { return new ForgetNextRun; }
    void Execute(vtkObject* caller, unsigned long, void*) override {
        auto* algorithm = static_cast<vtkAlgorithm*>(caller);
        MarkNotMade(algorithm);
        algorithm->RemoveObserver(this);
    }
};

// What follows a stage that was cut short runs on its partial output in the
// same update; none of it may count as made either.
void ForgetConsumers(vtkAlgorithm* algorithm, std::set<vtkAlgorithm*>& seen) {
    for (int port = 0; port < algorithm->GetNumberOfOutputPorts(); ++port) {
        vtkInformation* info = algorithm->GetExecutive()->GetOutputInformation(port);
        vtkInformationExecutivePortVectorKey* key = vtkExecutive::CONSUMERS();
        vtkExecutive** consumers = key->GetExecutives(info);
        for (int i = 0; i < key->Length(info); ++i) {
            vtkAlgorithm* consumer = consumers[i] ? consumers[i]->GetAlgorithm() : nullptr;
            if (!consumer || !seen.insert(consumer).second)
                continue;
            consumer->AddObserver(vtkCommand::EndEvent, vtkNew<ForgetNextRun>());
            ForgetConsumers(consumer, seen);
        }
    }
}

void Forward(vtkObject* caller, unsigned long event, void* step, void*) {
    auto* stage = static_cast<vtkAlgorithm*>(caller);
    // A stage's progress still holds the previous run's end when it starts.
    const double fraction = event == vtkCommand::StartEvent ? 0.0 : stage->GetProgress();
    Progress::Report(static_cast<const char*>(step), fraction);
    // The stage looks at the flag beside its progress, as VTK's own filters
    // do, and ends its run early.
    if (Progress::Cancelled())
        stage->SetAbortExecute(1);
}

void ForgetStoppedRun(vtkObject* caller, unsigned long, void*, void*) {
    auto* stage = static_cast<vtkAlgorithm*>(caller);
    if (!stage->GetAbortExecute())
        return;
    MarkNotMade(stage);
    std::set<vtkAlgorithm*> seen{stage};
    ForgetConsumers(stage, seen);
}

} // namespace

void ReportStageProgress(vtkAlgorithm* stage, const char* step) {
    vtkNew<vtkCallbackCommand> report;
    report->SetCallback(&Forward);
    report->SetClientData(const_cast<char*>(step));
    stage->AddObserver(vtkCommand::StartEvent, report);
    stage->AddObserver(vtkCommand::ProgressEvent, report);
    vtkNew<vtkCallbackCommand> forget;
    forget->SetCallback(&ForgetStoppedRun);
    stage->AddObserver(vtkCommand::EndEvent, forget);
}
