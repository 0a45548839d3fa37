/*
 * Makes the shared kernel on first call and gives it a type builder tied to itself.
 */
#include "base/project/Mr50Kernel.h"

#include "rebar/typebuilder/RZTypeBuilder.h"

Mr50Kernel& Mr50Kernel::Instance() {
    static Mr50Kernel kernel;
    return kernel;
}

std::unique_ptr<MIREL::ARZTypeBuilder> Mr50Kernel::CreateTypeBuilder() {
    return std::make_unique<MIREL::RZTypeBuilder>(this);
}
