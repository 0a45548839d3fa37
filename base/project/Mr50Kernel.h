#pragma once

#include "rebar/core/RZKernel.h"

// The one rebar-scanner kernel through which the project model reads and
// writes rebar-scanner files. It holds one document at a time: every
// operation of a rebar-scanner scan loads its file again, replacing what the
// previous one left. The program creates its default modules at start.
//
// The type builder comes from here and not from the kernel's own library:
// the builder knows every document class, and those documents are built on
// the kernel.
class Mr50Kernel : public MIREL::RZKernel {
public:
    // Made on first use, destroyed at program exit.
    static Mr50Kernel& Instance();

protected:
    std::unique_ptr<MIREL::ARZTypeBuilder> CreateTypeBuilder() override;

private:
    Mr50Kernel() = default;
};
