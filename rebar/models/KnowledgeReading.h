#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace MIREL {

// Where the diameter names and values lie in the knowledge base of a device
// generation; name, label and diameter count lie at the same place in both.
struct KnowledgeLayout {
    std::size_t diameterNames;
    std::size_t diameterValues;
};

extern const KnowledgeLayout kKnowledgeLayoutMR50;
extern const KnowledgeLayout kKnowledgeLayoutMT40;

// The diameter count of a knowledge base, at most the 12 entries of its
// tables even when the byte says more.
std::uint8_t ReadDiameterCount(const std::uint8_t* knowledge);
// The text of a fixed-size field, ending at its first NUL or at the end of
// the field: a damaged base never reads into the neighbouring field.
std::string ReadFieldText(const std::uint8_t* field, std::size_t size);
// The name and value of diameter index, "" and 10.0 mm past the count.
std::string ReadDiameterName(const std::uint8_t* knowledge, const KnowledgeLayout& layout,
                             std::uint8_t index);
float ReadDiameterValue(const std::uint8_t* knowledge, const KnowledgeLayout& layout, std::uint8_t index);

} // namespace MIREL
