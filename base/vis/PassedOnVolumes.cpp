#include "base/vis/PassedOnVolumes.h"

#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <algorithm>

namespace {
vtkImageData* Output(vtkAlgorithm* stage) {
    return stage->GetNumberOfOutputPorts() > 0 ? vtkImageData::SafeDownCast(stage->GetOutputDataObject(0))
                                               : nullptr;
}

vtkDataArray* Scalars(vtkImageData* image) { return image ? image->GetPointData()->GetScalars() : nullptr; }

vtkDataArray* InputScalars(vtkAlgorithm* stage) {
    if (stage->GetNumberOfInputPorts() == 0 || stage->GetNumberOfInputConnections(0) == 0)
        return nullptr;
    return Scalars(vtkImageData::SafeDownCast(stage->GetInputDataObject(0, 0)));
}
} // namespace

PassedOnVolumes::~PassedOnVolumes() {
    for (const auto& [stage, tag] : stages_)
        if (stage)
            stage->RemoveObserver(tag);
}

void PassedOnVolumes::Add(vtkAlgorithm* stage) {
    if (!stage ||
        std::any_of(stages_.begin(), stages_.end(), [stage](const auto& s) { return s.first == stage; }))
        return;
    stages_.emplace_back(stage, stage->AddObserver(vtkCommand::StartEvent, this, &PassedOnVolumes::Starting));
}

void PassedOnVolumes::Release(vtkAlgorithm* maker) {
    vtkImageData* made = Output(maker);
    vtkDataArray* volume = Scalars(made);
    if (!volume)
        return;
    for (const auto& [stage, tag] : stages_)
        if (vtkImageData* output = stage ? Output(stage) : nullptr; output && Scalars(output) == volume)
            output->ReleaseData();
    made->ReleaseData();
}

void PassedOnVolumes::Starting(vtkObject* caller, unsigned long, void*) {
    auto* starting = static_cast<vtkAlgorithm*>(caller);
    // A stage that passes its input on makes no volume of its own.
    vtkDataArray* last = Scalars(Output(starting));
    if (!last || last == InputScalars(starting))
        return;
    std::vector<vtkImageData*> holders;
    for (const auto& [stage, tag] : stages_) {
        vtkImageData* output = stage && stage != starting ? Output(stage) : nullptr;
        if (!output || Scalars(output) != last)
            continue;
        // The volume came from that stage, and the starting one passed it
        // on before (a sum-up of one sample that now sums): it stays.
        if (InputScalars(stage) != last)
            return;
        holders.push_back(output);
    }
    for (vtkImageData* output : holders)
        output->ReleaseData();
}
