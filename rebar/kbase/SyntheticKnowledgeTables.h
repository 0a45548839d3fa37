#pragma once

#include <cstddef>

// SYNTHETIC DATA: the numeric tables of the two built-in MR50 knowledge bases
// are stand-ins made by tools/make_kbase_tables.py from the four rows of the
// default base that are known to us; regenerate rather than edit them.
namespace MIREL::SyntheticKnowledgeTables {

constexpr std::size_t kChannels = 7;
constexpr std::size_t kDiameters = 11;
constexpr std::size_t kDepths = 19;

// [channel][diameter][depth]: amplitude A falling and width B rising with depth.
extern const float kDefaultA[kChannels][kDiameters][kDepths];
extern const float kDefaultB[kChannels][kDiameters][kDepths];
extern const float kOlderA[kChannels][kDiameters][kDepths];
extern const float kOlderB[kChannels][kDiameters][kDepths];

} // namespace MIREL::SyntheticKnowledgeTables
