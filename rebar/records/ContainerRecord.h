#pragma once

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/IVisitorMediator.h"

#include <cstdint>
#include <vector>

namespace VKF {

// A record whose payload is a VARCONTAINER value of sections of items. The
// record lays itself out through its VisitorMediator when written and takes
// itself back item by item when read. A read that fails anywhere leaves the
// record empty: a partly read record is never kept.
class ContainerRecord : public ARAWDATA {
public:
    ContainerRecord(const ContainerRecord&) = delete;
    ContainerRecord& operator=(const ContainerRecord&) = delete;

    void Accept(AVKF_Visitor* visitor) override;
    void Read(AVKF_Visitor* visitor) override;

    IVisitorMediator& GetMediator() { return mediator_; }
    bool HasReadError() const { return readError_; }

protected:
    // One item to write: its bytes and whether a NUL follows them.
    struct ItemBytes {
        const void* data = nullptr;
        std::uint32_t length = 0;
        bool terminate = false;
    };
    enum class ItemResult {
        kTaken,
        kWrong, // failed its check: counted, the rest of the container is still walked
    };

    ContainerRecord();

    // The sections the record writes; a read must announce the same number.
    virtual std::uint32_t GetSectionCount() const = 0;
    virtual bool IsFixedSize(std::uint32_t section) const = 0;
    virtual std::uint32_t GetItemSize(std::uint32_t section) const = 0;
    virtual std::uint32_t GetItemCount(std::uint32_t section) const = 0;
    virtual ItemBytes GetItemBytes(std::uint32_t section, std::uint32_t item) const = 0;

    // A section begins with the count of items the container announces for
    // it (never more than its bytes hold); false refuses the container.
    virtual bool BeginSection(std::uint32_t section, std::uint32_t items) = 0;
    // One item of a section, with an index below the announced count.
    virtual ItemResult TakeItem(AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item,
                                const VKF_Item& record) = 0;
    // Back to the state of a new record.
    virtual void Clear() = 0;
    // Turns the multi-byte fields of a record read from a big-endian stream
    // around, once, after a successful read.
    virtual void ConvertFromBigEndian() {}
    // After every successful read (and its conversion).
    virtual void AfterRead() {}

    // The item count announced for a section; 0 before it began.
    std::uint32_t GetAnnouncedCount(std::uint32_t section) const;

private:
    class VisitorMediator : public IVisitorMediator {
    public:
        explicit VisitorMediator(ContainerRecord& record) : record_(record) {}
        std::uint32_t GetSectionCount() override { return record_.GetSectionCount(); }
        bool IsFixedSize(std::uint32_t section) override { return record_.IsFixedSize(section); }
        std::uint32_t GetItemSize(std::uint32_t section) override { return record_.GetItemSize(section); }
        std::uint32_t GetItemCount(std::uint32_t section) override { return record_.GetItemCount(section); }
        VKF_Item& GetItem(AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item) override;
        bool BeginRead(std::uint32_t sections) override;
        bool BeginSection(std::uint32_t section, std::uint32_t items) override;
        bool ReadItem(AVKF_Visitor* visitor, std::uint32_t section, std::uint32_t item,
                      const VKF_Item& record) override;
        void ReadFailed() override { record_.readError_ = true; }

    private:
        ContainerRecord& record_;
    };

    void ResetForRead();

    VisitorMediator mediator_;
    bool readError_ = false;
    std::vector<std::uint32_t> announced_; // item counts, by section
};

} // namespace VKF
