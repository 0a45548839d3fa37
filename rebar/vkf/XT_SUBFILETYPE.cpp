#include "rebar/vkf/XT_SUBFILETYPE.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/ChunkTable.h"
#include "rebar/vkf/XT_SCANTYPE.h"

namespace VKF {

XT_SUBFILETYPE::XT_SUBFILETYPE() : slots_(kDefaultSlots) {}

void XT_SUBFILETYPE::Reset() {
    slots_.clear();
    slots_.resize(kDefaultSlots);
}

bool XT_SUBFILETYPE::SetSubFile(std::uint32_t slot, VKF_DirChain chain) {
    if (slot >= kMaxSlots) {
        return false;
    }
    if (slot < slots_.size()) {
        slots_[slot].reset();
    } else {
        slots_.resize(slot + 1);
    }
    slots_[slot] = chain ? std::move(chain) : MakeDirChain();
    return true;
}

void XT_SUBFILETYPE::RemoveSubFile(std::uint32_t slot) {
    if (slot < slots_.size()) {
        slots_[slot].reset();
    }
}

VKF_DirChain XT_SUBFILETYPE::TakeSubFile(std::uint32_t slot) {
    return slot < slots_.size() ? std::move(slots_[slot]) : VKF_DirChain();
}

VKF_Dir* XT_SUBFILETYPE::GetSubFile(std::uint32_t slot) const {
    return slot < slots_.size() ? slots_[slot].get() : nullptr;
}

std::uint32_t XT_SUBFILETYPE::GetSubFileScanType(std::uint32_t slot) const {
    const VKF_Dir* first = GetSubFile(slot);
    const auto* scanType =
        first ? dynamic_cast<const XT_SCANTYPE*>(first->FindNode(XT_SCANTYPE::kTagId)) : nullptr;
    return scanType ? scanType->GetValue() : XT_SCANTYPE::kNoScanType;
}

std::uint32_t XT_SUBFILETYPE::GetSubFileCount() const {
    std::uint32_t count = 0;
    for (const auto& chain : slots_) {
        count += chain ? 1 : 0;
    }
    return count;
}

void XT_SUBFILETYPE::RearrangeSubFiles(const SlotPairs& pairs) {
    std::array<VKF_DirChain, kLastSubScanSlot - kFirstSubScanSlot + 1> taken;
    for (std::uint8_t slot = kFirstSubScanSlot; slot <= kLastSubScanSlot; ++slot) {
        taken[slot - kFirstSubScanSlot] = TakeSubFile(slot);
    }
    const auto isSubScanSlot = [](std::uint8_t slot) {
        return slot >= kFirstSubScanSlot && slot <= kLastSubScanSlot;
    };
    for (const auto& [from, to] : pairs) {
        if (isSubScanSlot(from) && isSubScanSlot(to)) {
            SetSubFile(to, std::move(taken[from - kFirstSubScanSlot]));
        }
    }
    // Chains that found no place are deleted with the array.
}

void XT_SUBFILETYPE::Accept(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    std::vector<VKF_ChunkDescriptor> descriptors;
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
        if (!slots_[slot]) {
            continue;
        }
        VKF_ChunkDescriptor descriptor{};
        descriptor.offset = visitor->Tell();
        descriptor.index = slot;
        descriptor.type = GetSubFileScanType(slot);
        visitor->WriteHeader();
        WriteChain(visitor, slots_[slot].get());
        visitor->EndStream();
        ChunkTable::CloseChunk(*visitor, descriptor);
        descriptors.push_back(descriptor);
    }
    ChunkTable::Write(*visitor, descriptors);
}

void XT_SUBFILETYPE::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const std::uint32_t count = ChunkTable::ReadCount(*visitor);
    for (std::uint32_t i = 0; i < count; ++i) {
        visitor->EnterSubFile(i);
        visitor->ReadSubFile(this);
        visitor->LeaveSubFile();
    }
}

} // namespace VKF
