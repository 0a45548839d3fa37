#include "rebar/vkf/VKF_Visitor.h"

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/AVKF_Library.h"
#include "rebar/vkf/IVisitorMediator.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/vkf/VKF_Node.h"
#include "rebar/vkf/VKF_StreamLayout.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"

#include <algorithm>
#include <cstring>

namespace VKF {

using namespace StreamLayout;

namespace {

// Sub-files of these scan types carry the thumbnails and header texts that an
// info-only read wants.
constexpr std::uint32_t kInfoScanTypes[] = {1024, 1026};

std::uint32_t ElementSize(std::uint16_t type) {
    switch (type) {
    case VT_SHORT:
    case VT_SSHORT:
        return 2;
    case VT_LONG:
    case VT_SLONG:
    case VT_FRACTION:
    case VT_FLOAT:
        return 4;
    case VT_RATIONAL:
    case VT_SRATIONAL:
    case VT_DOUBLE:
        return 8;
    case VT_DATACHUNKS:
        return sizeof(VKF_ChunkDescriptor);
    default:
        return 1;
    }
}

// Whether the entry's value field holds the value itself.
bool IsInline(std::uint16_t type, std::uint32_t count) {
    return (IsByteType(type) && count <= 4) || (IsScalarType(type) && count == 1);
}

// Whether the value field of a stored entry is an offset.
bool HoldsOffset(std::uint16_t type, std::uint32_t count) {
    return (IsByteType(type) && count > 4) || (IsScalarType(type) && count > 1) ||
           (type >= VT_FRACTION && type <= kLastValueType && count > 0);
}

std::uint16_t Swap16(std::uint16_t v) { return static_cast<std::uint16_t>(v << 8 | v >> 8); }
std::uint32_t Swap32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

template <typename T> void SwapEach(std::uint8_t* data, std::uint64_t count, T (*swap)(T)) {
    for (std::uint64_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, data + i * sizeof(T), sizeof(T));
        v = swap(v);
        std::memcpy(data + i * sizeof(T), &v, sizeof(T));
    }
}

void Reverse8(std::uint8_t* data, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        std::reverse(data + i * 8, data + i * 8 + 8);
    }
}

// Converts the elements of a value read from a big-endian stream, each once.
void SwapElements(std::uint16_t type, std::uint8_t* data, std::uint32_t count) {
    switch (type) {
    case VT_SHORT:
    case VT_SSHORT:
        SwapEach<std::uint16_t>(data, count, Swap16);
        break;
    case VT_FRACTION:
        SwapEach<std::uint16_t>(data, std::uint64_t{count} * 2, Swap16);
        break;
    case VT_LONG:
    case VT_SLONG:
    case VT_FLOAT:
        SwapEach<std::uint32_t>(data, count, Swap32);
        break;
    case VT_RATIONAL:
    case VT_SRATIONAL:
        SwapEach<std::uint32_t>(data, std::uint64_t{count} * 2, Swap32);
        break;
    case VT_DOUBLE:
        Reverse8(data, count);
        break;
    case VT_DATACHUNKS:
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t* descriptor = data + std::size_t{i} * sizeof(VKF_ChunkDescriptor);
            SwapEach<std::uint32_t>(descriptor, 5, Swap32);
            SwapEach<std::uint16_t>(descriptor + 20, 2, Swap16);
        }
        break;
    default:
        break;
    }
}

// Walks the bytes of a loaded container without ever leaving them.
class ContainerCursor {
public:
    ContainerCursor(const std::uint8_t* data, std::uint64_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool ReadU32(std::uint32_t& value) { return ReadValue(value, Swap32); }
    bool ReadU16(std::uint16_t& value) { return ReadValue(value, Swap16); }
    // The item and its pad byte; a pad missing at the very end is forgiven.
    bool TakeItem(std::uint32_t length, VKF_Item& item) {
        if (length > Remaining()) {
            return false;
        }
        item = VKF_Item{length, data_ + position_, 0};
        position_ += std::min<std::uint64_t>(length + (length & 1u), Remaining());
        return true;
    }
    std::uint64_t Remaining() const { return size_ - position_; }

private:
    template <typename T> bool ReadValue(T& value, T (*swap)(T)) {
        if (Remaining() < sizeof(T)) {
            return false;
        }
        std::memcpy(&value, data_ + position_, sizeof(T));
        value = bigEndian_ ? swap(value) : value;
        position_ += sizeof(T);
        return true;
    }

    const std::uint8_t* data_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    bool bigEndian_;
};

} // namespace

