#include "RecordTestFiles.h"

#include "rebar/factory/VKF_Library.h"
#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/RZReaderVKF.h"

#include <random>

namespace RecordTest {

std::unique_ptr<MIREL::RZVKFDataHolder> DocumentOf(std::vector<std::unique_ptr<VKF::ARAWDATA>> records) {
    auto holder = std::make_unique<MIREL::RZVKFDataHolder>();
    auto list = std::make_unique<VKF::XT_RAWDATA>();
    for (auto& record : records) {
        list->AddRecord(std::move(record));
    }
    holder->InsertNode(std::move(list), false);
    return holder;
}

std::unique_ptr<MIREL::RZVKFDataHolder> DocumentOf(std::unique_ptr<VKF::ARAWDATA> record) {
    std::vector<std::unique_ptr<VKF::ARAWDATA>> records;
    records.push_back(std::move(record));
    return DocumentOf(std::move(records));
}

bool ReadDocument(const std::string& path, MIREL::RZVKFDataHolder& holder) {
    VKF::VKF_Library library;
    MIREL::RZReaderVKF reader(&holder, nullptr, &library);
    return reader.Load(path, false);
}

VKF::XT_RAWDATA* RecordsOf(MIREL::RZVKFDataHolder& holder) {
    return dynamic_cast<VKF::XT_RAWDATA*>(holder.FindTag(VKF::XT_RAWDATA::kTagId));
}

Bytes Pattern(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

void ForgedValue::Accept(VKF::AVKF_Visitor* visitor) {
    const std::uint8_t* data = bytes_.data();
    switch (type_) {
    case VKF::VT_UNDEFINED:
        return visitor->WriteUNDEFINED(count_, data);
    case VKF::VT_ASCII:
        return visitor->WriteASCII(count_, reinterpret_cast<const char*>(data));
    case VKF::VT_SSHORT:
        return visitor->WriteSSHORT(count_, reinterpret_cast<const std::int16_t*>(data));
    case VKF::VT_LONG:
        return visitor->WriteLONG(count_, reinterpret_cast<const std::uint32_t*>(data));
    case VKF::VT_DOUBLE:
        return visitor->WriteDOUBLE(count_, reinterpret_cast<const double*>(data));
    default:
        return visitor->WriteBYTE(count_, data);
    }
}

void ForgedContainer::Accept(VKF::AVKF_Visitor* visitor) { visitor->WriteVARCONTAINER(this); }

VKF::VKF_Item& ForgedContainer::GetItem(VKF::AVKF_Visitor* visitor, std::uint32_t section,
                                        std::uint32_t item) {
    const Bytes& bytes = sections_[section].items[item];
    VKF::VKF_Item& out = visitor->GetItem();
    out.length = static_cast<std::uint32_t>(bytes.size());
    out.data = bytes.data();
    out.flag = 0;
    return out;
}

Bytes ContainerBytes(const std::vector<ForgedContainer::Section>& sections, bool bigEndian) {
    VkfTest::ByteBuilder bytes(bigEndian);
    bytes.U32(static_cast<std::uint32_t>(sections.size()));
    for (const ForgedContainer::Section& section : sections) {
        const bool fixed = section.size != 0;
        bytes.U32(static_cast<std::uint32_t>(section.items.size())).U16(fixed ? 0 : 1);
        if (fixed) {
            bytes.U32(section.size);
        }
        for (const Bytes& item : section.items) {
            if (!fixed) {
                bytes.U32(static_cast<std::uint32_t>(item.size()));
            }
            bytes.Raw(item);
            if (item.size() % 2) {
                bytes.U8(0);
            }
        }
    }
    return bytes.Get();
}

Bytes SingleRecordFile(std::uint16_t kind, std::uint16_t subIndex, std::uint16_t type, std::uint32_t count,
                       const Bytes& value, bool bigEndian) {
    constexpr std::uint32_t kValueAt = 16;
    VkfTest::ByteBuilder file(bigEndian);
    file.Header(0).Raw(value);
    if (file.Size() % 2) {
        file.U8(0);
    }
    const auto descriptorAt = static_cast<std::uint32_t>(file.Size());
    file.U32(kValueAt)
        .U32(static_cast<std::uint32_t>(value.size()))
        .U32(0)
        .U32(std::uint32_t{kind} << 16 | subIndex)
        .U32(count)
        .U16(VKF::XT_RAWDATA::kTagId)
        .U16(type);
    const auto directoryAt = static_cast<std::uint32_t>(file.Size());
    file.U16(1).Entry(VKF::XT_RAWDATA::kTagId, VKF::VT_DATACHUNKS, 1, descriptorAt).U32(0);
    file.PatchU32(12, directoryAt);
    return file.Get();
}

} // namespace RecordTest
