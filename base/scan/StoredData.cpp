#include "base/scan/StoredData.h"

#include "base/scan/FileExceptions.h"

#include <H5Cpp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

struct Filter {
    H5Z_filter_t id;
    std::vector<unsigned> values;
};

// The filters the chunks passed when written, in that order. Deflate and
// shuffle are all the scan files use; a chunk is decoded here only through
// filters whose output this reader can hold to the chunk's shape.
std::vector<Filter> Pipeline(const H5::DataSet& dataset, const H5::DSetCreatPropList& creation) {
    std::vector<Filter> filters;
    int deflated = 0;
    for (int i = 0; i < creation.getNfilters(); ++i) {
        unsigned flags = 0;
        std::size_t count = 8;
        std::vector<unsigned> values(count);
        unsigned config = 0;
        H5Z_filter_t id = H5Pget_filter2(creation.getId(), static_cast<unsigned>(i), &flags, &count,
                                         values.data(), 0, nullptr, &config);
        if (count > values.size()) {
            values.resize(count);
            id = H5Pget_filter2(creation.getId(), static_cast<unsigned>(i), &flags, &count, values.data(), 0,
                                nullptr, &config);
        }
        values.resize(std::min(count, values.size()));
        if (id == H5Z_FILTER_DEFLATE)
            ++deflated;
        else if (id != H5Z_FILTER_SHUFFLE || values.empty() || values[0] == 0)
            Refuse(dataset,
                   "is stored through filter " + std::to_string(id) + ", which scan files do not use");
        filters.push_back({id, std::move(values)});
    }
    if (deflated > 1)
        Refuse(dataset, "is stored deflated more than once, which scan files never are");
    return filters;
}

// Inflates stored bytes into exactly needed bytes at target.
void Inflate(const H5::DataSet& dataset, const std::vector<unsigned char>& stored, unsigned char* target,
             std::uint64_t needed) {
    uLongf inflated = needed;
    uLong consumed = stored.size();
    const int status = uncompress2(target, &inflated, stored.data(), &consumed);
    if (status == Z_BUF_ERROR && inflated == needed)
        Refuse(dataset, "stores a chunk that inflates to more than the " + std::to_string(needed) +
                            " bytes its shape needs");
    if (status != Z_OK)
        Refuse(dataset, "stores a chunk that does not inflate");
    if (inflated != needed)
        Refuse(dataset, "stores a chunk that inflates to " + std::to_string(inflated) +
                            " bytes where its shape needs " + std::to_string(needed));
}

// HDF5's shuffle stores byte j of every element before byte j + 1 of any;
// bytes past the last whole element stay where they are.
void Unshuffle(std::vector<unsigned char>& bytes, std::size_t elementBytes) {
    const std::size_t elements = bytes.size() / elementBytes;
    if (elementBytes <= 1 || elements <= 1)
        return;
    std::vector<unsigned char> plain(bytes.size());
    for (std::size_t j = 0; j < elementBytes; ++j)
        for (std::size_t i = 0; i < elements; ++i)
            plain[i * elementBytes + j] = bytes[j * elements + i];
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(elements * elementBytes), bytes.end(),
              plain.begin() + static_cast<std::ptrdiff_t>(elements * elementBytes));
    bytes.swap(plain);
}

// The chunk at index i, decoded through the filters its mask did not skip,
// into exactly needed bytes at target. HDF5 1.10 would copy a chunk by its
// shape whatever its filters gave, past the end of what they gave.
void DecodeChunk(const H5::DataSet& dataset, const H5::DataSpace& space, const std::vector<Filter>& filters,
                 hsize_t i, unsigned char* target, std::uint64_t needed) {
    std::vector<hsize_t> offset(static_cast<std::size_t>(space.getSimpleExtentNdims()));
    unsigned skipped = 0;
    haddr_t address = HADDR_UNDEF;
    hsize_t stored = 0;
    Check(H5Dget_chunk_info(dataset.getId(), space.getId(), i, offset.data(), &skipped, &address, &stored),
          "cannot read the chunk index");
    // No filter makes more than deflate's bound of its input: a larger chunk
    // is damaged, and is not loaded.
    if (stored > compressBound(needed))
        Refuse(dataset, "stores a chunk of " + std::to_string(stored) + " compressed bytes, more than " +
                            std::to_string(needed) + " bytes deflate to");
    std::vector<unsigned char> bytes(stored);
    std::uint32_t mask = 0;
    Check(H5Dread_chunk(dataset.getId(), H5P_DEFAULT, offset.data(), &mask, bytes.data()),
          "cannot read a stored chunk");
    bool inPlace = false;
    for (std::size_t f = filters.size(); f-- > 0;) {
        if (f < 32 && (mask & (1u << f)) != 0)
            continue;
        if (filters[f].id == H5Z_FILTER_DEFLATE) {
            std::vector<unsigned char> inflated(needed);
            Inflate(dataset, bytes, inflated.data(), needed);
            bytes.swap(inflated);
            inPlace = true;
        } else {
            Unshuffle(bytes, filters[f].values[0]);
        }
    }
    if (!inPlace && bytes.size() < needed)
        Refuse(dataset, "stores a chunk of " + std::to_string(bytes.size()) +
                            " bytes where its shape needs " + std::to_string(needed));
    std::memcpy(target, bytes.data(), needed);
}

