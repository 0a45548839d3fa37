#pragma once

#include "rebar/core/RZKernel.h"

// The one rebar-scanner kernel through which the project model reads and
// writes rebar-scanner files. It holds one document at a time: every
// operation of a rebar-scanner scan loads its file again, replacing what the
// previous one left. The program creates its default modules at start.
class Mr50Kernel : public MIREL::RZKernel {
public:
    // Made on first use, destroyed at program exit.
    static Mr50Kernel& Instance();

private:
    Mr50Kernel() = default;
};
