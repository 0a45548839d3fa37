#include "src/Imaging/ProcessChainOptions.h"

#include "src/Imaging/AlgoBase.h"

namespace TPX {

ProcessChainOptions::ProcessChainOptions()
    : EnableLogging(true), LoggingLevel(1), Delta_t(AlgoGlobalSettings{}.delta_t),
      Delta_x(AlgoGlobalSettings{}.delta_x) {}

void ProcessChainOptions::SetDelta_t(float seconds) {
    if (!(seconds > 0.0f))
        return;
    Delta_t = seconds;
    AlgoBase::globalSettings.delta_t = seconds;
}

void ProcessChainOptions::SetDelta_x(float metres) {
    if (!(metres > 0.0f))
        return;
    Delta_x = metres;
    AlgoBase::globalSettings.delta_x = metres;
}

} // namespace TPX
