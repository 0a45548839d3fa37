#include "base/scan/ScanFileLimits.h"

#include "base/scan/FileExceptions.h"

namespace HDF::Limits {

void Check(const std::string& name, const char* what, std::uint64_t value, std::uint64_t cap) {
    if (value > cap)
        throw InvalidHdfFileException("Dataset \"" + name + "\" declares " + std::to_string(value) + " " +
                                      what + ", more than " + std::to_string(cap));
}

} // namespace HDF::Limits
