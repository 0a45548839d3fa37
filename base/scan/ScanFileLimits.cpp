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

void CheckChunks(const H5::DataSet& dataset) {
    const H5::DSetCreatPropList creation = dataset.getCreatePlist();
    if (creation.getLayout() != H5D_CHUNKED)
        return;
    const H5::DataSpace space = dataset.getSpace();
    const int rank = space.getSimpleExtentNdims();
    if (rank <= 0)
        return;
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
    std::vector<hsize_t> chunk(static_cast<std::size_t>(rank));
    space.getSimpleExtentDims(dims.data());
    if (creation.getChunk(rank, chunk.data()) != rank)
        throw InvalidHdfFileException("Dataset \"" + dataset.getObjName() +
                                      "\" has no chunk shape of its rank");
    for (std::size_t i = 0; i < dims.size(); ++i)
        if (dims[i] != 0 && chunk[i] > dims[i])
            throw InvalidHdfFileException("Dataset \"" + dataset.getObjName() + "\" is stored in chunks of " +
                                          std::to_string(chunk[i]) + " for " + std::to_string(dims[i]) +
                                          " values in dimension " + std::to_string(i + 1));
}

void CheckIntegerType(const H5::DataSet& dataset) {
    const H5::DataType type = dataset.getDataType();
    if (type.getClass() != H5T_INTEGER || type.getSize() > sizeof(std::int64_t))
        throw InvalidHdfFileException("Dataset \"" + dataset.getObjName() + "\" does not store integers of " +
                                      "at most 8 bytes");
}

} // namespace HDF::Limits
