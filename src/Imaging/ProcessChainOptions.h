#pragma once

#include "src/Imaging/TPXExport.h"

namespace TPX {

// Options shared by all of the main program's algorithm filters. The two
// spacings are also handed to the algorithms through
// AlgoBase::globalSettings.
struct TPX_EXPORT ProcessChainOptions {
    ProcessChainOptions();

    bool GetEnableLogging() const { return EnableLogging; }
    void SetEnableLogging(bool enable) { EnableLogging = enable; }
    int GetLoggingLevel() const { return LoggingLevel; }
    void SetLoggingLevel(int level) { LoggingLevel = level; }
    float GetDelta_t() const { return Delta_t; }
    float GetDelta_x() const { return Delta_x; }
    // Seconds between two samples; a value <= 0 is ignored.
    void SetDelta_t(float seconds);
    // Metres between two traces; a value <= 0 is ignored.
    void SetDelta_x(float metres);

    bool EnableLogging;
    int LoggingLevel;
    float Delta_t;
    float Delta_x;
};

} // namespace TPX

// The name the main program's filters know these options by.
using ProcessChainOptions = TPX::ProcessChainOptions;
