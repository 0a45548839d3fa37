#pragma once

#include "rebar/vkf/AVKF_Visitor.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace VKF {

class VKF_Dir;

// Reads and writes the VKF stream format on an open file (which the creator
// opens and closes). One visitor serves one pass. Every failure is counted;
// the pass reports one truth value at its end.
//
// A VKF file is outside input: every allocation is bounded by the file's
// length, a directory chain that returns to a directory already read ends
// with an error, nested streams must lie inside the stream that describes
// them and nest at most kMaxNesting deep, and container counts are checked
// against the bytes they announce before the record sees them.
class VKF_Visitor : public AVKF_Visitor {
public:
    static constexpr std::uint64_t kDefaultFileLength = 49152;
    static constexpr std::size_t kMaxNesting = 16;

    // Without a file every pass fails.
    VKF_Visitor();
    VKF_Visitor(std::FILE* file, IReadingCancelProtocol* cancel);
    VKF_Visitor(std::FILE* file, IReadingCancelProtocol* cancel, bool infoOnly);
    ~VKF_Visitor() override;

    bool IsComplete() override;
    bool HasErrors() const override { return errors_ != 0; }
    std::uint32_t Tell() override;
    void AddError() override { ++errors_; }
    std::uint32_t GetErrorCount() const { return errors_; }

    void WriteBytes(std::uint32_t length, const void* data, bool terminate) override;
    void WriteU16(std::uint16_t value) override;
    void WriteU32(std::uint32_t value) override;
    void WriteHeader() override;
    void EndStream() override;
    void BeginDirectory(VKF_Dir* directory) override;
    std::uint32_t WriteDirectory(VKF_Dir* directory, std::uint32_t patch) override;
    void EndDirectory(VKF_Dir* directory) override;
    void BeginNode(VKF_Node* node) override;
    void EndNode(VKF_Node* node) override;
    void BeginRawData(ARAWDATA*) override {}
    void EndRawData(ARAWDATA* record, VKF_ChunkDescriptor& descriptor) override;
    void WriteNOTYPE(std::uint32_t count) override;
    void WriteBYTE(std::uint32_t count, const std::uint8_t* data) override;
    void WriteSBYTE(std::uint32_t count, const std::int8_t* data) override;
    void WriteUNDEFINED(std::uint32_t count, const std::uint8_t* data) override;
    void WriteASCII(std::uint32_t count, const char* data) override;
    void WriteUTF8(std::uint32_t count, const char* data) override;
    void WriteSHORT(std::uint32_t count, const std::uint16_t* data) override;
    void WriteSSHORT(std::uint32_t count, const std::int16_t* data) override;
    void WriteLONG(std::uint32_t count, const std::uint32_t* data) override;
    void WriteSLONG(std::uint32_t count, const std::int32_t* data) override;
    void WriteFRACTION(std::uint32_t count, const VKF_Fraction* data) override;
    void WriteRATIONAL(std::uint32_t count, const VKF_Rational* data) override;
    void WriteSRATIONAL(std::uint32_t count, const VKF_SRational* data) override;
    void WriteFLOAT(std::uint32_t count, const float* data) override;
    void WriteDOUBLE(std::uint32_t count, const double* data) override;
    void WriteDATACHUNKS(std::uint32_t count, const VKF_ChunkDescriptor* data) override;
    void WriteVARCONTAINER(IVisitorMediator* mediator) override;

