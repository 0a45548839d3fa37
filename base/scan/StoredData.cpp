#include "base/scan/StoredData.h"

#include "base/scan/FileExceptions.h"

#include <H5Cpp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace HDF {

namespace {
[[noreturn]] void Refuse(const H5::DataSet& dataset, const std::string& why) {
    throw InvalidHdfFileException("Dataset \"" + dataset.getObjName() + "\" " + why);
}

void Check(herr_t status, const char* what) {
    if (status < 0)
        throw H5::DataSetIException("ReadStoredData", what);
}

// The stored bytes of the dataset's one chunk when it holds the whole dataset
// and passed deflate, the only filter: the storage this reader inflates.
std::optional<hsize_t> DeflatedChunkBytes(const H5::DataSet& dataset, const H5::DataSpace& space) {
    const H5::DSetCreatPropList creation = dataset.getCreatePlist();
    if (creation.getLayout() != H5D_CHUNKED || creation.getNfilters() != 1)
        return std::nullopt;
    unsigned flags = 0;
    std::size_t values = 0;
    unsigned config = 0;
    if (H5Pget_filter2(creation.getId(), 0, &flags, &values, nullptr, 0, nullptr, &config) !=
        H5Z_FILTER_DEFLATE)
        return std::nullopt;
    const int rank = space.getSimpleExtentNdims();
    if (rank <= 0)
        return std::nullopt;
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
    std::vector<hsize_t> chunk(dims.size());
    space.getSimpleExtentDims(dims.data());
    if (creation.getChunk(rank, chunk.data()) != rank || chunk != dims)
        return std::nullopt;
    hsize_t count = 0;
    Check(H5Dget_num_chunks(dataset.getId(), space.getId(), &count), "cannot count the stored chunks");
    if (count != 1)
        return std::nullopt;
    std::vector<hsize_t> offset(dims.size());
    unsigned skipped = 0;
    haddr_t address = HADDR_UNDEF;
    hsize_t stored = 0;
    Check(H5Dget_chunk_info(dataset.getId(), space.getId(), 0, offset.data(), &skipped, &address, &stored),
          "cannot read the chunk index");
    if (skipped != 0 || std::any_of(offset.begin(), offset.end(), [](hsize_t o) { return o != 0; }))
        return std::nullopt;
    return stored;
}

// Inflates the one stored chunk into exactly needed bytes at target.
void InflateChunk(const H5::DataSet& dataset, hsize_t stored, unsigned char* target, std::uint64_t needed) {
    // Deflate never makes more than compressBound of its input: a larger
    // chunk is damaged, and is not loaded.
    if (stored > compressBound(needed))
        Refuse(dataset, "stores a chunk of " + std::to_string(stored) + " compressed bytes, more than " +
                            std::to_string(needed) + " bytes deflate to");
    std::vector<unsigned char> bytes(stored);
    const std::vector<hsize_t> origin(static_cast<std::size_t>(dataset.getSpace().getSimpleExtentNdims()));
    std::uint32_t filters = 0;
    Check(H5Dread_chunk(dataset.getId(), H5P_DEFAULT, origin.data(), &filters, bytes.data()),
          "cannot read the stored chunk");
    uLongf inflated = needed;
    uLong consumed = stored;
    const int status = uncompress2(target, &inflated, bytes.data(), &consumed);
    if (status == Z_BUF_ERROR && inflated == needed)
        Refuse(dataset, "stores a chunk that inflates to more than the " + std::to_string(needed) +
                            " bytes its shape needs");
    if (status != Z_OK)
        Refuse(dataset, "stores a chunk that does not inflate");
    if (inflated != needed)
        Refuse(dataset, "stores a chunk that inflates to " + std::to_string(inflated) +
                            " bytes where its shape needs " + std::to_string(needed));
}
} // namespace

void ReadStoredData(const H5::DataSet& dataset, const H5::DataType& memType, void* buffer,
                    const H5::DataSpace& selection) {
    const hsize_t selected = static_cast<hsize_t>(selection.getSelectNpoints());
    if (selected == 0)
        return;
    const H5::DataSpace space = dataset.getSpace();
    const std::optional<hsize_t> stored = DeflatedChunkBytes(dataset, space);
    if (!stored) {
        dataset.read(buffer, memType, H5::DataSpace(1, &selected), selection);
        return;
    }
    const H5::DataType fileType = dataset.getDataType();
    const auto points = static_cast<std::uint64_t>(space.getSimpleExtentNpoints());
    const std::uint64_t needed = points * fileType.getSize();
    const bool sameType = fileType == memType;
    if (sameType && selected == points) {
        InflateChunk(dataset, *stored, static_cast<unsigned char*>(buffer), needed);
        return;
    }
    // Converted in place, so the buffer holds the larger of the two types.
    std::vector<unsigned char> values(points * std::max(fileType.getSize(), memType.getSize()));
    InflateChunk(dataset, *stored, values.data(), needed);
    if (!sameType) {
        // Members the stored type lacks keep what the buffer holds, as HDF5's
        // own read keeps them.
        std::vector<unsigned char> background(points * memType.getSize());
        struct Source {
            const void* bytes;
            std::size_t size;
        } source{buffer, selected * memType.getSize()};
        const auto provide = [](const void** bytes, std::size_t* size, void* data) -> herr_t {
            *bytes = static_cast<Source*>(data)->bytes;
            *size = static_cast<Source*>(data)->size;
            return 0;
        };
        Check(H5Dscatter(provide, &source, memType.getId(), selection.getId(), background.data()),
              "cannot place the buffer's values");
        Check(H5Tconvert(fileType.getId(), memType.getId(), points, values.data(), background.data(),
                         H5P_DEFAULT),
              "cannot convert the stored values");
    }
    Check(H5Dgather(selection.getId(), values.data(), memType.getId(), selected * memType.getSize(), buffer,
                    nullptr, nullptr),
          "cannot gather the selected values");
}

} // namespace HDF
