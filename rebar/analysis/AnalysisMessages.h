#pragma once

#include "rebar/kernel/IKernelUserInterface.h"

namespace MIREL {

// Hands one message of the analysis to the user interface, when there is one.
inline void ReportAnalysisMessage(IKernelUserInterface* ui, const char* className, const char* text) {
    if (ui)
        ui->ReportError(className, text);
}

} // namespace MIREL
