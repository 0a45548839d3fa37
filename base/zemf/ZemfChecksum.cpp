#include "base/zemf/ZemfChecksum.h"

#include "base/scan/FileExceptions.h"

namespace HDF {

std::uint32_t Cs32(std::span<const std::byte> bytes, std::uint32_t sum) {
    for (const std::byte b : bytes)
        sum += static_cast<std::uint8_t>(b);
    return sum;
}

void ZemfChecksums::Verify() const {
    if (summed && inFile != calculated)
        throw InconsistentDataException("Invalid checksum in scanner file");
}

} // namespace HDF