bool VKF_Visitor::ReadRaw(void* data, std::size_t size) {
    return file_ && (size == 0 || std::fread(data, 1, size, file_) == size);
}

void VKF_Visitor::SaveState(bool subFile, std::uint32_t index) {
    StreamState next;
    const LoadedValue& value = state_.value;
    if (value.loaded && value.type == VT_DATACHUNKS && index < value.count) {
        std::memcpy(&next.selected, value.Data() + std::size_t{index} * sizeof(VKF_ChunkDescriptor),
                    sizeof(VKF_ChunkDescriptor));
    }
    next.base = state_.base;
    next.end = state_.end;
    next.directoryOffset = state_.directoryOffset;
    next.bigEndian = state_.bigEndian;
    next.insideSubFile = state_.insideSubFile || subFile;
    saved_.push_back(std::move(state_));
    state_ = std::move(next);
}

void VKF_Visitor::BeginRead(VKF_Dir* first, AVKF_Library* library) {
    library_ = library;
    state_.directory = state_.previous = first;
    state_.unlinkedDirectory.reset();
    const std::uint64_t size = FileEnd();
    fileLength_ = size == 0 ? kDefaultFileLength : size;
    state_.end = fileLength_;
}

bool VKF_Visitor::ReadHeader() {
    if (!file_) {
        return false;
    }
    std::uint8_t header[kHeaderSize];
    bool valid = false;
    state_.directoryOffset = 0;
    if (SeekAbsolute(state_.base) && ReadRaw(header, sizeof header)) {
        const bool bigEndian = header[8] == 'M' && header[9] == 'M';
        const bool littleEndian = header[8] == 'I' && header[9] == 'I';
        state_.bigEndian = bigEndian;
        valid = std::memcmp(header, kMagic, sizeof kMagic) == 0 && (bigEndian || littleEndian);
        if (valid) {
            std::uint32_t offset;
            std::memcpy(&offset, header + kFirstDirectoryField, 4);
            state_.directoryOffset = bigEndian ? Swap32(offset) : offset;
        }
    }
    if (!valid || !library_) {
        AddError();
    }
    state_.directoriesRead.clear();
    return valid;
}

void VKF_Visitor::EndRead() {
    library_ = nullptr;
    state_.unlinkedDirectory.reset();
    state_.directory = state_.previous = nullptr;
}

void VKF_Visitor::ReadDirectory() {
    FreeTable();
    const std::uint32_t offset = state_.directoryOffset;
    // Ends the chain unless this directory's next offset is read.
    state_.directoryOffset = 0;
    if (!state_.directoriesRead.insert(offset).second) {
        AddError(); // the chain returns to a directory already read
        return;
    }
    if (!SeekAbsolute(state_.base + offset)) {
        return;
    }
    std::uint16_t count;
    if (!ReadRaw(&count, sizeof count)) {
        AddError();
        return;
    }
    count = state_.bigEndian ? Swap16(count) : count;
    if (std::uint64_t{count} * kEntrySize > fileLength_) {
        AddError();
        return;
    }
    state_.entries.assign(count, VKF_Entry{});
    state_.tableAllocated = true;
    if (!ReadRaw(state_.entries.data(), std::size_t{count} * kEntrySize)) {
        AddError();
        state_.entries.clear();
    }
    if (state_.bigEndian) {
        for (VKF_Entry& entry : state_.entries) {
            entry.tag = Swap16(entry.tag);
            entry.type = Swap16(entry.type);
            entry.count = Swap32(entry.count);
            if (HoldsOffset(entry.type, entry.count)) {
                entry.value = Swap32(entry.value);
            }
        }
    }
    state_.entryCount = static_cast<std::uint32_t>(state_.entries.size());
    std::uint32_t next;
    if (ReadRaw(&next, sizeof next)) {
        state_.directoryOffset = state_.bigEndian ? Swap32(next) : next;
    } else {
        AddError();
    }
}

