#pragma once

#include "base/vis/VtkOut.h"

#include <vtkObjectFactory.h>

#include <iostream>

namespace KdTool {

// The processing library's progress lines go to standard error, so that
// standard output holds only a command's results.
class StderrVtkOut : public VtkOut {
public:
    static StderrVtkOut* New();
    vtkTypeMacro(StderrVtkOut, VtkOut);
    void DisplayText(const char* text) override { std::cerr << (text ? text : ""); }
};

} // namespace KdTool
