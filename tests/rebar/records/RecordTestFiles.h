#pragma once

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/IVisitorMediator.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <memory>
#include <string>
#include <vector>

// Documents of raw-data records written and read through the VKF writer,
// reader and library, and forged records that write values the real records
// never would.
namespace RecordTest {

using VkfTest::Bytes;

// A holder whose first directory holds one XT_RAWDATA node with the records.
std::unique_ptr<MIREL::RZVKFDataHolder> DocumentOf(std::vector<std::unique_ptr<VKF::ARAWDATA>> records);
std::unique_ptr<MIREL::RZVKFDataHolder> DocumentOf(std::unique_ptr<VKF::ARAWDATA> record);
// Reads with the real library; false when the reader reported failure.
bool ReadDocument(const std::string& path, MIREL::RZVKFDataHolder& holder);
// The first directory's records; null without an XT_RAWDATA node.
VKF::XT_RAWDATA* RecordsOf(MIREL::RZVKFDataHolder& holder);

// Bytes that differ from position to position, so that a shifted or
// truncated copy shows.
Bytes Pattern(std::size_t size, std::uint32_t seed);

// Writes one value of any type under a chosen kind and sub-index.
class ForgedValue : public VKF::ARAWDATA {
public:
    ForgedValue(std::uint16_t kind, std::uint16_t subIndex, std::uint16_t type, std::uint32_t count,
                Bytes bytes)
        : kind_(kind), subIndex_(subIndex), type_(type), count_(count), bytes_(std::move(bytes)) {}
    std::uint16_t GetKind() const override { return kind_; }
    std::uint16_t GetSubIndex() const override { return subIndex_; }
    void Accept(VKF::AVKF_Visitor* visitor) override;

private:
    std::uint16_t kind_;
    std::uint16_t subIndex_;
    std::uint16_t type_;
    std::uint32_t count_;
    Bytes bytes_;
};

// Writes a container of the given sections under a chosen kind and sub-index.
class ForgedContainer : public VKF::ARAWDATA, private VKF::IVisitorMediator {
public:
    struct Section {
        bool fixed = false;
        std::uint32_t size = 0;
        std::vector<Bytes> items;
    };
    ForgedContainer(std::uint16_t kind, std::uint16_t subIndex, std::vector<Section> sections)
        : kind_(kind), subIndex_(subIndex), sections_(std::move(sections)) {}
    std::uint16_t GetKind() const override { return kind_; }
    std::uint16_t GetSubIndex() const override { return subIndex_; }
    void Accept(VKF::AVKF_Visitor* visitor) override;

private:
    std::uint32_t GetSectionCount() override { return static_cast<std::uint32_t>(sections_.size()); }
    bool IsFixedSize(std::uint32_t section) override { return sections_[section].fixed; }
    std::uint32_t GetItemSize(std::uint32_t section) override { return sections_[section].size; }
    std::uint32_t GetItemCount(std::uint32_t section) override {
        return static_cast<std::uint32_t>(sections_[section].items.size());
    }
    VKF::VKF_Item& GetItem(VKF::AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item) override;
    bool BeginRead(std::uint32_t) override { return false; }
    bool BeginSection(std::uint32_t, std::uint32_t) override { return false; }
    bool ReadItem(VKF::AVKF_Visitor*, std::uint32_t, std::uint32_t, const VKF::VKF_Item&) override {
        return false;
    }
    void ReadFailed() override {}

    std::uint16_t kind_;
    std::uint16_t subIndex_;
    std::vector<Section> sections_;
};

// The bytes of a container value, built by hand in either byte order; a
// section with size 0 is written in the mode of items of their own sizes.
Bytes ContainerBytes(const std::vector<ForgedContainer::Section>& sections, bool bigEndian);

// A whole file of one directory whose tag-287 entry describes one record
// value of the given type, kind and sub-index, in either byte order.
Bytes SingleRecordFile(std::uint16_t kind, std::uint16_t subIndex, std::uint16_t type, std::uint32_t count,
                       const Bytes& value, bool bigEndian);

} // namespace RecordTest