void VKF_Visitor::ReadNodes() {
    if (!state_.directory && state_.previous) {
        state_.unlinkedDirectory = std::make_unique<VKF_Dir>();
        state_.directory = state_.unlinkedDirectory.get();
    }
    if (state_.directory) {
        state_.directory->Read(this);
    }
}

void VKF_Visitor::LinkDirectory() {
    FreeTable();
    if (state_.directory && state_.previous && state_.previous != state_.directory) {
        state_.previous->SetNext(state_.directory);
        state_.directory->SetPrevious(state_.previous);
        state_.unlinkedDirectory.release(); // the chain owns it now
    }
    state_.previous = state_.directory;
    state_.directory = nullptr;
}

void VKF_Visitor::EnterSubFile(std::uint32_t index) { SaveState(true, index); }

void VKF_Visitor::ReadSubFile(VKF_Node* node) {
    const VKF_ChunkDescriptor descriptor = state_.selected;
    if (!node || descriptor.length == 0) {
        return;
    }
    if (infoOnly_ && std::find(std::begin(kInfoScanTypes), std::end(kInfoScanTypes), descriptor.type) ==
                         std::end(kInfoScanTypes)) {
        return;
    }
    auto* subFiles = dynamic_cast<XT_SUBFILETYPE*>(node);
    if (!subFiles) {
        return;
    }
    // A nested stream lies strictly inside the stream that describes it, so
    // every level is smaller than the one before; the depth is capped too.
    const std::uint64_t available = state_.end > state_.base ? state_.end - state_.base : 0;
    if (descriptor.offset == 0 || std::uint64_t{descriptor.offset} + descriptor.length > available ||
        saved_.size() > kMaxNesting || descriptor.index >= XT_SUBFILETYPE::kMaxSlots) {
        AddError();
        return;
    }
    VKF_DirChain first = MakeDirChain();
    state_.directory = state_.previous = first.get();
    state_.base += descriptor.offset;
    state_.end = state_.base + descriptor.length;
    bool anyRead = false;
    if (ReadHeader() && !IsReadingCancelled()) {
        while (HasNextDirectory()) {
            ReadDirectory();
            ReadNodes();
            LinkDirectory();
            anyRead = true;
            if (IsReadingCancelled()) {
                break;
            }
        }
    }
    state_.unlinkedDirectory.reset();
    state_.directory = state_.previous = nullptr;
    if (anyRead && !subFiles->SetSubFile(descriptor.index, std::move(first))) {
        AddError();
    }
}

void VKF_Visitor::LeaveSubFile() {
    ReleaseValue();
    RestoreState();
}

VKF_Visitor::LoadResult VKF_Visitor::LoadValue(const VKF_Entry& entry) {
    LoadedValue& value = state_.value;
    value = LoadedValue{};
    value.type = entry.type;
    value.count = entry.count;
    if (entry.count == 0 || entry.type == VT_NOTYPE || entry.type > kLastValueType) {
        return LoadResult::Loaded;
    }
    const std::uint64_t size = std::uint64_t{entry.count} * ElementSize(entry.type);
    if (size > fileLength_) {
        return LoadResult::TooLarge;
    }
    if (size <= sizeof value.area && entry.type != VT_DATACHUNKS) {
        value.inlineArea = true;
    } else {
        value.buffer.assign(size, 0);
    }
    std::uint8_t* data = value.Data();
    if (IsInline(entry.type, entry.count)) {
        std::memcpy(data, &entry.value, size);
    } else if (!SeekAbsolute(state_.base + entry.value) || !ReadRaw(data, size)) {
        value.buffer = {};
        value.inlineArea = false;
        return LoadResult::Unreadable;
    }
    if (IsText(entry.type)) {
        data[entry.count - 1] = 0;
    }
    if (state_.bigEndian) {
        SwapElements(entry.type, data, entry.count);
    }
    value.loaded = true;
    return LoadResult::Loaded;
}