    bool IsBigEndian() const override { return state_.bigEndian; }
    void BeginRead(VKF_Dir* first, AVKF_Library* library) override;
    bool ReadHeader() override;
    void EndRead() override;
    bool HasNextDirectory() const override { return state_.directoryOffset != 0; }
    void ReadDirectory() override;
    std::uint32_t GetEntryCount() const override { return state_.entryCount; }
    void ReadNodes() override;
    void LinkDirectory() override;
    void EnterSubFile(std::uint32_t index) override;
    void ReadSubFile(VKF_Node* node) override;
    void LeaveSubFile() override;
    bool LoadEntryValue() override;
    const VKF_Entry* GetCurrentEntry() const override { return state_.current; }
    void RewindEntries() override;
    void NextEntry() override;
    void CreateNodeFromEntry() override;
    void ReleaseValue() override;
    void EnterRawData(std::uint32_t index) override;
    void ReadRawData(VKF_Node* node) override;
    void LeaveRawData() override;
    void GetNOTYPE(const void*& data) override;
    void GetBYTE(const std::uint8_t*& data, std::uint32_t& count) override;
    void GetSBYTE(const std::int8_t*& data, std::uint32_t& count) override;
    void GetUNDEFINED(const std::uint8_t*& data, std::uint32_t& count) override;
    void GetASCII(const char*& data, std::uint32_t& count) override;
    void GetUTF8(const char*& data, std::uint32_t& count) override;
    void GetSHORT(const std::uint16_t*& data, std::uint32_t& count) override;
    void GetSSHORT(const std::int16_t*& data, std::uint32_t& count) override;
    void GetLONG(const std::uint32_t*& data, std::uint32_t& count) override;
    void GetSLONG(const std::int32_t*& data, std::uint32_t& count) override;
    void GetFRACTION(const VKF_Fraction*& data, std::uint32_t& count) override;
    void GetRATIONAL(const VKF_Rational*& data, std::uint32_t& count) override;
    void GetSRATIONAL(const VKF_SRational*& data, std::uint32_t& count) override;
    void GetFLOAT(const float*& data, std::uint32_t& count) override;
    void GetDOUBLE(const double*& data, std::uint32_t& count) override;
    void GetDATACHUNKS(const VKF_ChunkDescriptor*& data, std::uint32_t& count) override;
    bool ReadVARCONTAINER(IVisitorMediator* mediator) override;
    void GetVARCONTAINER(const std::uint8_t*& data, std::uint32_t& count) override;

private:
    struct LoadedValue {
        std::uint16_t type = VT_NOTYPE;
        std::uint32_t count = 0;
        bool loaded = false;
        bool inlineArea = false;
        alignas(8) std::uint8_t area[8] = {};
        std::vector<std::uint8_t> buffer;

        const std::uint8_t* Data() const;
        std::uint8_t* Data();
    };

    // Everything that belongs to one stream level; saved when a nested stream
    // or a raw-data record is entered and restored when it is left.
    struct StreamState {
        std::vector<VKF_Entry> entries;
        bool tableAllocated = false;
        VKF_Entry* current = nullptr;
        VKF_Dir* directory = nullptr;
        std::unique_ptr<VKF_Dir> unlinkedDirectory; // made by ReadNodes, not yet in a chain
        VKF_Dir* previous = nullptr;
        std::uint32_t entryCount = 0;
        std::uint32_t index = 0;
        std::uint64_t base = 0;
        std::uint64_t end = 0; // where the stream's bytes end, absolute
        std::uint32_t directoryOffset = 0;
        LoadedValue value;
        VKF_ChunkDescriptor selected{};
        bool bigEndian = false;
        bool insideSubFile = false;
        std::set<std::uint32_t> directoriesRead;
    };

    enum class LoadResult { Loaded, NoEntry, TooLarge, Unreadable };

    template <typename T> void WriteValue(std::uint16_t type, std::uint32_t count, const T* data);
    template <typename T> void GetValue(std::uint16_t type, const T*& data, std::uint32_t& count);
    bool CanWrite(const void* data, bool hasSomething);
    void WriteRaw(const void* data, std::size_t size);
    bool SeekAbsolute(std::uint64_t position);
    bool ReadRaw(void* data, std::size_t size);
    std::uint64_t FileEnd();
    void SaveState(bool subFile, std::uint32_t index);
    void RestoreState();
    void FreeTable();
    LoadResult LoadValue(const VKF_Entry& entry);

    std::FILE* file_ = nullptr;
    AVKF_Library* library_ = nullptr;
    std::uint32_t errors_ = 0;
    bool infoOnly_ = false;
    std::uint64_t fileLength_ = kDefaultFileLength;
    StreamState state_;
    std::deque<StreamState> saved_;
    VKF_Entry rawDataEntry_{};
};

} // namespace VKF
