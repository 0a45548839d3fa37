#include "base/scan/ScanFileLimits.h"

#include "base/scan/FileExceptions.h"

#include <H5Cpp.h>

#include <limits>
#include <vector>

namespace HDF::Limits {

void Check(const std::string& name, const char* what, std::uint64_t value, std::uint64_t cap) {
    if (value > cap)
        throw InvalidHdfFileException("Dataset \"" + name + "\" declares " + std::to_string(value) + " " +
                                      what + ", more than " + std::to_string(cap));
}

namespace {
[[noreturn]] void Refuse(const H5::DataSet& dataset, const std::string& why) {
    throw InvalidHdfFileException("Dataset \"" + dataset.getObjName() + "\" " + why);
}

// The product of the counts times the element size, at most cap + 1: a
// damaged shape cannot wrap it round to a small number.
std::uint64_t BytesOf(const std::vector<hsize_t>& counts, std::uint64_t elementBytes, std::uint64_t cap) {
    std::uint64_t bytes = elementBytes;
    for (const hsize_t count : counts) {
        if (count != 0 && bytes > cap / count)
            return cap + 1;
        bytes *= count;
    }
    return bytes;
}

// Every stored chunk that no filter passes must hold the whole chunk: HDF5
// reads such a chunk by its shape, past the end of what it loaded.
void CheckStoredChunks(const H5::DataSet& dataset, const H5::DSetCreatPropList& creation,
                       const std::vector<hsize_t>& chunk) {
    // The dataset's whole space: HDF5 1.10 refuses H5S_ALL here.
    const H5::DataSpace space = dataset.getSpace();
    hsize_t count = 0;
    if (H5Dget_num_chunks(dataset.getId(), space.getId(), &count) < 0)
        Refuse(dataset, "has no readable chunk index");
    if (count > ChunksPerDataset)
        Refuse(dataset, "is stored in " + std::to_string(count) + " chunks, more than " +
                            std::to_string(ChunksPerDataset));
    const int filters = creation.getNfilters();
    const unsigned everyFilter = filters >= 32 ? ~0u : (1u << filters) - 1;
    const std::uint64_t needed =
        BytesOf(chunk, dataset.getDataType().getSize(), std::numeric_limits<std::uint32_t>::max());
    std::vector<hsize_t> offset(chunk.size());
    for (hsize_t i = 0; i < count; ++i) {
        unsigned skipped = 0;
        haddr_t address = HADDR_UNDEF;
        hsize_t stored = 0;
        if (H5Dget_chunk_info(dataset.getId(), space.getId(), i, offset.data(), &skipped, &address, &stored) <
            0)
            Refuse(dataset, "has an unreadable chunk");
        if ((skipped & everyFilter) == everyFilter && stored < needed)
            Refuse(dataset, "stores a chunk of " + std::to_string(stored) + " bytes where its shape needs " +
                                std::to_string(needed));
    }
}
} // namespace

void CheckStorage(const H5::DataSet& dataset) {
    const H5::DSetCreatPropList creation = dataset.getCreatePlist();
    const H5D_layout_t layout = creation.getLayout();
    const H5::DataSpace space = dataset.getSpace();
    if (layout == H5D_CONTIGUOUS) {
        // Unallocated storage reads as the fill value.
        if (H5Dget_offset(dataset.getId()) == HADDR_UNDEF)
            return;
        const std::uint64_t needed =
            static_cast<std::uint64_t>(space.getSimpleExtentNpoints()) * dataset.getDataType().getSize();
        const std::uint64_t stored = dataset.getStorageSize();
        if (stored < needed)
            Refuse(dataset, "stores " + std::to_string(stored) + " bytes where its shape needs " +
                                std::to_string(needed));
        return;
    }
    if (layout != H5D_CHUNKED)
        return;
    const int rank = space.getSimpleExtentNdims();
    if (rank <= 0)
        return;
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
    std::vector<hsize_t> chunk(static_cast<std::size_t>(rank));
    space.getSimpleExtentDims(dims.data());
    if (creation.getChunk(rank, chunk.data()) != rank)
        Refuse(dataset, "has no chunk shape of its rank");
    for (std::size_t i = 0; i < dims.size(); ++i)
        if (dims[i] != 0 && chunk[i] > dims[i])
            Refuse(dataset, "is stored in chunks of " + std::to_string(chunk[i]) + " for " +
                                std::to_string(dims[i]) + " values in dimension " + std::to_string(i + 1));
    CheckStoredChunks(dataset, creation, chunk);
}

void CheckIntegerType(const H5::DataSet& dataset) {
    const H5::DataType type = dataset.getDataType();
    if (type.getClass() != H5T_INTEGER || type.getSize() > sizeof(std::int64_t))
        throw InvalidHdfFileException("Dataset \"" + dataset.getObjName() + "\" does not store integers of " +
                                      "at most 8 bytes");
}

} // namespace HDF::Limits
