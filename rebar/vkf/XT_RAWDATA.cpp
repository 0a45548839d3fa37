#include "rebar/vkf/XT_RAWDATA.h"

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/ChunkTable.h"

namespace VKF {

XT_RAWDATA::XT_RAWDATA() = default;
XT_RAWDATA::~XT_RAWDATA() = default;

void XT_RAWDATA::AddRecord(std::unique_ptr<ARAWDATA> record) { records_.push_back(std::move(record)); }

ARAWDATA* XT_RAWDATA::GetRecord(std::uint32_t position) const {
    return position < records_.size() ? records_[position].get() : nullptr;
}

void XT_RAWDATA::Accept(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    // One descriptor per list position; positions without a record leave
    // all-zero descriptors at the end of the table.
    std::vector<VKF_ChunkDescriptor> descriptors(records_.size(), VKF_ChunkDescriptor{});
    std::size_t written = 0;
    for (std::uint32_t position = 0; position < records_.size(); ++position) {
        ARAWDATA* record = records_[position].get();
        if (!record) {
            continue;
        }
        VKF_ChunkDescriptor& descriptor = descriptors[written++];
        descriptor.offset = visitor->Tell();
        descriptor.index = position;
        descriptor.type = std::uint32_t{record->GetKind()} << 16 | record->GetSubIndex();
        visitor->BeginRawData(record);
        record->Accept(visitor);
        visitor->EndRawData(record, descriptor);
        descriptor.tag = kTagId;
        ChunkTable::CloseChunk(*visitor, descriptor);
    }
    ChunkTable::Write(*visitor, descriptors);
}

void XT_RAWDATA::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const std::uint32_t count = ChunkTable::ReadCount(*visitor);
    for (std::uint32_t i = 0; i < count; ++i) {
        visitor->EnterRawData(i);
        visitor->ReadRawData(this);
        visitor->LeaveRawData();
    }
}

} // namespace VKF
