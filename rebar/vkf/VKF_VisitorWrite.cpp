#include "rebar/vkf/VKF_Visitor.h"

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/IVisitorMediator.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/vkf/VKF_Node.h"
#include "rebar/vkf/VKF_StreamLayout.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace VKF {

using namespace StreamLayout;

namespace {

constexpr std::uint32_t kMaxEntriesWritten = 65535;

} // namespace

void VKF_Visitor::WriteRaw(const void* data, std::size_t size) {
    if (size != 0 && (!file_ || std::fwrite(data, 1, size, file_) != size)) {
        AddError();
    }
}

void VKF_Visitor::WriteBytes(std::uint32_t length, const void* data, bool terminate) {
    static const std::uint8_t kZero = 0;
    if (length != 0 && !data) {
        AddError();
        return;
    }
    WriteRaw(data, length);
    if (terminate) {
        WriteRaw(&kZero, 1);
    }
    if (((std::uint64_t{length} + (terminate ? 1 : 0)) & 1u) != 0) {
        WriteRaw(&kZero, 1);
    }
}

void VKF_Visitor::WriteU16(std::uint16_t value) { WriteRaw(&value, sizeof value); }

void VKF_Visitor::WriteU32(std::uint32_t value) { WriteRaw(&value, sizeof value); }

void VKF_Visitor::WriteHeader() {
    saved_.push_back(std::move(state_));
    state_ = StreamState{};
    state_.base = FileEnd();
    state_.directoryOffset = kFirstDirectoryField;
    WriteRaw(kMagic, sizeof kMagic);
    WriteRaw("II10", 4);
    WriteU32(0);
}

void VKF_Visitor::EndStream() {
    if (!file_) {
        AddError();
    }
    if (state_.tableAllocated) {
        AddError();
        FreeTable();
    }
    if (saved_.empty()) {
        state_ = StreamState{};
    } else {
        RestoreState();
    }
}

void VKF_Visitor::BeginDirectory(VKF_Dir* directory) {
    FreeTable();
    const std::uint32_t count = directory ? directory->GetNodeCount() : 0;
    state_.entries.assign(count, VKF_Entry{});
    for (std::uint32_t i = 0; i < count; ++i) {
        state_.entries[i].tag = directory->GetNodeAt(i + 1)->GetTagId();
    }
    state_.tableAllocated = true;
    state_.entryCount = count;
    state_.current = count ? state_.entries.data() : nullptr;
}

std::uint32_t VKF_Visitor::WriteDirectory(VKF_Dir* directory, std::uint32_t patch) {
    if (!file_) {
        AddError();
        return patch;
    }
    if (!directory || state_.entryCount == 0 || state_.entryCount > kMaxEntriesWritten) {
        return patch;
    }
    const std::uint32_t offset = Tell();
    WriteU16(static_cast<std::uint16_t>(state_.entryCount));
    WriteRaw(state_.entries.data(), std::size_t{state_.entryCount} * kEntrySize);
    const std::uint32_t nextField = Tell();
    WriteU32(0);
    const std::uint32_t field = patch == 0 ? state_.directoryOffset : patch;
    if (!SeekAbsolute(state_.base + field)) {
        AddError();
    } else {
        WriteU32(offset);
    }
    if (fseeko(file_, 0, SEEK_END) != 0) {
        AddError();
    }
    return nextField;
}

void VKF_Visitor::EndDirectory(VKF_Dir* directory) {
    const std::uint32_t count = directory ? directory->GetNodeCount() : 0;
    if (state_.entryCount != count) {
        AddError();
    }
    if (state_.index != count) {
        AddError();
    }
    FreeTable();
}

void VKF_Visitor::BeginNode(VKF_Node* node) {
    if (!node) {
        state_.entryCount = 0;
        state_.index = 0;
        state_.current = nullptr;
    }
}

void VKF_Visitor::EndNode(VKF_Node*) { NextEntry(); }

void VKF_Visitor::EndRawData(ARAWDATA*, VKF_ChunkDescriptor& descriptor) {
    if (state_.current) {
        descriptor.count = state_.current->count;
        descriptor.valueType = state_.current->type;
    }
}

void VKF_Visitor::WriteNOTYPE(std::uint32_t count) {
    if (count != 0) {
        AddError();
    }
}

bool VKF_Visitor::CanWrite(const void* data, bool hasSomething) {
    if (file_ && data && state_.current && state_.index < state_.entryCount) {
        return true;
    }
    if (hasSomething) {
        AddError();
    }
    return false;
}

