#include "base/project/Mr50Kernel.h"

Mr50Kernel& Mr50Kernel::Instance() {
    static Mr50Kernel kernel;
    return kernel;
}
