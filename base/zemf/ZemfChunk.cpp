#include "base/zemf/ZemfChunk.h"

#include "base/scan/FileExceptions.h"
#include "base/zemf/ZemfChecksum.h"
#include "base/zemf/ZemfFormType.h"
#include "common/Log.h"
#include "common/OptionMap.h"

#include <algorithm>
#include <vector>

namespace HDF {

namespace {
// The payload is summed through a buffer of this size, whatever its length.
constexpr std::size_t ChecksumBlockBytes = 1 << 20;
} // namespace

ZemfChunk ZemfChunk::Read(ZemfInput& input, std::string_view expectedTag) {
    char tag[4];
    input.Read(std::as_writable_bytes(std::span(tag)));
    if (std::string_view(tag, sizeof tag) != expectedTag)
        throw InvalidScannerFileException("Chunk \"" + std::string(expectedTag) + "\" expected at offset " +
                                          std::to_string(input.Position() - sizeof tag));
    ZemfChunk chunk;
    chunk.tag.assign(tag, sizeof tag);
    chunk.size = input.ReadUInt32();
    chunk.dataPosition = input.Position();
    return chunk;
}

ZemfSensorInfo ZemfChunk::ReadSensorInfo(ZemfInput& input) {
    const ZemfChunk properties = Read(input, "PROP");
    ZemfFormType::Read(input, "INFO");
    const ZemfChunk source = Read(input, "DSRC");
    ZemfSensorInfo info;
    info.source = input.ReadText();
    input.Seek(source.End());
    Read(input, "VERS");
    info.version = input.ReadText();
    input.Seek(properties.End());
    return info;
}

ZemfJsonForm ZemfChunk::ReadJsonForm(std::string_view formType, ZemfInput& input) {
    const ZemfChunk form = Read(input, "FORM");
    ZemfFormType::Read(input, formType);
    Read(input, "PROP");
    ZemfFormType::Read(input, "INFO");
    const ZemfChunk encoding = Read(input, "TENC");
    ZemfJsonForm result;
    result.formType = formType;
    result.textEncoding = input.ReadText();
    input.Seek(encoding.End());
    Read(input, "CS32");
    result.checksums.inFile = input.ReadUInt32();
    Read(input, "JSON");
    result.json = input.ReadText();
    if (result.checksums.inFile != 0) {
        result.checksums.calculated = Cs32(std::as_bytes(std::span(result.json)));
        result.checksums.summed = true;
    }
    input.Seek(form.End());
    return result;
}

ZemfDataForm ZemfChunk::ReadDataForm(ZemfInput& input, bool headerOnly) {
    const ZemfChunk form = Read(input, "FORM");
    ZemfFormType::Read(input, "DATA");
    Read(input, "PROP");
    ZemfFormType::Read(input, "INFO");
    Read(input, "CS32");
    ZemfDataForm result;
    result.checksums.inFile = input.ReadUInt32();
    const ZemfChunk payload = Read(input, "DATA");
    result.payloadBase = payload.dataPosition;
    result.payloadLength = payload.size;
    if (!headerOnly && result.checksums.inFile != 0) {
        input.RequireRange(payload.dataPosition, payload.size, "payload");
        std::vector<std::byte> block(std::min<std::size_t>(ChecksumBlockBytes, payload.size));
        std::uint32_t sum = 0;
        input.ReadBlocks(payload.size, block,
                         [&](std::span<const std::byte> bytes) { sum = Cs32(bytes, sum); });
        result.checksums.calculated = sum;
        result.checksums.summed = true;
        if (OptionMap::IsDebug())
            Log::Stream(Log::debug, "ZEMF reader") << "32bit checksum : \n"
                                                   << "    in file    : " << result.checksums.inFile << "\n"
                                                   << "    calculated : " << result.checksums.calculated;
    }
    input.Seek(form.End());
    return result;
}

} // namespace HDF
