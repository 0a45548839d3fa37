#pragma once

namespace MIREL {
class RZKernel;
}

// The process's rebar-scanner kernel.
class Mr50Kernel {
public:
    // Made on first use, destroyed at process exit.
    static MIREL::RZKernel& Instance();
};
