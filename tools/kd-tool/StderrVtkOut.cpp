#include "tools/kd-tool/StderrVtkOut.h"

namespace KdTool {
vtkStandardNewMacro(StderrVtkOut);
}