bool VKF_Visitor::LoadEntryValue() {
    if (state_.value.loaded) {
        ReleaseValue();
        AddError();
    }
    bool loaded = false;
    if (state_.current) {
        loaded = LoadValue(*state_.current) == LoadResult::Loaded;
    } else {
        state_.value = LoadedValue{};
    }
    if (!state_.directory || !loaded) {
        AddError();
    }
    return loaded;
}

void VKF_Visitor::RewindEntries() {
    state_.index = 0;
    state_.current = state_.entryCount ? state_.entries.data() : nullptr;
}

void VKF_Visitor::NextEntry() {
    ++state_.index;
    state_.current = state_.index < state_.entryCount ? &state_.entries[state_.index] : nullptr;
}

void VKF_Visitor::CreateNodeFromEntry() {
    if (!library_ || !state_.current) {
        AddError();
        return;
    }
    std::unique_ptr<VKF_Node> node = library_->CreateTag(state_.current->tag);
    if (!node) {
        AddError();
        return;
    }
    VKF_Node* const inserted = node.get();
    if (state_.directory && state_.directory->InsertNode(std::move(node), true)) {
        inserted->Read(this);
    }
}

void VKF_Visitor::ReleaseValue() { state_.value = LoadedValue{}; }

void VKF_Visitor::EnterRawData(std::uint32_t index) { SaveState(false, index); }

void VKF_Visitor::ReadRawData(VKF_Node* node) {
    const VKF_ChunkDescriptor descriptor = state_.selected;
    if (!node || descriptor.length == 0 || (infoOnly_ && !state_.insideSubFile) || !library_) {
        return;
    }
    auto* list = dynamic_cast<XT_RAWDATA*>(node);
    if (!list) {
        return;
    }
    const auto kind = static_cast<std::uint16_t>(descriptor.type >> 16);
    const auto subIndex = static_cast<std::uint16_t>(descriptor.type & 0xFFFF);
    std::unique_ptr<ARAWDATA> created = library_->CreateRawData(kind, subIndex);
    if (!created) {
        created = library_->CreateOpaqueRawData(kind, subIndex);
    }
    if (!created) {
        // Skipping the record would lose it at the next save.
        AddError();
        return;
    }
    ARAWDATA* record = created.get();
    list->AddRecord(std::move(created));
    rawDataEntry_ = VKF_Entry{descriptor.tag, descriptor.valueType, descriptor.count, descriptor.offset};
    VKF_Entry* const current = state_.current;
    state_.current = &rawDataEntry_;
    const LoadResult result = LoadValue(rawDataEntry_);
    if (result == LoadResult::TooLarge) {
        AddError();
    } else if (result == LoadResult::Loaded) {
        record->Read(this);
    }
    state_.current = current;
}

void VKF_Visitor::LeaveRawData() {
    ReleaseValue();
    RestoreState();
}

void VKF_Visitor::GetNOTYPE(const void*& data) {
    data = state_.value.loaded ? state_.value.Data() : nullptr;
    AddError();
    if (state_.value.type != VT_BYTE) {
        AddError();
    }
}

template <typename T> void VKF_Visitor::GetValue(std::uint16_t type, const T*& data, std::uint32_t& count) {
    const LoadedValue& value = state_.value;
    if (value.type != type) {
        AddError();
    }
    if (value.type != type || !value.loaded) {
        data = nullptr;
        count = 0;
        return;
    }
    data = reinterpret_cast<const T*>(value.Data());
    count = value.count;
}

