#pragma once

#include "rebar/vkf/VKF_Types.h"

#include <cstdint>

namespace VKF {

class AVKF_Visitor;

// How a record with variable-length parts lays itself out as a VARCONTAINER
// value of sections of items, and takes itself back from one.
class IVisitorMediator {
public:
    virtual ~IVisitorMediator() = default;

    virtual std::uint32_t GetSectionCount() = 0;
    virtual bool IsFixedSize(std::uint32_t section) = 0;
    virtual std::uint32_t GetItemSize(std::uint32_t section) = 0;
    virtual std::uint32_t GetItemCount(std::uint32_t section) = 0;
    // Fills the visitor's item record with the item to write.
    virtual VKF_Item& GetItem(AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item) = 0;

    // Reading; a false answer refuses the container, section or item. The
    // counts handed in never announce more than the container's bytes hold.
    virtual bool BeginRead(std::uint32_t sections) = 0;
    virtual bool BeginSection(std::uint32_t section, std::uint32_t items) = 0;
    virtual bool ReadItem(AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item,
                          const VKF_Item& record) = 0;
    virtual void ReadFailed() = 0;
};

} // namespace VKF
