#pragma once

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/IVisitorMediator.h"

#include <cstdint>
#include <vector>

namespace VKF {

// A record of a kind this program does not know, kept as it was read so that
// saving the document writes it back as it came: the value's type, count and
// elements, and for a container its sections with their items as stored.
class AVKF_Visitor;

class RDOpaque : public ARAWDATA {
public:
    RDOpaque(std::uint16_t kind, std::uint16_t subIndex);
    RDOpaque(const RDOpaque&) = delete;
    RDOpaque& operator=(const RDOpaque&) = delete;

    std::uint16_t GetKind() const override { return kind_; }
    std::uint16_t GetSubIndex() const override { return subIndex_; }
    void Accept(AVKF_Visitor* visitor) override;
    void Read(AVKF_Visitor* visitor) override;

    std::uint16_t GetValueType() const { return type_; }
    std::uint32_t GetCount() const { return count_; }

private:
    struct Section {
        bool fixed = false;
        std::uint32_t size = 0;
        std::vector<std::vector<std::uint8_t>> items;
    };

    // Writes the kept sections back through the container interface.
    class VisitorMediator : public IVisitorMediator {
    public:
        explicit VisitorMediator(const RDOpaque& record) : record_(record) {}
        std::uint32_t GetSectionCount() override;
        bool IsFixedSize(std::uint32_t section) override { return record_.sections_[section].fixed; }
        std::uint32_t GetItemSize(std::uint32_t section) override { return record_.sections_[section].size; }
        std::uint32_t GetItemCount(std::uint32_t section) override;
        VKF_Item& GetItem(AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item) override;
        // The record parses its container itself; it never reads through here.
        bool BeginRead(std::uint32_t) override { return false; }
        bool BeginSection(std::uint32_t, std::uint32_t) override { return false; }
        bool ReadItem(AVKF_Visitor*, std::uint32_t, std::uint32_t, const VKF_Item&) override { return false; }
        void ReadFailed() override {}

    private:
        const RDOpaque& record_;
    };

    bool ParseContainer(const std::uint8_t* data, std::uint32_t length, bool bigEndian);
    void ReadElements(AVKF_Visitor* visitor);
    template <typename T>
    void TakeElements(AVKF_Visitor* visitor, void (AVKF_Visitor::*get)(const T*&, std::uint32_t&));
    template <typename T>
    void PutElements(AVKF_Visitor* visitor, void (AVKF_Visitor::*write)(std::uint32_t, const T*),
                     std::uint32_t count) const;

    std::uint16_t kind_;
    std::uint16_t subIndex_;
    std::uint16_t type_ = 0;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> elements_; // host order
    std::vector<Section> sections_;
    VisitorMediator mediator_;
};

} // namespace VKF
