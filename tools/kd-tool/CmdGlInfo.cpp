#include "tools/kd-tool/Command.h"

#include "base/vis/gl/GLInfo.h"

#include <iostream>

namespace {
int Run(const KdTool::Arguments&) {
    std::string report;
    std::cout << GLInfo().GetReport(report);
    return 0;
}

const KdTool::Command::Registration registration{
    "glinfo", {"", "prints the OpenGL driver report (empty fields without an X display)", Run}};
} // namespace