template <typename T> void VKF_Visitor::WriteValue(std::uint16_t type, std::uint32_t count, const T* data) {
    if (!CanWrite(data, count > 0)) {
        return;
    }
    VKF_Entry& entry = *state_.current;
    entry.type = type;
    entry.count = count;
    entry.value = 0;
    if (IsText(type)) {
        entry.count = count + 1; // the NUL
        if (count <= 3) {
            std::memcpy(&entry.value, data, count);
        } else {
            entry.value = Tell();
            WriteBytes(count, data, true);
        }
    } else if (IsByteType(type)) {
        if (count <= 4) {
            std::memcpy(&entry.value, data, count);
        } else {
            entry.value = Tell();
            WriteBytes(count, data, false);
        }
    } else if (IsScalarType(type) && count == 1) {
        std::memcpy(&entry.value, data, sizeof(T));
    } else if (count > 0) {
        entry.value = Tell();
        WriteRaw(data, std::size_t{count} * sizeof(T));
    }
}

void VKF_Visitor::WriteBYTE(std::uint32_t count, const std::uint8_t* data) {
    WriteValue(VT_BYTE, count, data);
}
void VKF_Visitor::WriteSBYTE(std::uint32_t count, const std::int8_t* data) {
    WriteValue(VT_SBYTE, count, data);
}
void VKF_Visitor::WriteUNDEFINED(std::uint32_t count, const std::uint8_t* data) {
    WriteValue(VT_UNDEFINED, count, data);
}
void VKF_Visitor::WriteASCII(std::uint32_t count, const char* data) { WriteValue(VT_ASCII, count, data); }
void VKF_Visitor::WriteUTF8(std::uint32_t count, const char* data) { WriteValue(VT_UTF8, count, data); }
void VKF_Visitor::WriteSHORT(std::uint32_t count, const std::uint16_t* data) {
    WriteValue(VT_SHORT, count, data);
}
void VKF_Visitor::WriteSSHORT(std::uint32_t count, const std::int16_t* data) {
    WriteValue(VT_SSHORT, count, data);
}
void VKF_Visitor::WriteLONG(std::uint32_t count, const std::uint32_t* data) {
    WriteValue(VT_LONG, count, data);
}
void VKF_Visitor::WriteSLONG(std::uint32_t count, const std::int32_t* data) {
    WriteValue(VT_SLONG, count, data);
}
void VKF_Visitor::WriteFRACTION(std::uint32_t count, const VKF_Fraction* data) {
    WriteValue(VT_FRACTION, count, data);
}
void VKF_Visitor::WriteRATIONAL(std::uint32_t count, const VKF_Rational* data) {
    WriteValue(VT_RATIONAL, count, data);
}
void VKF_Visitor::WriteSRATIONAL(std::uint32_t count, const VKF_SRational* data) {
    WriteValue(VT_SRATIONAL, count, data);
}
void VKF_Visitor::WriteFLOAT(std::uint32_t count, const float* data) { WriteValue(VT_FLOAT, count, data); }
void VKF_Visitor::WriteDOUBLE(std::uint32_t count, const double* data) { WriteValue(VT_DOUBLE, count, data); }
void VKF_Visitor::WriteDATACHUNKS(std::uint32_t count, const VKF_ChunkDescriptor* data) {
    WriteValue(VT_DATACHUNKS, count, data);
}

void VKF_Visitor::WriteVARCONTAINER(IVisitorMediator* mediator) {
    const std::uint32_t sections = mediator ? mediator->GetSectionCount() : 0;
    if (!CanWrite(mediator, sections > 0)) {
        return;
    }
    VKF_Entry& entry = *state_.current;
    entry.type = VT_VARCONTAINER;
    entry.count = 0;
    entry.value = Tell();
    if (sections == 0) {
        return;
    }
    WriteU32(sections);
    for (std::uint32_t section = 0; section < sections; ++section) {
        const bool fixed = mediator->IsFixedSize(section);
        const std::uint32_t items = mediator->GetItemCount(section);
        const std::uint32_t size = fixed ? mediator->GetItemSize(section) : 0;
        WriteU32(items);
        WriteU16(fixed ? 0 : 1);
        if (fixed) {
            WriteU32(size);
        }
        for (std::uint32_t i = 0; i < items; ++i) {
            const VKF_Item& item = mediator->GetItem(this, section, i);
            const std::uint64_t length = std::uint64_t{item.length} + (item.flag ? 1 : 0);
            if (!fixed) {
                WriteU32(static_cast<std::uint32_t>(length));
                WriteBytes(item.length, item.data, item.flag != 0);
                continue;
            }
            // Every item of a fixed section must be exactly its size, or the
            // reader would lose its place; a record that breaks this is
            // counted and its item cut or zero-filled to fit.
            if (length != size) {
                AddError();
            }
            std::vector<std::uint8_t> fitted(size, 0);
            if (item.data) {
                std::memcpy(fitted.data(), item.data, std::min<std::uint64_t>(item.length, size));
            }
            WriteBytes(size, fitted.data(), false);
        }
    }
    entry.count = Tell() - entry.value;
}

} // namespace VKF
