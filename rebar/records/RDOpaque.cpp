#include "rebar/records/RDOpaque.h"

#include "rebar/vkf/AVKF_Visitor.h"

#include <algorithm>

namespace VKF {

namespace {

// Reads numbers and items of a container in its stream's byte order and never
// past its end.
class ContainerCursor {
public:
    ContainerCursor(const std::uint8_t* data, std::uint32_t length, bool bigEndian)
        : data_(data), length_(length), bigEndian_(bigEndian) {}
    bool Number(std::uint32_t& value, std::size_t width) {
        if (length_ - position_ < width) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t shift = bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
            value |= std::uint32_t{data_[position_ + i]} << shift;
        }
        position_ += width;
        return true;
    }
    // An item and the pad byte after an odd one.
    bool Item(std::uint32_t length, std::vector<std::uint8_t>& item) {
        if (length_ - position_ < length) {
            return false;
        }
        item.assign(data_ + position_, data_ + position_ + length);
        position_ += std::min<std::uint64_t>(std::uint64_t{length} + (length & 1u), length_ - position_);
        return true;
    }
    std::uint64_t Remaining() const { return length_ - position_; }

private:
    const std::uint8_t* data_;
    std::uint64_t length_;
    bool bigEndian_;
    std::uint64_t position_ = 0;
};

} // namespace

RDOpaque::RDOpaque(std::uint16_t kind, std::uint16_t subIndex)
    : kind_(kind), subIndex_(subIndex), mediator_(*this) {}

std::uint32_t RDOpaque::VisitorMediator::GetSectionCount() {
    return static_cast<std::uint32_t>(record_.sections_.size());
}

std::uint32_t RDOpaque::VisitorMediator::GetItemCount(std::uint32_t section) {
    return static_cast<std::uint32_t>(record_.sections_[section].items.size());
}

VKF_Item& RDOpaque::VisitorMediator::GetItem(AVKF_Visitor* visitor, std::uint32_t section,
                                             std::uint32_t item) {
    static VKF_Item empty;
    if (!visitor) {
        empty = VKF_Item{};
        return empty;
    }
    const std::vector<std::uint8_t>& bytes = record_.sections_[section].items[item];
    VKF_Item& out = visitor->GetItem();
    out.length = static_cast<std::uint32_t>(bytes.size());
    out.data = bytes.data();
    out.flag = 0; // a kept item already holds its NUL, if it had one
    return out;
}

bool RDOpaque::ParseContainer(const std::uint8_t* data, std::uint32_t length, bool bigEndian) {
    // Smallest bytes a section header and an item of its own size take, so
    // that no count sizes a list beyond what the container holds.
    constexpr std::uint64_t kMinSectionBytes = 6;
    constexpr std::uint64_t kMinVariableItemBytes = 4;
    ContainerCursor cursor(data, length, bigEndian);
    std::uint32_t sectionCount = 0;
    if (!cursor.Number(sectionCount, 4) || sectionCount > cursor.Remaining() / kMinSectionBytes) {
        return false;
    }
    std::vector<Section> sections(sectionCount);
    for (Section& section : sections) {
        std::uint32_t items = 0;
        std::uint32_t mode = 0;
        if (!cursor.Number(items, 4) || !cursor.Number(mode, 2)) {
            return false;
        }
        section.fixed = mode == 0;
        if (section.fixed && !cursor.Number(section.size, 4)) {
            return false;
        }
        // Items of no bytes at all would leave the count unbounded.
        const std::uint64_t minItemBytes =
            section.fixed ? std::uint64_t{section.size} : kMinVariableItemBytes;
        if (items > 0 && (minItemBytes == 0 || std::uint64_t{items} * minItemBytes > cursor.Remaining())) {
            return false;
        }
        section.items.resize(items);
        for (std::vector<std::uint8_t>& item : section.items) {
            std::uint32_t itemLength = section.size;
            if ((!section.fixed && !cursor.Number(itemLength, 4)) || !cursor.Item(itemLength, item)) {
                return false;
            }
        }
    }
    sections_ = std::move(sections);
    return true;
}

template <typename T>
void RDOpaque::TakeElements(AVKF_Visitor* visitor, void (AVKF_Visitor::*get)(const T*&, std::uint32_t&)) {
    const T* data = nullptr;
    std::uint32_t count = 0;
    (visitor->*get)(data, count);
    if (data && count > 0) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        elements_.assign(bytes, bytes + std::size_t{count} * sizeof(T));
        count_ = count;
    }
}

template <typename T>
void RDOpaque::PutElements(AVKF_Visitor* visitor, void (AVKF_Visitor::*write)(std::uint32_t, const T*),
                           std::uint32_t count) const {
    (visitor->*write)(count, reinterpret_cast<const T*>(elements_.data()));
}

