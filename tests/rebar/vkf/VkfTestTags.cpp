/*
 * Test doubles that stand between the VKF visitor and plain byte vectors. Writing goes through
 * Accept, which hands stored elements to the visitor's Write methods; reading goes through Read,
 * which copies what the visitor's Get methods deliver. ContainerRecord instead passes itself to
 * the visitor, which calls back for each section and item. TestLibrary creates these objects from
 * tag ids and record kinds, and the value type of an AnyTag made there becomes known only in Read.
 */
#include "VkfTestTags.h"

#include "rebar/records/RDOpaque.h"
#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"

#include <algorithm>

namespace VkfTest {

// Stores the characters without a NUL, so "abc" has a count of 3 here; in the file the writer
// makes it 4.
std::unique_ptr<AnyTag> AnyTag::Text(std::uint16_t tag, const std::string& text, std::uint16_t type) {
    auto node = std::make_unique<AnyTag>(tag, type);
    node->Set(std::vector<char>(text.begin(), text.end()));
    return node;
}

std::string AnyTag::GetText() const {
    const auto chars = Get<char>();
    // If there is no NUL, find returns the end and the whole value is the text.
    return std::string(chars.begin(), std::find(chars.begin(), chars.end(), '\0'));
}

void AnyTag::Accept(VKF::AVKF_Visitor* v) {
    // An empty value still passes a pointer, as every tag does.
    alignas(8) static const std::uint8_t kNothing[sizeof(VKF::VKF_ChunkDescriptor)] = {};
    const void* d = bytes_.empty() ? kNothing : bytes_.data();
    switch (type_) {
    case VKF::VT_NOTYPE:
        // Has a count but no data to pass; the visitor tests expect an error when that count is
        // not 0.
        v->WriteNOTYPE(count_);
        break;
    case VKF::VT_BYTE:
        v->WriteBYTE(count_, static_cast<const std::uint8_t*>(d));
        break;
    case VKF::VT_SBYTE:
        v->WriteSBYTE(count_, static_cast<const std::int8_t*>(d));
        break;
    case VKF::VT_UNDEFINED:
        v->WriteUNDEFINED(count_, static_cast<const std::uint8_t*>(d));
        break;
    case VKF::VT_ASCII:
        v->WriteASCII(count_, static_cast<const char*>(d));
        break;
    case VKF::VT_UTF8:
        v->WriteUTF8(count_, static_cast<const char*>(d));
        break;
    case VKF::VT_SHORT:
        v->WriteSHORT(count_, static_cast<const std::uint16_t*>(d));
        break;
    case VKF::VT_SSHORT:
        v->WriteSSHORT(count_, static_cast<const std::int16_t*>(d));
        break;
    case VKF::VT_LONG:
        v->WriteLONG(count_, static_cast<const std::uint32_t*>(d));
        break;
    case VKF::VT_SLONG:
        v->WriteSLONG(count_, static_cast<const std::int32_t*>(d));
        break;
    case VKF::VT_FRACTION:
        v->WriteFRACTION(count_, static_cast<const VKF::VKF_Fraction*>(d));
        break;
    case VKF::VT_RATIONAL:
        v->WriteRATIONAL(count_, static_cast<const VKF::VKF_Rational*>(d));
        break;
    case VKF::VT_SRATIONAL:
        v->WriteSRATIONAL(count_, static_cast<const VKF::VKF_SRational*>(d));
        break;
    case VKF::VT_FLOAT:
        v->WriteFLOAT(count_, static_cast<const float*>(d));
        break;
    case VKF::VT_DOUBLE:
        v->WriteDOUBLE(count_, static_cast<const double*>(d));
        break;
    case VKF::VT_DATACHUNKS:
        v->WriteDATACHUNKS(count_, static_cast<const VKF::VKF_ChunkDescriptor*>(d));
        break;
    default:
        // A type not listed above makes no call to the visitor at all.
        break;
    }
}

namespace {
// Calls the getter given as a member pointer and copies its elements, so the node keeps its own
// bytes. T must be named by the caller, as it sets the byte length: three SHORTs give n = 3 and 6
// bytes. If the getter leaves null and 0 in place, the result is empty.
template <typename T, typename Getter>
void Take(VKF::AVKF_Visitor* v, Getter get, std::vector<std::uint8_t>& bytes, std::uint32_t& count) {
    const T* data = nullptr;
    std::uint32_t n = 0;
    (v->*get)(data, n);
    bytes.assign(reinterpret_cast<const std::uint8_t*>(data),
                 reinterpret_cast<const std::uint8_t*>(data) + std::size_t{n} * sizeof(T));
    count = n;
}
} // namespace

void AnyTag::Read(VKF::AVKF_Visitor* v) {
    const VKF::VKF_Entry* entry = v->GetCurrentEntry();
    // The type comes from the entry being read and replaces the constructor's. It selects the
    // getter below, because a getter of another type counts as an error in the visitor.
    type_ = entry ? entry->type : 0;
    bytes_.clear();
    count_ = 0;
    using V = VKF::AVKF_Visitor;
    switch (type_) {
    case VKF::VT_BYTE:
        Take<std::uint8_t>(v, &V::GetBYTE, bytes_, count_);
        break;
    case VKF::VT_SBYTE:
        Take<std::int8_t>(v, &V::GetSBYTE, bytes_, count_);
        break;
    case VKF::VT_UNDEFINED:
        Take<std::uint8_t>(v, &V::GetUNDEFINED, bytes_, count_);
        break;
    case VKF::VT_ASCII:
        Take<char>(v, &V::GetASCII, bytes_, count_);
        break;
    case VKF::VT_UTF8:
        Take<char>(v, &V::GetUTF8, bytes_, count_);
        break;
    case VKF::VT_SHORT:
        Take<std::uint16_t>(v, &V::GetSHORT, bytes_, count_);
        break;
    case VKF::VT_SSHORT:
        Take<std::int16_t>(v, &V::GetSSHORT, bytes_, count_);
        break;
    case VKF::VT_LONG:
        Take<std::uint32_t>(v, &V::GetLONG, bytes_, count_);
        break;
    case VKF::VT_SLONG:
        Take<std::int32_t>(v, &V::GetSLONG, bytes_, count_);
        break;
    case VKF::VT_FRACTION:
        Take<VKF::VKF_Fraction>(v, &V::GetFRACTION, bytes_, count_);
        break;
    case VKF::VT_RATIONAL:
        Take<VKF::VKF_Rational>(v, &V::GetRATIONAL, bytes_, count_);
        break;
    case VKF::VT_SRATIONAL:
        Take<VKF::VKF_SRational>(v, &V::GetSRATIONAL, bytes_, count_);
        break;
    case VKF::VT_FLOAT:
        Take<float>(v, &V::GetFLOAT, bytes_, count_);
        break;
    case VKF::VT_DOUBLE:
        Take<double>(v, &V::GetDOUBLE, bytes_, count_);
        break;
    case VKF::VT_DATACHUNKS:
        Take<VKF::VKF_ChunkDescriptor>(v, &V::GetDATACHUNKS, bytes_, count_);
        break;
    default:
        // The type is kept, but count and bytes stay empty.
        break;
    }
    // Texts come with their NUL; keep the text only, as the writer takes it.
    if (type_ == VKF::VT_ASCII || type_ == VKF::VT_UTF8) {
        // "abc" arrives with count 4 and is stored with count 3, so writing it again gives 4 and
        // not 5. Anything behind the first NUL is dropped.
        const std::string text = GetText();
        Set(std::vector<char>(text.begin(), text.end()));
    }
}

void BlockRecord::Accept(VKF::AVKF_Visitor* v) {
    static const std::uint8_t kNothing = 0;
    // An empty block still passes a valid pointer, with a length of 0.
    v->WriteUNDEFINED(static_cast<std::uint32_t>(block_.size()), block_.empty() ? &kNothing : block_.data());
}

void BlockRecord::Read(VKF::AVKF_Visitor* v) {
    const std::uint8_t* data = nullptr;
    std::uint32_t count = 0;
    v->GetUNDEFINED(data, count);
    block_.assign(data, data + count);
    if (v->IsBigEndian()) {
        // Reverses each full group of four bytes: 00 00 00 05 becomes 05 00 00 00. In a block of
        // 10 bytes the last two stay as they are. Adding 4 to i, rather than subtracting it from
        // the size, avoids an unsigned wrap for blocks shorter than 4.
        for (std::size_t i = 0; i + 4 <= block_.size(); i += 4) {
            std::reverse(block_.begin() + i, block_.begin() + i + 4);
        }
    }
}

void ContainerRecord::Accept(VKF::AVKF_Visitor* v) { v->WriteVARCONTAINER(this); }

void ContainerRecord::Read(VKF::AVKF_Visitor* v) {
    sections_.clear();
    readError_ = false;
    // The visitor calls back into BeginRead, BeginSection and ReadItem, or into ReadFailed, which
    // sets readError_. After a failure the sections read so far are dropped, so a caller sees
    // either all of them or none.
    v->ReadVARCONTAINER(this);
    if (readError_) {
        sections_.clear();
    }
}

// Fills the visitor's item record with a pointer into the stored string, without a copy, so
// sections_ must not change while the record is in use. The indexes are not checked and must lie
// below GetSectionCount and GetItemCount.
VKF::VKF_Item& ContainerRecord::GetItem(VKF::AVKF_Visitor* v, std::uint32_t section, std::uint32_t item) {
    VKF::VKF_Item& record = v->GetItem();
    const Section& s = sections_[section];
    const std::string& text = s.items[item];
    // Fixed items carry their NUL inside the size; free items add one.
    record.data = reinterpret_cast<const std::uint8_t*>(text.data());
    record.length = static_cast<std::uint32_t>(text.size());
    record.flag = s.fixed ? 0 : 1;
    return record;
}

bool ContainerRecord::BeginRead(std::uint32_t sections) {
    // Collects the counts in call order: two sections of 3 and 1 items give 2, 3, 1. Read does not
    // clear the list, so a second read appends to it.
    announced_.push_back(sections);
    sections_.resize(sections);
    return true;
}

bool ContainerRecord::BeginSection(std::uint32_t section, std::uint32_t items) {
    announced_.push_back(items);
    // A section beyond the announced number sets the error flag, which makes Read drop everything.
    if (section >= sections_.size()) {
        readError_ = true;
        return false;
    }
    sections_[section].items.reserve(items);
    return true;
}

bool ContainerRecord::ReadItem(VKF::AVKF_Visitor*, std::uint32_t section, std::uint32_t,
                               const VKF::VKF_Item& record) {
    const char* text = reinterpret_cast<const char*>(record.data);
    // Cuts at the first NUL within the record's length, so an item of 8 bytes holding "ab" and
    // zeros becomes "ab". Items are appended in the order of the calls; their index is not used.
    // The section's fixed and size members keep their defaults, so a container that was read
    // reports free items.
    sections_[section].items.emplace_back(text, std::find(text, text + record.length, '\0'));
    return true;
}

// CreateTag returns null for these ids.
TestLibrary::TestLibrary() : unknown_{271, 305} {}

std::unique_ptr<VKF::VKF_Node> TestLibrary::CreateTag(std::uint32_t tagId) {
    if (unknown_.count(tagId)) {
        return nullptr;
    }
    switch (tagId) {
    case VKF::XT_SCANTYPE::kTagId:
        return std::make_unique<VKF::XT_SCANTYPE>();
    case VKF::XT_SUBFILETYPE::kTagId:
        return std::make_unique<VKF::XT_SUBFILETYPE>();
    case VKF::XT_RAWDATA::kTagId:
        return std::make_unique<VKF::XT_RAWDATA>();
    default:
        // Type 0 is a placeholder until Read takes the type from the entry. The cast keeps the low
        // 16 bits of the id, so 65809 would become 273.
        return std::make_unique<AnyTag>(static_cast<std::uint16_t>(tagId), 0);
    }
}

std::unique_ptr<VKF::ARAWDATA> TestLibrary::CreateRawData(std::uint32_t kind, std::uint32_t subIndex) {
    if ((kind >= 1 && kind <= 7) || kind == 1030) {
        return std::make_unique<BlockRecord>(static_cast<std::uint16_t>(kind),
                                             static_cast<std::uint16_t>(subIndex));
    }
    if (kind == ContainerRecord::kKind) {
        return std::make_unique<ContainerRecord>();
    }
    // Null means that there is no class for this kind; CreateOpaqueRawData makes an object for any
    // kind.
    return nullptr;
}

std::unique_ptr<VKF::ARAWDATA> TestLibrary::CreateOpaqueRawData(std::uint32_t kind, std::uint32_t subIndex) {
    return std::make_unique<VKF::RDOpaque>(static_cast<std::uint16_t>(kind),
                                           static_cast<std::uint16_t>(subIndex));
}

} // namespace VkfTest
