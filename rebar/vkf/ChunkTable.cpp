#include "rebar/vkf/ChunkTable.h"

#include "rebar/vkf/AVKF_Visitor.h"

namespace VKF::ChunkTable {

void CloseChunk(AVKF_Visitor& visitor, VKF_ChunkDescriptor& descriptor) {
    const std::uint32_t end = visitor.Tell();
    descriptor.length = end > descriptor.offset ? end - descriptor.offset : 0;
}

void Write(AVKF_Visitor& visitor, const std::vector<VKF_ChunkDescriptor>& descriptors) {
    static const VKF_ChunkDescriptor kNone{};
    visitor.WriteDATACHUNKS(static_cast<std::uint32_t>(descriptors.size()),
                            descriptors.empty() ? &kNone : descriptors.data());
}

std::uint32_t ReadCount(AVKF_Visitor& visitor) {
    const VKF_ChunkDescriptor* descriptors = nullptr;
    std::uint32_t count = 0;
    visitor.GetDATACHUNKS(descriptors, count);
    return count;
}

} // namespace VKF::ChunkTable
