#pragma once

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/AVKF_Library.h"
#include "rebar/vkf/IVisitorMediator.h"
#include "rebar/vkf/VKF_Node.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

// Stand-ins for the tag and record classes: a node of any tag id and value
// type that keeps its elements as host-order bytes, a fixed-block record and
// a container record, and a library that makes them.
namespace VkfTest {

class AnyTag : public VKF::VKF_Node {
public:
    AnyTag(std::uint16_t tag, std::uint16_t type) : tag_(tag), type_(type) {}
    template <typename T>
    AnyTag(std::uint16_t tag, std::uint16_t type, const std::vector<T>& values) : AnyTag(tag, type) {
        Set(values);
    }
    static std::unique_ptr<AnyTag> Text(std::uint16_t tag, const std::string& text,
                                        std::uint16_t type = 4 /* ASCII */);

    template <typename T> void Set(const std::vector<T>& values) {
        bytes_.resize(values.size() * sizeof(T));
        if (!values.empty()) {
            std::memcpy(bytes_.data(), values.data(), bytes_.size());
        }
        count_ = static_cast<std::uint32_t>(values.size());
    }
    template <typename T> std::vector<T> Get() const {
        std::vector<T> values(bytes_.size() / sizeof(T));
        if (!values.empty()) {
            std::memcpy(values.data(), bytes_.data(), values.size() * sizeof(T));
        }
        return values;
    }
    // Up to the first NUL of a text value.
    std::string GetText() const;

    std::uint16_t GetTagId() const override { return tag_; }
    std::uint16_t GetType() const { return type_; }
    std::uint32_t GetCount() const { return count_; }
    void Accept(VKF::AVKF_Visitor* visitor) override;
    void Read(VKF::AVKF_Visitor* visitor) override;

private:
    std::uint16_t tag_;
    std::uint16_t type_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Written as one UNDEFINED block; 32-bit words converted when read from "MM".
class BlockRecord : public VKF::ARAWDATA {
public:
    BlockRecord(std::uint16_t kind, std::uint16_t subIndex, std::vector<std::uint8_t> block = {})
        : kind_(kind), subIndex_(subIndex), block_(std::move(block)) {}
    std::uint16_t GetKind() const override { return kind_; }
    std::uint16_t GetSubIndex() const override { return subIndex_; }
    void Accept(VKF::AVKF_Visitor* visitor) override;
    void Read(VKF::AVKF_Visitor* visitor) override;
    const std::vector<std::uint8_t>& GetBlock() const { return block_; }

private:
    std::uint16_t kind_;
    std::uint16_t subIndex_;
    std::vector<std::uint8_t> block_;
};

// A container of sections: fixed-size items or items of their own sizes.
class ContainerRecord : public VKF::ARAWDATA, public VKF::IVisitorMediator {
public:
    struct Section {
        bool fixed = false;
        std::uint32_t size = 0;
        std::vector<std::string> items;
    };
    static constexpr std::uint16_t kKind = 1033;

    explicit ContainerRecord(std::vector<Section> sections = {}) : sections_(std::move(sections)) {}
    std::uint16_t GetKind() const override { return kKind; }
    void Accept(VKF::AVKF_Visitor* visitor) override;
    void Read(VKF::AVKF_Visitor* visitor) override;
    const std::vector<Section>& GetSections() const { return sections_; }
    bool HasReadError() const { return readError_; }
    // What the reader announced to BeginRead and BeginSection.
    const std::vector<std::uint32_t>& GetAnnouncedCounts() const { return announced_; }

    std::uint32_t GetSectionCount() override { return static_cast<std::uint32_t>(sections_.size()); }
    bool IsFixedSize(std::uint32_t section) override { return sections_[section].fixed; }
    std::uint32_t GetItemSize(std::uint32_t section) override { return sections_[section].size; }
    std::uint32_t GetItemCount(std::uint32_t section) override {
        return static_cast<std::uint32_t>(sections_[section].items.size());
    }
    VKF::VKF_Item& GetItem(VKF::AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item) override;
    bool BeginRead(std::uint32_t sections) override;
    bool BeginSection(std::uint32_t section, std::uint32_t items) override;
    bool ReadItem(VKF::AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item,
                  const VKF::VKF_Item& record) override;
    void ReadFailed() override { readError_ = true; }

private:
    std::vector<Section> sections_;
    std::vector<std::uint32_t> announced_;
    bool readError_ = false;
};

// Makes an AnyTag of the recorded type for every known tag id (the real
// XT_SUBFILETYPE and XT_RAWDATA for 255 and 287), block records for kinds 1 to
// 7 and 1030, container records for kind 1033 and, like the real library, an
// RDOpaque for any other kind.
class TestLibrary : public VKF::AVKF_Library {
public:
    // Like the real library, 271 and 305 have no node class.
    TestLibrary();
    std::unique_ptr<VKF::VKF_Node> CreateTag(std::uint32_t tagId) override;
    std::unique_ptr<VKF::ARAWDATA> CreateRawData(std::uint32_t kind, std::uint32_t subIndex) override;
    std::unique_ptr<VKF::ARAWDATA> CreateOpaqueRawData(std::uint32_t kind, std::uint32_t subIndex) override;

private:
    std::set<std::uint32_t> unknown_;
};

} // namespace VkfTest
