#pragma once

#include "rebar/vkf/VKF_Types.h"

#include <cstdint>
#include <vector>

namespace VKF {

class AVKF_Visitor;

// The chunk-descriptor table a node writes as its value after the chunks it
// describes, and reads back before entering them.
namespace ChunkTable {

// The chunk that began at the descriptor's offset ends where the visitor stands.
void CloseChunk(AVKF_Visitor& visitor, VKF_ChunkDescriptor& descriptor);
// An empty table still types the entry, so that it reads back cleanly.
void Write(AVKF_Visitor& visitor, const std::vector<VKF_ChunkDescriptor>& descriptors);
// How many chunks the table read for the current node lists.
std::uint32_t ReadCount(AVKF_Visitor& visitor);

} // namespace ChunkTable

} // namespace VKF