void VKF_Visitor::GetBYTE(const std::uint8_t*& data, std::uint32_t& count) { GetValue(VT_BYTE, data, count); }
void VKF_Visitor::GetSBYTE(const std::int8_t*& data, std::uint32_t& count) {
    GetValue(VT_SBYTE, data, count);
}
void VKF_Visitor::GetUNDEFINED(const std::uint8_t*& data, std::uint32_t& count) {
    GetValue(VT_UNDEFINED, data, count);
}
void VKF_Visitor::GetASCII(const char*& data, std::uint32_t& count) { GetValue(VT_ASCII, data, count); }
void VKF_Visitor::GetUTF8(const char*& data, std::uint32_t& count) { GetValue(VT_UTF8, data, count); }
void VKF_Visitor::GetSHORT(const std::uint16_t*& data, std::uint32_t& count) {
    GetValue(VT_SHORT, data, count);
}
void VKF_Visitor::GetSSHORT(const std::int16_t*& data, std::uint32_t& count) {
    GetValue(VT_SSHORT, data, count);
}
void VKF_Visitor::GetLONG(const std::uint32_t*& data, std::uint32_t& count) {
    GetValue(VT_LONG, data, count);
}
void VKF_Visitor::GetSLONG(const std::int32_t*& data, std::uint32_t& count) {
    GetValue(VT_SLONG, data, count);
}
void VKF_Visitor::GetFRACTION(const VKF_Fraction*& data, std::uint32_t& count) {
    GetValue(VT_FRACTION, data, count);
}
void VKF_Visitor::GetRATIONAL(const VKF_Rational*& data, std::uint32_t& count) {
    GetValue(VT_RATIONAL, data, count);
}
void VKF_Visitor::GetSRATIONAL(const VKF_SRational*& data, std::uint32_t& count) {
    GetValue(VT_SRATIONAL, data, count);
}
void VKF_Visitor::GetFLOAT(const float*& data, std::uint32_t& count) { GetValue(VT_FLOAT, data, count); }
void VKF_Visitor::GetDOUBLE(const double*& data, std::uint32_t& count) { GetValue(VT_DOUBLE, data, count); }
void VKF_Visitor::GetDATACHUNKS(const VKF_ChunkDescriptor*& data, std::uint32_t& count) {
    GetValue(VT_DATACHUNKS, data, count);
}

void VKF_Visitor::GetVARCONTAINER(const std::uint8_t*& data, std::uint32_t& count) {
    GetValue(VT_VARCONTAINER, data, count);
}

bool VKF_Visitor::ReadVARCONTAINER(IVisitorMediator* mediator) {
    const LoadedValue& value = state_.value;
    if (value.type != VT_VARCONTAINER || !value.loaded || value.count == 0 || !mediator) {
        AddError();
        return false;
    }
    ContainerCursor cursor(value.Data(), value.count, state_.bigEndian);
    // Smallest bytes a section header and an item can take, so that no count
    // handed to the record announces more than the container holds.
    constexpr std::uint64_t kMinSectionBytes = 6;
    constexpr std::uint64_t kMinVariableItemBytes = 4;
    bool ok = true;
    std::uint32_t sections = 0;
    if (!cursor.ReadU32(sections) || sections > cursor.Remaining() / kMinSectionBytes ||
        !mediator->BeginRead(sections)) {
        ok = false;
    }
    for (std::uint32_t section = 0; ok && section < sections; ++section) {
        std::uint32_t items = 0;
        std::uint16_t mode = 0;
        std::uint32_t size = 0;
        if (!cursor.ReadU32(items) || !cursor.ReadU16(mode) || (mode == 0 && !cursor.ReadU32(size))) {
            ok = false;
            break;
        }
        const std::uint64_t minItemBytes =
            mode == 0 ? std::uint64_t{size} + (size & 1u) : kMinVariableItemBytes;
        if ((items > 0 && minItemBytes == 0) || std::uint64_t{items} * minItemBytes > cursor.Remaining() ||
            !mediator->BeginSection(section, items)) {
            ok = false;
            break;
        }
        for (std::uint32_t i = 0; ok && i < items; ++i) {
            std::uint32_t length = size;
            VKF_Item item;
            if ((mode != 0 && !cursor.ReadU32(length)) || !cursor.TakeItem(length, item) ||
                !mediator->ReadItem(this, section, i, item)) {
                ok = false;
            }
        }
    }
    if (!ok) {
        mediator->ReadFailed();
        AddError();
    }
    return ok;
}

} // namespace VKF
