#pragma once

#include <cstdint>
#include <memory>

namespace VKF {

class ARAWDATA;
class VKF_Node;

// Creates the node of a tag id and the record of a raw-data kind while a
// document is read; none for an id or kind it does not know.
class AVKF_Library {
public:
    virtual ~AVKF_Library() = default;
    virtual std::unique_ptr<VKF_Node> CreateTag(std::uint32_t tagId) = 0;
    virtual std::unique_ptr<ARAWDATA> CreateRawData(std::uint32_t kind, std::uint32_t subIndex) = 0;
    // The record that keeps a kind CreateRawData does not know as it was
    // read, so that saving the document loses nothing; none where the library
    // keeps nothing, which fails the read.
    virtual std::unique_ptr<ARAWDATA> CreateOpaqueRawData(std::uint32_t kind, std::uint32_t subIndex) = 0;
};

} // namespace VKF
