#include "rebar/records/ContainerRecord.h"

#include "rebar/vkf/AVKF_Visitor.h"

namespace VKF {

ContainerRecord::ContainerRecord() : mediator_(*this) {}

void ContainerRecord::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        visitor->WriteVARCONTAINER(&mediator_);
    }
}

void ContainerRecord::ResetForRead() {
    Clear();
    readError_ = false;
    announced_.clear();
}

void ContainerRecord::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    ResetForRead();
    const bool parsed = visitor->ReadVARCONTAINER(&mediator_);
    if (!parsed || readError_) {
        ResetForRead();
        return;
    }
    if (visitor->IsBigEndian()) {
        ConvertFromBigEndian();
    }
    AfterRead();
}

std::uint32_t ContainerRecord::GetAnnouncedCount(std::uint32_t section) const {
    return section < announced_.size() ? announced_[section] : 0;
}

VKF_Item& ContainerRecord::VisitorMediator::GetItem(AVKF_Visitor* visitor, std::uint32_t section,
                                                    std::uint32_t item) {
    static VKF_Item empty;
    if (!visitor) {
        empty = VKF_Item{};
        return empty;
    }
    const ItemBytes bytes = record_.GetItemBytes(section, item);
    VKF_Item& out = visitor->GetItem();
    out.length = bytes.length;
    out.data = static_cast<const std::uint8_t*>(bytes.data);
    out.flag = bytes.terminate ? 1 : 0;
    return out;
}

bool ContainerRecord::VisitorMediator::BeginRead(std::uint32_t sections) {
    if (sections != record_.GetSectionCount()) {
        return false;
    }
    record_.announced_.assign(sections, 0);
    return true;
}

bool ContainerRecord::VisitorMediator::BeginSection(std::uint32_t section, std::uint32_t items) {
    if (section >= record_.announced_.size()) {
        record_.readError_ = true;
        return false;
    }
    record_.announced_[section] = items;
    return record_.BeginSection(section, items);
}

bool ContainerRecord::VisitorMediator::ReadItem(AVKF_Visitor* visitor, std::uint32_t section,
                                                std::uint32_t item, const VKF_Item& record) {
    if (!visitor || section >= record_.announced_.size()) {
        record_.readError_ = true;
        return false;
    }
    if (item >= record_.announced_[section] ||
        record_.TakeItem(visitor, section, item, record) != ItemResult::kTaken) {
        record_.readError_ = true;
        visitor->AddError();
    }
    return true;
}

} // namespace VKF
