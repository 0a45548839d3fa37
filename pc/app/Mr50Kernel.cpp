/*
 * Keeps one kernel in a function-local static that callers share by reference.
 */
#include "pc/app/Mr50Kernel.h"

#include "rebar/core/RZKernel.h"

MIREL::RZKernel& Mr50Kernel::Instance() {
    static MIREL::RZKernel kernel;
    return kernel;
}
