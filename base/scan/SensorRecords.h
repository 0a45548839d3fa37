#pragma once

#include "base/scan/em/SensorEM.h"

#include <cstdint>

namespace HDF {

// Per-A-scan sensor records of a sweep: the temperatures here, the EM values
// with the EM scan types. Their layouts are also the HDF5 compound types of the
// scan file ("SensorTemp", "SensorEM"), so the member order and sizes must not
// change.

struct SensorTemp {
    float Temp_Delay;       // delay-line temperature, °C
    float Temp_Board;       // board temperature, °C
    float SampleTimeActual; // ps
};
static_assert(sizeof(SensorTemp) == 12);

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::SensorTemp;
