#pragma once

#include <cstdint>

namespace HDF {

// One record of the EM sensor per A-scan, as the scan files store it (HDF5
// compound type "SensorEM"): member order and sizes must not change.
// The fourth EM sensor has X values only.
struct SensorEM {
    std::uint32_t Status;
    std::int32_t S1_X_re, S1_X_im, S1_Z_re, S1_Z_im;
    std::int32_t S2_X_re, S2_X_im, S2_Z_re, S2_Z_im;
    std::int32_t S3_X_re, S3_X_im, S3_Z_re, S3_Z_im;
    std::int32_t S4_X_re, S4_X_im;
    std::int32_t T_X1Z1, T_Z1X2, T_X2Z2, T_Z2X3, T_X3Z3, T_Z3X4;
};
static_assert(sizeof(SensorEM) == 84);

} // namespace HDF

// Named without the namespace by its callers throughout the code base.
using HDF::SensorEM;
