#pragma once

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

namespace KdTest {

// Counts the renders a window starts while this lives.
class RenderCount {
public:
    explicit RenderCount(vtkRenderWindow* window) : window_(window) {
        command_->SetClientData(&count_);
        command_->SetCallback(
            [](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<long*>(count); });
        tag_ = window_->AddObserver(vtkCommand::StartEvent, command_);
    }
    ~RenderCount() { window_->RemoveObserver(tag_); }
    RenderCount(const RenderCount&) = delete;
    RenderCount& operator=(const RenderCount&) = delete;

    long Count() const { return count_; }

private:
    vtkRenderWindow* window_;
    vtkNew<vtkCallbackCommand> command_;
    unsigned long tag_ = 0;
    long count_ = 0;
};

} // namespace KdTest
