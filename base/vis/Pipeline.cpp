#include "base/vis/Pipeline.h"

#include "common/Log.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkImageAlgorithm.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>

#include <exception>
#include <stdexcept>

Pipeline::~Pipeline() {
    try {
        while (!stages_.empty()) {
            stages_.back() = nullptr;
            stages_.pop_back();
        }
    } catch (const std::exception& e) {
        Log::LogException(e);
    } catch (...) {
        Log::LogException(std::runtime_error("unknown exception while releasing a pipeline stage"));
    }
}

vtkAlgorithm* Pipeline::FirstStage() const { return stages_.empty() ? nullptr : stages_.front().Get(); }

vtkAlgorithm* Pipeline::LastStage() const { return stages_.empty() ? nullptr : stages_.back().Get(); }

bool Pipeline::IsConnected() {
    vtkAlgorithm* first = FirstStage();
    return first && first->GetTotalNumberOfInputConnections() != 0;
}

void Pipeline::SetInputConnection(vtkAlgorithmOutput* port) {
    if (vtkAlgorithm* first = FirstStage())
        first->SetInputConnection(port);
}

vtkAlgorithmOutput* Pipeline::GetInputConnection() {
    vtkAlgorithm* first = FirstStage();
    if (!first || first->GetNumberOfInputConnections(0) == 0)
        return nullptr;
    return first->GetInputConnection(0, 0);
}

vtkAlgorithmOutput* Pipeline::GetOutputPort() {
    vtkAlgorithm* last = LastStage();
    return last ? last->GetOutputPort(0) : nullptr;
}

void Pipeline::SetInputData(vtkImageData* image) {
    // VTK 9 wraps a data object in a trivial producer, which is what a
    // producer port of the image was before.
    if (vtkAlgorithm* first = FirstStage())
        first->SetInputDataObject(image);
}

vtkDataObject* Pipeline::GetOutputDataObject() {
    vtkAlgorithm* last = LastStage();
    if (!last)
        return nullptr;
    Update();
    return last->GetOutputDataObject(0);
}

vtkImageData* Pipeline::GetImageOutput() {
    auto* last = vtkImageAlgorithm::SafeDownCast(LastStage());
    if (!last)
        return nullptr;
    Update();
    return last->GetOutput();
}

vtkPolyData* Pipeline::GetPolyOutput() {
    auto* last = vtkPolyDataAlgorithm::SafeDownCast(LastStage());
    if (!last)
        return nullptr;
    Update();
    return last->GetOutput();
}

void Pipeline::GetExtent(int extent[6]) {
    auto* last = vtkImageAlgorithm::SafeDownCast(LastStage());
    if (!last)
        return;
    Update();
    last->GetOutput()->GetExtent(extent);
}

void Pipeline::GetSpacing(double spacing[3]) {
    auto* last = vtkImageAlgorithm::SafeDownCast(LastStage());
    if (!last)
        return;
    // The spacing is known before the stages run; running them here would
    // repeat the run after the next parameter change.
    last->UpdateInformation();
    if (vtkInformation* info = last->GetOutputInformation(0); info && info->Has(vtkDataObject::SPACING())) {
        info->Get(vtkDataObject::SPACING(), spacing);
        return;
    }
    Update();
    last->GetOutput()->GetSpacing(spacing);
}

void Pipeline::Connect() {
    for (std::size_t i = 1; i < stages_.size(); ++i)
        if (stages_[i]->GetTotalNumberOfInputConnections() == 0)
            stages_[i]->SetInputConnection(stages_[i - 1]->GetOutputPort(0));
}

void Pipeline::Update() {
    for (const auto& stage : stages_) {
        stage->Update();
        stage->UpdateInformation();
        stage->UpdateWholeExtent();
    }
}

void Pipeline::ReadConfig() {
    for (const auto& stage : stages_)
        if (auto* filter = vtkTPXSimpleImageToImageFilter::SafeDownCast(stage))
            filter->ReadConfig();
}

void Pipeline::Modified() {
    for (const auto& stage : stages_)
        stage->Modified();
}
