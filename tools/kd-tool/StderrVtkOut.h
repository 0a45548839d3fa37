#pragma once

#include "base/vis/VtkOut.h"

#include <vtkObjectFactory.h>

#include <iostream>
#include <string>
#include <string_view>

namespace KdTool {

// The processing library's progress lines go to standard error, so that
// standard output holds only a command's results. A stage that fails reports
// through here and leaves zeros behind, which the program shows as designed;
// the tool remembers it, so that its exit code tells.
class StderrVtkOut : public VtkOut {
public:
    static StderrVtkOut* New();
    vtkTypeMacro(StderrVtkOut, VtkOut);
    void DisplayText(const char* text) override { std::cerr << (text ? text : ""); }
    void DisplayErrorText(const char* text) override {
        if (text && std::string_view(text).starts_with(KernelFailure))
            stageFailed_ = true;
        VtkOut::DisplayErrorText(text);
    }
    bool StageFailed() const { return stageFailed_; }

private:
    static constexpr std::string_view KernelFailure = "Kernel exception";
    bool stageFailed_ = false;
};

} // namespace KdTool
