#include "base/scan/StoredData.h"

#include "base/scan/FileExceptions.h"
#include "src/Imaging/ParallelFor.h"

#include <H5Cpp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace HDF {

namespace {
[[noreturn]] void Refuse(const std::string& dataset, const std::string& why) {
    throw InvalidHdfFileException("Dataset \"" + dataset + "\" " + why);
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
std::vector<Filter> Pipeline(const std::string& name, const H5::DSetCreatPropList& creation) {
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
            Refuse(name, "is stored through filter " + std::to_string(id) + ", which scan files do not use");
        filters.push_back({id, std::move(values)});
    }
    if (deflated > 1)
        Refuse(name, "is stored deflated more than once, which scan files never are");
    return filters;
}

// Inflates stored bytes into exactly needed bytes at target.
void Inflate(const std::string& name, const std::vector<unsigned char>& stored, unsigned char* target,
             std::uint64_t needed) {
    uLongf inflated = needed;
    uLong consumed = stored.size();
    const int status = uncompress2(target, &inflated, stored.data(), &consumed);
    if (status == Z_BUF_ERROR && inflated == needed)
        Refuse(name, "stores a chunk that inflates to more than the " + std::to_string(needed) +
                         " bytes its shape needs");
    if (status != Z_OK)
        Refuse(name, "stores a chunk that does not inflate");
    if (inflated != needed)
        Refuse(name, "stores a chunk that inflates to " + std::to_string(inflated) +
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
} // namespace

// The stored chunks of a chunked dataset, read through HDF5, and their
// decoding, which calls no HDF5 function: the library here is not
// thread-safe, zlib is.
class StoredChunks {
public:
    StoredChunks(const H5::DataSet& dataset, const H5::DSetCreatPropList& creation,
                 const H5::DataType& fileType);

    std::uint64_t Bytes() const { return points_ * elementBytes_; }
    // The failure reading a chunk, which Decode throws after decoding the
    // chunks before it.
    const std::exception_ptr& Unread() const { return unread_; }
    // Every value in the stored type, row-major; values of chunks that are
    // not stored are the fill value, as HDF5 reads them.
    void Decode(unsigned char* values) const;

private:
    struct Chunk {
        std::vector<hsize_t> offset;
        std::uint32_t mask = 0;
        std::vector<unsigned char> bytes;
    };

    void ReadChunks(const H5::DataSet& dataset, const H5::DataSpace& space, hsize_t count);
    void DecodeChunk(const Chunk& chunk, unsigned char* target) const;

    std::string name_;
    std::vector<Filter> filters_;
    std::vector<hsize_t> dims_;
    std::vector<hsize_t> chunk_;
    std::size_t elementBytes_ = 0;
    std::uint64_t points_ = 1;
    std::uint64_t chunkBytes_ = 0;
    std::vector<unsigned char> fill_;
    std::vector<Chunk> chunks_;
    std::exception_ptr unread_;
};

StoredChunks::StoredChunks(const H5::DataSet& dataset, const H5::DSetCreatPropList& creation,
                           const H5::DataType& fileType)
    : name_(dataset.getObjName()), filters_(Pipeline(name_, creation)), elementBytes_(fileType.getSize()) {
    const H5::DataSpace space = dataset.getSpace();
    const std::size_t rank = static_cast<std::size_t>(space.getSimpleExtentNdims());
    dims_.resize(rank);
    chunk_.resize(rank);
    space.getSimpleExtentDims(dims_.data());
    creation.getChunk(static_cast<int>(rank), chunk_.data());
    std::uint64_t chunkValues = 1;
    for (std::size_t d = 0; d < rank; ++d) {
        chunkValues *= chunk_[d];
        points_ *= dims_[d];
    }
    chunkBytes_ = chunkValues * elementBytes_;

    hsize_t count = 0;
    Check(H5Dget_num_chunks(dataset.getId(), space.getId(), &count), "cannot count the stored chunks");
    fill_.resize(elementBytes_);
    H5D_fill_value_t defined = H5D_FILL_VALUE_UNDEFINED;
    if (H5Pfill_value_defined(creation.getId(), &defined) >= 0 && defined != H5D_FILL_VALUE_UNDEFINED)
        Check(H5Pget_fill_value(creation.getId(), fileType.getId(), fill_.data()),
              "cannot read the fill value");
    // A chunk that cannot be read is refused only after the chunks before it
    // decode, as when each chunk is read and decoded in turn.
    try {
        ReadChunks(dataset, space, count);
    } catch (...) {
        unread_ = std::current_exception();
    }
}

void StoredChunks::ReadChunks(const H5::DataSet& dataset, const H5::DataSpace& space, hsize_t count) {
    const std::size_t rank = dims_.size();
    for (hsize_t i = 0; i < count; ++i) {
        Chunk chunk;
        chunk.offset.resize(rank);
        unsigned skipped = 0;
        haddr_t address = HADDR_UNDEF;
        hsize_t stored = 0;
        Check(H5Dget_chunk_info(dataset.getId(), space.getId(), i, chunk.offset.data(), &skipped, &address,
                                &stored),
              "cannot read the chunk index");
        for (std::size_t d = 0; d < rank; ++d)
            if (chunk.offset[d] % chunk_[d] != 0 || chunk.offset[d] >= dims_[d])
                Refuse(name_, "has a damaged chunk index");
        // No filter makes more than deflate's bound of its input: a larger
        // chunk is damaged, and is not loaded.
        if (stored > compressBound(chunkBytes_))
            Refuse(name_, "stores a chunk of " + std::to_string(stored) + " compressed bytes, more than " +
                              std::to_string(chunkBytes_) + " bytes deflate to");
        chunk.bytes.resize(stored);
        Check(
            H5Dread_chunk(dataset.getId(), H5P_DEFAULT, chunk.offset.data(), &chunk.mask, chunk.bytes.data()),
            "cannot read a stored chunk");
        chunks_.push_back(std::move(chunk));
        // The scan files' form: one chunk of the dataset's shape.
        if (count == 1 && chunk_ == dims_)
            break;
    }
}

// The chunk decoded through the filters its mask did not skip, into exactly
// the chunk's bytes at target. HDF5 1.10 would copy a chunk by its shape
// whatever its filters gave, past the end of what they gave.
void StoredChunks::DecodeChunk(const Chunk& chunk, unsigned char* target) const {
    const std::vector<unsigned char>* current = &chunk.bytes;
    std::vector<unsigned char> bytes;
    bool inPlace = false;
    for (std::size_t f = filters_.size(); f-- > 0;) {
        if (f < 32 && (chunk.mask & (1u << f)) != 0)
            continue;
        if (filters_[f].id == H5Z_FILTER_DEFLATE) {
            std::vector<unsigned char> inflated(chunkBytes_);
            Inflate(name_, *current, inflated.data(), chunkBytes_);
            bytes.swap(inflated);
            inPlace = true;
        } else {
            if (current != &bytes)
                bytes = *current;
            Unshuffle(bytes, filters_[f].values[0]);
        }
        current = &bytes;
    }
    if (!inPlace && current->size() < chunkBytes_)
        Refuse(name_, "stores a chunk of " + std::to_string(current->size()) +
                          " bytes where its shape needs " + std::to_string(chunkBytes_));
    std::memcpy(target, current->data(), chunkBytes_);
}

void StoredChunks::Decode(unsigned char* values) const {
    if (chunks_.size() == 1 && chunk_ == dims_ && !unread_) {
        DecodeChunk(chunks_.front(), values);
        return;
    }
    for (std::uint64_t p = 0; p < points_; ++p)
        std::memcpy(values + p * elementBytes_, fill_.data(), elementBytes_);
    const std::size_t rank = dims_.size();
    std::vector<unsigned char> decoded(chunkBytes_);
    std::vector<hsize_t> at(rank);
    for (const Chunk& chunk : chunks_) {
        DecodeChunk(chunk, decoded.data());
        const std::vector<hsize_t>& offset = chunk.offset;
        // Copies the chunk's rows (runs along the last dimension) that lie
        // inside the dataset; an edge chunk reaches past it.
        const hsize_t run = std::min(chunk_[rank - 1], dims_[rank - 1] - offset[rank - 1]);
        std::fill(at.begin(), at.end(), 0);
        for (;;) {
            bool inside = true;
            std::uint64_t target = 0;
            std::uint64_t source = 0;
            for (std::size_t d = 0; d < rank; ++d) {
                inside = inside && offset[d] + at[d] < dims_[d];
                target = target * dims_[d] + offset[d] + at[d];
                source = source * chunk_[d] + at[d];
            }
            if (inside)
                std::memcpy(values + target * elementBytes_, decoded.data() + source * elementBytes_,
                            run * elementBytes_);
            std::size_t d = rank - 1;
            while (d-- > 0 && ++at[d] == chunk_[d])
                at[d] = 0;
            if (d == static_cast<std::size_t>(-1))
                break;
        }
    }
    if (unread_)
        std::rethrow_exception(unread_);
}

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
    const StoredChunks chunks(dataset, creation, fileType);
    if (sameType && selected == points) {
        chunks.Decode(static_cast<unsigned char*>(buffer));
        return;
    }
    // Converted in place, so the buffer holds the larger of the two types.
    std::vector<unsigned char> values(points * std::max(fileType.getSize(), memType.getSize()));
    chunks.Decode(values.data());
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

struct StoredDataBatch::Entry {
    std::unique_ptr<StoredChunks> chunks;
    std::vector<unsigned char> values;
    Use use;
};

StoredDataBatch::StoredDataBatch() = default;
StoredDataBatch::~StoredDataBatch() = default;

void StoredDataBatch::Read(const std::function<void(StoredDataBatch&)>& reads) {
    StoredDataBatch batch;
    try {
        reads(batch);
    } catch (...) {
        // A dataset read before the one that failed may be damaged too: the
        // first failure in the order of the reads is the one reported.
        batch.Decode();
        throw;
    }
    batch.Decode();
}

void StoredDataBatch::Add(const H5::DataSet& dataset, const H5::DataType& memType, Use use) {
    auto entry = std::make_unique<Entry>();
    entry->use = std::move(use);
    const H5::DSetCreatPropList creation = dataset.getCreatePlist();
    const H5::DataType fileType = dataset.getDataType();
    if (creation.getLayout() == H5D_CHUNKED && fileType == memType) {
        entry->chunks = std::make_unique<StoredChunks>(dataset, creation, fileType);
    } else {
        const H5::DataSpace space = dataset.getSpace();
        entry->values.resize(static_cast<std::size_t>(space.getSimpleExtentNpoints()) * memType.getSize());
        ReadStoredData(dataset, memType, entry->values.data(), space);
    }
    const bool unread = entry->chunks && entry->chunks->Unread();
    entries_.push_back(std::move(entry));
    if (unread)
        std::rethrow_exception(entries_.back()->chunks->Unread());
}

void StoredDataBatch::Decode() {
    std::vector<std::exception_ptr> failures(entries_.size());
    TPX::ParallelFor(static_cast<int>(entries_.size()), [&](int i) {
        Entry& entry = *entries_[static_cast<std::size_t>(i)];
        try {
            if (entry.chunks) {
                entry.values.resize(entry.chunks->Bytes());
                entry.chunks->Decode(entry.values.data());
                entry.chunks.reset();
            }
            entry.use(entry.values.data());
        } catch (...) {
            failures[static_cast<std::size_t>(i)] = std::current_exception();
        }
        std::vector<unsigned char>().swap(entry.values);
    });
    entries_.clear();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace HDF
