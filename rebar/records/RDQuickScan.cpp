#include "rebar/records/RDQuickScan.h"

#include "rebar/records/RecordFields.h"
#include "rebar/vkf/AVKF_Visitor.h"

#include <algorithm>
#include <cstring>

namespace VKF {

RDQuickScan::RDQuickScan() = default;

std::uint16_t RDQuickScan::GetSampleCount() const {
    return RecordFields::Load<std::uint16_t>(header_.data(), QuickScanLayout::kSampleCount);
}

std::vector<std::uint8_t> RDQuickScan::MakeTrace(std::size_t bytes) {
    return std::vector<std::uint8_t>(std::max(bytes, kMinTraceSamples * 2), 0);
}

void RDQuickScan::SetSampleCount(std::uint16_t samples) {
    RecordFields::Store(header_.data(), QuickScanLayout::kSampleCount, samples);
    for (std::vector<std::uint8_t>& trace : traces_) {
        trace = MakeTrace(std::size_t{samples} * 2);
    }
}

std::uint16_t* RDQuickScan::GetTrace(std::size_t trace) {
    return trace < traces_.size() && !traces_[trace].empty()
               ? reinterpret_cast<std::uint16_t*>(traces_[trace].data())
               : nullptr;
}

const std::uint16_t* RDQuickScan::GetTrace(std::size_t trace) const {
    return trace < traces_.size() && !traces_[trace].empty()
               ? reinterpret_cast<const std::uint16_t*>(traces_[trace].data())
               : nullptr;
}

std::size_t RDQuickScan::GetTraceCapacity(std::size_t trace) const {
    return trace < traces_.size() ? traces_[trace].size() : 0;
}

std::uint32_t RDQuickScan::GetItemSize(std::uint32_t section) const {
    switch (section) {
    case kBlockSection:
        return QuickScanLayout::kBlockSize;
    case kHeaderSection:
        return QuickScanLayout::kHeaderSize;
    default:
        return 0;
    }
}

std::uint32_t RDQuickScan::GetItemCount(std::uint32_t section) const {
    return section == kTraceSection ? QuickScanLayout::kTraces : 1;
}

RDQuickScan::ItemBytes RDQuickScan::GetItemBytes(std::uint32_t section, std::uint32_t item) const {
    switch (section) {
    case kBlockSection:
        return {block_.data(), static_cast<std::uint32_t>(block_.size()), false};
    case kHeaderSection:
        return {header_.data(), static_cast<std::uint32_t>(header_.size()), false};
    default: {
        // A trace array never holds fewer bytes than it is written with.
        const std::vector<std::uint8_t>& trace = traces_[item];
        const std::size_t length = std::min<std::size_t>(std::size_t{GetSampleCount()} * 2, trace.size());
        return {trace.data(), static_cast<std::uint32_t>(length), false};
    }
    }
}

bool RDQuickScan::BeginSection(std::uint32_t section, std::uint32_t items) {
    return items == GetItemCount(section);
}

RDQuickScan::ItemResult RDQuickScan::TakeItem(AVKF_Visitor* visitor, std::uint32_t section,
                                              std::uint32_t item, const VKF_Item& record) {
    if (section != kTraceSection) {
        if (record.length != GetItemSize(section)) {
            return ItemResult::kWrong;
        }
        std::uint8_t* target = section == kBlockSection ? block_.data() : header_.data();
        std::memcpy(target, record.data, record.length);
        return ItemResult::kTaken;
    }
    std::uint16_t samples = GetSampleCount();
    if (visitor->IsBigEndian()) {
        samples = static_cast<std::uint16_t>(samples << 8 | samples >> 8);
    }
    if (record.length != std::uint32_t{samples} * 2) {
        return ItemResult::kWrong;
    }
    traces_[item] = MakeTrace(record.length);
    if (record.length > 0) {
        std::memcpy(traces_[item].data(), record.data, record.length);
    }
    return ItemResult::kTaken;
}

void RDQuickScan::Clear() {
    block_.fill(0);
    header_.fill(0);
    for (std::vector<std::uint8_t>& trace : traces_) {
        trace = {};
    }
}

void RDQuickScan::ConvertFromBigEndian() {
    QuickScanLayout::ConvertBlockFromBigEndian(block_.data());
    RecordFields::Swap16(header_.data(), QuickScanLayout::kSampleCount);
    for (std::vector<std::uint8_t>& trace : traces_) {
        RecordFields::Swap16(trace.data(), 0, std::size_t{GetSampleCount()});
    }
}

} // namespace VKF
