#pragma once

#include "rebar/vkf/AVKF_Visitor.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace VKF {

class AGenXMLConverter;

// Prints a VKF tree as indented XML elements instead of binary values: one
// element per directory, node and raw-data record, each value as its type,
// count and elements. It writes only; every reading step does nothing.
class XML_Visitor : public AVKF_Visitor {
public:
    // Neither the file nor the converter is owned; without a converter texts
    // are printed as they are stored. A visitor without a file starts with
    // one error.
    XML_Visitor(std::FILE* file, AGenXMLConverter* converter);

    bool IsComplete() override;
    bool HasErrors() const override { return errors_ != 0; }
    std::uint32_t Tell() override;
    void AddError() override { ++errors_; }

    void WriteBytes(std::uint32_t, const void*, bool) override {}
    void WriteU16(std::uint16_t) override {}
    void WriteU32(std::uint32_t) override {}
    void WriteHeader() override;
    void EndStream() override;
    void BeginDirectory(VKF_Dir* directory) override;
    std::uint32_t WriteDirectory(VKF_Dir* directory, std::uint32_t patch) override;
    void EndDirectory(VKF_Dir* directory) override;
    void BeginNode(VKF_Node* node) override;
    void EndNode(VKF_Node* node) override;
    void BeginRawData(ARAWDATA* record) override;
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

    bool IsBigEndian() const override { return false; }
    void BeginRead(VKF_Dir*, AVKF_Library*) override {}
    bool ReadHeader() override { return false; }
    void EndRead() override {}
    bool HasNextDirectory() const override { return false; }
    void ReadDirectory() override {}
    std::uint32_t GetEntryCount() const override { return 0; }
    void ReadNodes() override {}
    void LinkDirectory() override {}
    void EnterSubFile(std::uint32_t) override {}
    void ReadSubFile(VKF_Node*) override {}
    void LeaveSubFile() override {}
    bool LoadEntryValue() override { return false; }
    const VKF_Entry* GetCurrentEntry() const override { return nullptr; }
    void RewindEntries() override {}
    void NextEntry() override {}
    void CreateNodeFromEntry() override {}
    void ReleaseValue() override {}
    void EnterRawData(std::uint32_t) override {}
    void ReadRawData(VKF_Node*) override {}
    void LeaveRawData() override {}
    void GetNOTYPE(const void*& data) override { data = nullptr; }
    void GetBYTE(const std::uint8_t*& data, std::uint32_t& count) override { None(data, count); }
    void GetSBYTE(const std::int8_t*& data, std::uint32_t& count) override { None(data, count); }
    void GetUNDEFINED(const std::uint8_t*& data, std::uint32_t& count) override { None(data, count); }
    void GetASCII(const char*& data, std::uint32_t& count) override { None(data, count); }
    void GetUTF8(const char*& data, std::uint32_t& count) override { None(data, count); }
    void GetSHORT(const std::uint16_t*& data, std::uint32_t& count) override { None(data, count); }
    void GetSSHORT(const std::int16_t*& data, std::uint32_t& count) override { None(data, count); }
    void GetLONG(const std::uint32_t*& data, std::uint32_t& count) override { None(data, count); }
    void GetSLONG(const std::int32_t*& data, std::uint32_t& count) override { None(data, count); }
    void GetFRACTION(const VKF_Fraction*& data, std::uint32_t& count) override { None(data, count); }
    void GetRATIONAL(const VKF_Rational*& data, std::uint32_t& count) override { None(data, count); }
    void GetSRATIONAL(const VKF_SRational*& data, std::uint32_t& count) override { None(data, count); }
    void GetFLOAT(const float*& data, std::uint32_t& count) override { None(data, count); }
    void GetDOUBLE(const double*& data, std::uint32_t& count) override { None(data, count); }
    void GetDATACHUNKS(const VKF_ChunkDescriptor*& data, std::uint32_t& count) override { None(data, count); }
    void GetVARCONTAINER(const std::uint8_t*& data, std::uint32_t& count) override { None(data, count); }
    bool ReadVARCONTAINER(IVisitorMediator* mediator) override;

private:
    template <typename T> static void None(const T*& data, std::uint32_t& count) {
        data = nullptr;
        count = 0;
    }
    void Print(std::string_view text);
    void Line(std::string_view before, std::string_view inner, std::string_view after);
    void Indent() { indent_ += ' '; }
    void Outdent();
    void ValueBlock(std::string_view type, std::uint32_t count);
    // The elements of a value after its block: one line start, then each
    // element and a blank, 32 to a line.
    template <typename T, typename Format>
    void Elements(std::string_view type, std::uint32_t count, const T* data, Format format);
    void Text(std::string_view type, std::uint32_t count, const char* data, bool latin1);
    std::string Escaped(std::string_view text, bool latin1);

    std::FILE* file_;
    AGenXMLConverter* converter_;
    std::string indent_;
    std::uint32_t depth_ = 0;
    std::uint32_t savedDepth_ = 0;
    std::uint32_t errors_ = 0;
};

} // namespace VKF
