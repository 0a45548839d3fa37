#pragma once

#include "rebar/kernel/ARZModule.h"
#include "rebar/vkf/AVKF_Library.h"

namespace VKF {

// The kernel's factory of tag nodes (by tag id) and raw-data records (by kind
// and sub-index), which keeps a record of a kind it does not know in an
// RDOpaque. It holds no state of its own.
class VKF_Library : public MIREL::ARZModule, public AVKF_Library {
public:
    static constexpr std::uint32_t kFirstTagId = 254;
    static constexpr std::uint32_t kLastTagId = 307;

    explicit VKF_Library(MIREL::AKernel* kernel = nullptr) : ARZModule(kernel) {}

    const char* GetName() const override { return "VKF_Library"; }
    std::unique_ptr<VKF_Node> CreateTag(std::uint32_t tagId) override;
    std::unique_ptr<ARAWDATA> CreateRawData(std::uint32_t kind, std::uint32_t subIndex) override;
    std::unique_ptr<ARAWDATA> CreateOpaqueRawData(std::uint32_t kind, std::uint32_t subIndex) override;
};

} // namespace VKF