// Every value of a chunked dataset in its stored type, row-major, decoded
// chunk by chunk here. Values of chunks that are not stored are the fill
// value, as HDF5 reads them.
void DecodeChunks(const H5::DataSet& dataset, const H5::DSetCreatPropList& creation,
                  const H5::DataType& fileType, unsigned char* values) {
    const H5::DataSpace space = dataset.getSpace();
    const std::vector<Filter> filters = Pipeline(dataset, creation);
    const std::size_t rank = static_cast<std::size_t>(space.getSimpleExtentNdims());
    std::vector<hsize_t> dims(rank);
    std::vector<hsize_t> chunk(rank);
    space.getSimpleExtentDims(dims.data());
    creation.getChunk(static_cast<int>(rank), chunk.data());
    const std::size_t elementBytes = fileType.getSize();
    std::uint64_t chunkValues = 1;
    std::uint64_t points = 1;
    for (std::size_t d = 0; d < rank; ++d) {
        chunkValues *= chunk[d];
        points *= dims[d];
    }
    const std::uint64_t chunkBytes = chunkValues * elementBytes;

    hsize_t count = 0;
    Check(H5Dget_num_chunks(dataset.getId(), space.getId(), &count), "cannot count the stored chunks");
    std::vector<unsigned char> fill(elementBytes);
    H5D_fill_value_t defined = H5D_FILL_VALUE_UNDEFINED;
    if (H5Pfill_value_defined(creation.getId(), &defined) >= 0 && defined != H5D_FILL_VALUE_UNDEFINED)
        Check(H5Pget_fill_value(creation.getId(), fileType.getId(), fill.data()),
              "cannot read the fill value");
    for (std::uint64_t p = 0; p < points; ++p)
        std::memcpy(values + p * elementBytes, fill.data(), elementBytes);

    std::vector<unsigned char> decoded(chunkBytes);
    std::vector<hsize_t> offset(rank);
    std::vector<hsize_t> at(rank);
    for (hsize_t i = 0; i < count; ++i) {
        unsigned skipped = 0;
        haddr_t address = HADDR_UNDEF;
        hsize_t stored = 0;
        Check(
            H5Dget_chunk_info(dataset.getId(), space.getId(), i, offset.data(), &skipped, &address, &stored),
            "cannot read the chunk index");
        for (std::size_t d = 0; d < rank; ++d)
            if (offset[d] % chunk[d] != 0 || offset[d] >= dims[d])
                Refuse(dataset, "has a damaged chunk index");
        if (count == 1 && chunk == dims) {
            // The scan files' form: one chunk of the dataset's shape, decoded in place.
            DecodeChunk(dataset, space, filters, i, values, chunkBytes);
            return;
        }
        DecodeChunk(dataset, space, filters, i, decoded.data(), chunkBytes);
        // Copies the chunk's rows (runs along the last dimension) that lie
        // inside the dataset; an edge chunk reaches past it.
        const hsize_t run = std::min(chunk[rank - 1], dims[rank - 1] - offset[rank - 1]);
        std::fill(at.begin(), at.end(), 0);
        for (;;) {
            bool inside = true;
            std::uint64_t target = 0;
            std::uint64_t source = 0;
            for (std::size_t d = 0; d < rank; ++d) {
                inside = inside && offset[d] + at[d] < dims[d];
                target = target * dims[d] + offset[d] + at[d];
                source = source * chunk[d] + at[d];
            }
            if (inside)
                std::memcpy(values + target * elementBytes, decoded.data() + source * elementBytes,
                            run * elementBytes);
            std::size_t d = rank - 1;
            while (d-- > 0 && ++at[d] == chunk[d])
                at[d] = 0;
            if (d == static_cast<std::size_t>(-1))
                break;
        }
    }
}
} // namespace

void ReadStoredData(const H5::DataSet& dataset, const H5::DataType& memType, void* buffer,
                    const H5::DataSpace& selection) {
    const hsize_t selected = static_cast<hsize_t>(selection.getSelectNpoints());
    if (selected == 0)
        return;
    const H5::DSetCreatPropList creation = dataset.getCreatePlist();
    if (creation.getLayout() != H5D_CHUNKED) {
        dataset.read(buffer, memType, H5::DataSpace(1, &selected), selection);
        return;
    }
    const H5::DataSpace space = dataset.getSpace();
    const H5::DataType fileType = dataset.getDataType();
    const auto points = static_cast<std::uint64_t>(space.getSimpleExtentNpoints());
    const bool sameType = fileType == memType;
    if (sameType && selected == points) {
        DecodeChunks(dataset, creation, fileType, static_cast<unsigned char*>(buffer));
        return;
    }
    // Converted in place, so the buffer holds the larger of the two types.
    std::vector<unsigned char> values(points * std::max(fileType.getSize(), memType.getSize()));
    DecodeChunks(dataset, creation, fileType, values.data());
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
