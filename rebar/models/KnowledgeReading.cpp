/*
 * Reads single fields out of the raw bytes of a knowledge base. The layout passed in selects the
 * table offsets of the device generation, and each indexed read first checks the index against the
 * clamped count.
 */
#include "rebar/models/KnowledgeReading.h"

#include "rebar/records/KnowledgeBase.h"

#include <algorithm>
#include <cstring>

namespace MIREL {

const KnowledgeLayout kKnowledgeLayoutMR50{VKF::KnowledgeMR50::kDiameterNames,
                                           VKF::KnowledgeMR50::kDiameters};
const KnowledgeLayout kKnowledgeLayoutMT40{VKF::KnowledgeMT40::kDiameterNames,
                                           VKF::KnowledgeMT40::kDiameters};

namespace {
constexpr std::size_t kDiameterNameSize = VKF::KnowledgeMR50::kDiameterNameSize;
constexpr std::uint8_t kMaxDiameters = VKF::KnowledgeMR50::kMaxDiameters;
constexpr float kDefaultDiameter = 10.0f; // millimetres
// The MR50 constants serve both generations, so the build must stop if the MT40 limit or count
// offset ever differs.
static_assert(VKF::KnowledgeMT40::kMaxDiameters == kMaxDiameters);
static_assert(VKF::KnowledgeMT40::kDiameterCount == VKF::KnowledgeMR50::kDiameterCount);
} // namespace

std::uint8_t ReadDiameterCount(const std::uint8_t* knowledge) {
    // A count byte of 15 gives 12. A null base gives 0, so the index checks below return before
    // the pointer is used.
    return knowledge ? std::min(knowledge[VKF::KnowledgeMR50::kDiameterCount], kMaxDiameters) : 0;
}

std::string ReadFieldText(const std::uint8_t* field, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(field);
    return std::string(text, ::strnlen(text, size));
}

std::string ReadDiameterName(const std::uint8_t* knowledge, const KnowledgeLayout& layout,
                             std::uint8_t index) {
    if (index >= ReadDiameterCount(knowledge)) {
        return {};
    }
    return ReadFieldText(knowledge + layout.diameterNames + kDiameterNameSize * index, kDiameterNameSize);
}

float ReadDiameterValue(const std::uint8_t* knowledge, const KnowledgeLayout& layout, std::uint8_t index) {
    if (index >= ReadDiameterCount(knowledge)) {
        return kDefaultDiameter;
    }
    float value = 0.0f;
    // Copied bytewise because the table offset need not be aligned for a float.
    std::memcpy(&value, knowledge + layout.diameterValues + sizeof(float) * index, sizeof value);
    return value;
}

} // namespace MIREL
