#include "rebar/kbase/MR50_KB_Converter.h"

#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MIREL {

namespace {
namespace MR50 = VKF::KnowledgeMR50;
namespace MT40 = VKF::KnowledgeMT40;
using VKF::RecordFields::Load;
using VKF::RecordFields::Store;

// The MT40 base has room for 16 depth values although the device fills at
// most 15; the converted base keeps what the room holds.
constexpr std::size_t kConvertedDepths = MT40::kDepthSlots;
constexpr std::uint8_t kConvertedMark = 99;
constexpr std::size_t kMT40NameLength = 7;
} // namespace

bool MR50_KB_Converter::Convert(std::uint8_t* destination, const std::uint8_t* source,
                                const float* factors) const {
    std::fill(destination, destination + MR50::kSize, 0);
    std::memcpy(destination, source, MR50::kDiameterCount); // name and label
    const std::size_t diameters = std::min<std::size_t>(source[MT40::kDiameterCount], MT40::kMaxDiameters);
    const std::size_t depths = std::min<std::size_t>(source[MT40::kDepthCount], kConvertedDepths);
    destination[MR50::kDiameterCount] = static_cast<std::uint8_t>(diameters);
    destination[MR50::kDepthCount] = static_cast<std::uint8_t>(depths);
    std::memcpy(destination + MR50::kTypeTag, "MT40", 4);
    destination[MR50::kConvertedMark] = kConvertedMark;

    for (std::size_t j = 0; j < diameters; ++j) {
        Store(destination, MR50::kDiameters + 4 * j, Load<float>(source, MT40::kDiameters + 4 * j));
        std::memcpy(destination + MR50::kDiameterNames + MR50::kDiameterNameSize * j,
                    source + MT40::kDiameterNames + 8 * j, kMT40NameLength);
    }
    for (std::size_t k = 0; k < depths; ++k)
        Store(destination, MR50::kDepths + 4 * k, Load<float>(source, MT40::kDepths + 4 * k));

    const float root11 = std::sqrt(11.0f);
    for (std::size_t c = 0; c < MR50::kChannels; ++c) {
        const float widthFactor = factors[4 * c];
        const float amplitudeFactor = factors[4 * c + 1];
        for (std::size_t j = 0; j < diameters; ++j) {
            for (std::size_t k = 0; k < depths; ++k) {
                const float w = Load<float>(source, MT40::CellOffset(j, k, 0));
                const float a = Load<float>(source, MT40::CellOffset(j, k, 1));
                Store(destination, MR50::CellOffset(MR50::kTableA, c, j, k), a * 1.5f * amplitudeFactor);
                Store(destination, MR50::CellOffset(MR50::kTableB, c, j, k),
                      (widthFactor / 3.0f) * w * root11);
            }
        }
    }
    return diameters != 0 && depths != 0;
}

} // namespace MIREL
