#pragma once

#include <cstddef>
#include <cstdint>

namespace MIREL {

// Turns the knowledge base of an MT40 scan into the MR50 layout the analysis
// reads, scaled by the scan's per-channel factors.
class MR50_KB_Converter {
public:
    // Four factors per channel: the width factor first, the amplitude factor second.
    static constexpr std::size_t kFactorCount = 28;

    virtual ~MR50_KB_Converter() = default;

    // destination: 13720 bytes, overwritten; source: an MT40 base (3320 bytes)
    // in host order. True when the source has diameters and depths.
    bool Convert(std::uint8_t* destination, const std::uint8_t* source, const float* factors) const;
};

} // namespace MIREL