void RDOpaque::ReadElements(AVKF_Visitor* visitor) {
    switch (type_) {
    case VT_BYTE:
        return TakeElements(visitor, &AVKF_Visitor::GetBYTE);
    case VT_SBYTE:
        return TakeElements(visitor, &AVKF_Visitor::GetSBYTE);
    case VT_UNDEFINED:
        return TakeElements(visitor, &AVKF_Visitor::GetUNDEFINED);
    case VT_ASCII:
        return TakeElements(visitor, &AVKF_Visitor::GetASCII);
    case VT_UTF8:
        return TakeElements(visitor, &AVKF_Visitor::GetUTF8);
    case VT_SHORT:
        return TakeElements(visitor, &AVKF_Visitor::GetSHORT);
    case VT_SSHORT:
        return TakeElements(visitor, &AVKF_Visitor::GetSSHORT);
    case VT_LONG:
        return TakeElements(visitor, &AVKF_Visitor::GetLONG);
    case VT_SLONG:
        return TakeElements(visitor, &AVKF_Visitor::GetSLONG);
    case VT_FRACTION:
        return TakeElements(visitor, &AVKF_Visitor::GetFRACTION);
    case VT_RATIONAL:
        return TakeElements(visitor, &AVKF_Visitor::GetRATIONAL);
    case VT_SRATIONAL:
        return TakeElements(visitor, &AVKF_Visitor::GetSRATIONAL);
    case VT_FLOAT:
        return TakeElements(visitor, &AVKF_Visitor::GetFLOAT);
    case VT_DOUBLE:
        return TakeElements(visitor, &AVKF_Visitor::GetDOUBLE);
    case VT_DATACHUNKS:
        return TakeElements(visitor, &AVKF_Visitor::GetDATACHUNKS);
    default:
        return; // no value this program could write back
    }
}

void RDOpaque::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    elements_.clear();
    sections_.clear();
    count_ = 0;
    const VKF_Entry* entry = visitor->GetCurrentEntry();
    type_ = entry ? entry->type : std::uint16_t{VT_NOTYPE};
    if (type_ != VT_VARCONTAINER) {
        ReadElements(visitor);
        return;
    }
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    visitor->GetVARCONTAINER(data, length);
    if (!data || length == 0 || !ParseContainer(data, length, visitor->IsBigEndian())) {
        sections_.clear();
        visitor->AddError();
    }
}

void RDOpaque::Accept(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    if (type_ == VT_VARCONTAINER) {
        return visitor->WriteVARCONTAINER(&mediator_);
    }
    const std::uint32_t n = count_;
    if (n == 0) {
        return ARAWDATA::Accept(visitor);
    }
    switch (type_) {
    case VT_BYTE:
        return PutElements(visitor, &AVKF_Visitor::WriteBYTE, n);
    case VT_SBYTE:
        return PutElements(visitor, &AVKF_Visitor::WriteSBYTE, n);
    case VT_UNDEFINED:
        return PutElements(visitor, &AVKF_Visitor::WriteUNDEFINED, n);
    // A text's count holds its NUL, which the visitor adds again.
    case VT_ASCII:
        return PutElements(visitor, &AVKF_Visitor::WriteASCII, n - 1);
    case VT_UTF8:
        return PutElements(visitor, &AVKF_Visitor::WriteUTF8, n - 1);
    case VT_SHORT:
        return PutElements(visitor, &AVKF_Visitor::WriteSHORT, n);
    case VT_SSHORT:
        return PutElements(visitor, &AVKF_Visitor::WriteSSHORT, n);
    case VT_LONG:
        return PutElements(visitor, &AVKF_Visitor::WriteLONG, n);
    case VT_SLONG:
        return PutElements(visitor, &AVKF_Visitor::WriteSLONG, n);
    case VT_FRACTION:
        return PutElements(visitor, &AVKF_Visitor::WriteFRACTION, n);
    case VT_RATIONAL:
        return PutElements(visitor, &AVKF_Visitor::WriteRATIONAL, n);
    case VT_SRATIONAL:
        return PutElements(visitor, &AVKF_Visitor::WriteSRATIONAL, n);
    case VT_FLOAT:
        return PutElements(visitor, &AVKF_Visitor::WriteFLOAT, n);
    case VT_DOUBLE:
        return PutElements(visitor, &AVKF_Visitor::WriteDOUBLE, n);
    default:
        return PutElements(visitor, &AVKF_Visitor::WriteDATACHUNKS, n);
    }
}

} // namespace VKF
