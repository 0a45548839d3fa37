#pragma once

#include "rebar/vkf/VKF_Types.h"

#include <cstdint>

namespace VKF {

class ARAWDATA;
class AVKF_Library;
class IReadingCancelProtocol;
class IVisitorMediator;
class VKF_Dir;
class VKF_Node;

// The visitor through which VKF trees are written to and read from a stream.
// Tags call the typed writes from their Accept and the typed getters from
// their Read; one pass counts its errors and reports a single truth value at
// its end. No operation throws.
class AVKF_Visitor {
public:
    explicit AVKF_Visitor(IReadingCancelProtocol* cancel = nullptr) : cancel_(cancel) {}
    AVKF_Visitor(const AVKF_Visitor&) = delete;
    AVKF_Visitor& operator=(const AVKF_Visitor&) = delete;
    virtual ~AVKF_Visitor() = default;

    virtual bool IsComplete() = 0;
    virtual bool HasErrors() const = 0;
    virtual std::uint32_t Tell() = 0;
    virtual void AddError() = 0;
    virtual VKF_Item& GetItem() { return item_; }

    // Writing.
    virtual void WriteBytes(std::uint32_t length, const void* data, bool terminate) = 0;
    virtual void WriteU16(std::uint16_t value) = 0;
    virtual void WriteU32(std::uint32_t value) = 0;
    virtual void WriteHeader() = 0;
    virtual void EndStream() = 0;
    virtual void BeginDirectory(VKF_Dir* directory) = 0;
    // Returns the position of the directory's next-directory field, the patch
    // position for the next directory of the chain.
    virtual std::uint32_t WriteDirectory(VKF_Dir* directory, std::uint32_t patch) = 0;
    virtual void EndDirectory(VKF_Dir* directory) = 0;
    virtual void BeginNode(VKF_Node* node) = 0;
    virtual void EndNode(VKF_Node* node) = 0;
    virtual void BeginRawData(ARAWDATA* record) = 0;
    virtual void EndRawData(ARAWDATA* record, VKF_ChunkDescriptor& descriptor) = 0;
    virtual void WriteNOTYPE(std::uint32_t count) = 0;
    // Texts pass their length without the NUL; the visitor adds it.
    virtual void WriteBYTE(std::uint32_t count, const std::uint8_t* data) = 0;
    virtual void WriteSBYTE(std::uint32_t count, const std::int8_t* data) = 0;
    virtual void WriteUNDEFINED(std::uint32_t count, const std::uint8_t* data) = 0;
    virtual void WriteASCII(std::uint32_t count, const char* data) = 0;
    virtual void WriteUTF8(std::uint32_t count, const char* data) = 0;
    virtual void WriteSHORT(std::uint32_t count, const std::uint16_t* data) = 0;
    virtual void WriteSSHORT(std::uint32_t count, const std::int16_t* data) = 0;
    virtual void WriteLONG(std::uint32_t count, const std::uint32_t* data) = 0;
    virtual void WriteSLONG(std::uint32_t count, const std::int32_t* data) = 0;
    virtual void WriteFRACTION(std::uint32_t count, const VKF_Fraction* data) = 0;
    virtual void WriteRATIONAL(std::uint32_t count, const VKF_Rational* data) = 0;
    virtual void WriteSRATIONAL(std::uint32_t count, const VKF_SRational* data) = 0;
    virtual void WriteFLOAT(std::uint32_t count, const float* data) = 0;
    virtual void WriteDOUBLE(std::uint32_t count, const double* data) = 0;
    virtual void WriteDATACHUNKS(std::uint32_t count, const VKF_ChunkDescriptor* data) = 0;
    virtual void WriteVARCONTAINER(IVisitorMediator* mediator) = 0;

    // Reading.
    virtual bool IsBigEndian() const = 0;
    virtual void BeginRead(VKF_Dir* first, AVKF_Library* library) = 0;
    virtual bool ReadHeader() = 0;
    virtual void EndRead() = 0;
    virtual bool HasNextDirectory() const = 0;
    virtual void ReadDirectory() = 0;
    virtual std::uint32_t GetEntryCount() const = 0;
    virtual void ReadNodes() = 0;
    virtual void LinkDirectory() = 0;
    virtual void EnterSubFile(std::uint32_t index) = 0;
    virtual void ReadSubFile(VKF_Node* node) = 0;
    virtual void LeaveSubFile() = 0;
    virtual bool LoadEntryValue() = 0;
    virtual const VKF_Entry* GetCurrentEntry() const = 0;
    virtual void RewindEntries() = 0;
    virtual void NextEntry() = 0;
    virtual void CreateNodeFromEntry() = 0;
    virtual void ReleaseValue() = 0;
    virtual void EnterRawData(std::uint32_t index) = 0;
    virtual void ReadRawData(VKF_Node* node) = 0;
    virtual void LeaveRawData() = 0;
    virtual void GetNOTYPE(const void*& data) = 0;
    // The loaded value and the entry's count when the entry has the getter's
    // type; otherwise an error is counted and count is 0. Texts end in a NUL
    // within count.
    virtual void GetBYTE(const std::uint8_t*& data, std::uint32_t& count) = 0;
    virtual void GetSBYTE(const std::int8_t*& data, std::uint32_t& count) = 0;
    virtual void GetUNDEFINED(const std::uint8_t*& data, std::uint32_t& count) = 0;
    virtual void GetASCII(const char*& data, std::uint32_t& count) = 0;
    virtual void GetUTF8(const char*& data, std::uint32_t& count) = 0;
    virtual void GetSHORT(const std::uint16_t*& data, std::uint32_t& count) = 0;
    virtual void GetSSHORT(const std::int16_t*& data, std::uint32_t& count) = 0;
    virtual void GetLONG(const std::uint32_t*& data, std::uint32_t& count) = 0;
    virtual void GetSLONG(const std::int32_t*& data, std::uint32_t& count) = 0;
    virtual void GetFRACTION(const VKF_Fraction*& data, std::uint32_t& count) = 0;
    virtual void GetRATIONAL(const VKF_Rational*& data, std::uint32_t& count) = 0;
    virtual void GetSRATIONAL(const VKF_SRational*& data, std::uint32_t& count) = 0;
    virtual void GetFLOAT(const float*& data, std::uint32_t& count) = 0;
    virtual void GetDOUBLE(const double*& data, std::uint32_t& count) = 0;
    virtual void GetDATACHUNKS(const VKF_ChunkDescriptor*& data, std::uint32_t& count) = 0;
    virtual bool ReadVARCONTAINER(IVisitorMediator* mediator) = 0;
    // The loaded container's bytes as stored, in the stream's byte order, for
    // a record that keeps a container it cannot read itself. Like the other
    // getters: an error and count 0 when the value is no container.
    virtual void GetVARCONTAINER(const std::uint8_t*& data, std::uint32_t& count);

    // False without a cancel protocol.
    bool IsReadingCancelled() const;
    IReadingCancelProtocol* GetCancelProtocol() const { return cancel_; }

private:
    IReadingCancelProtocol* cancel_;
    VKF_Item item_;
};

} // namespace VKF
