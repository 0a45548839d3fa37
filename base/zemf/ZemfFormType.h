#pragma once

#include "base/zemf/ZemfInput.h"

#include <cstdint>
#include <string_view>

namespace HDF {

// The four characters that name a form or a properties chunk's type.
struct ZemfFormType {
    std::uint64_t end = 0;

    // Other characters throw InvalidScannerFileException naming the expected
    // type and where it was looked for.
    static ZemfFormType Read(ZemfInput& input, std::string_view expected);
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::ZemfFormType;
