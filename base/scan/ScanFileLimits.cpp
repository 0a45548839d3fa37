#include "base/scan/ScanFileLimits.h"

#include "base/scan/FileExceptions.h"

#include <H5Cpp.h>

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

// The chunks are decoded one by one when read (ReadStoredData); here only
// their number is bounded.
void CheckChunkCount(const H5::DataSet& dataset) {
    // The dataset's whole space: HDF5 1.10 refuses H5S_ALL here.
    const H5::DataSpace space = dataset.getSpace();
    hsize_t count = 0;
    if (H5Dget_num_chunks(dataset.getId(), space.getId(), &count) < 0)
        Refuse(dataset, "has no readable chunk index");
    if (count > ChunksPerDataset)
        Refuse(dataset, "is stored in " + std::to_string(count) + " chunks, more than " +
                            std::to_string(ChunksPerDataset));
}
} // namespace

void CheckStorage(const H5::DataSet& dataset) {
    const H5::DSetCreatPropList creation = dataset.getCreatePlist();
    const H5D_layout_t layout = creation.getLayout();
    const H5::DataSpace space = dataset.getSpace();
    if (layout == H5D_CONTIGUOUS || layout == H5D_COMPACT) {
        // Unallocated contiguous storage reads as the fill value; compact
        // storage lies in the object header, which has no address of its own.
        if (layout == H5D_CONTIGUOUS && H5Dget_offset(dataset.getId()) == HADDR_UNDEF)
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
        Refuse(dataset, "is stored in a layout that scan files do not use");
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
    CheckChunkCount(dataset);
}

void CheckIntegerType(const H5::DataSet& dataset) {
    const H5::DataType type = dataset.getDataType();
    if (type.getClass() != H5T_INTEGER || type.getSize() > sizeof(std::int64_t))
        throw InvalidHdfFileException("Dataset \"" + dataset.getObjName() + "\" does not store integers of " +
                                      "at most 8 bytes");
}

} // namespace HDF::Limits
