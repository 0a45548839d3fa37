#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace H5 {
class DataSet;
class DataSpace;
class DataType;
} // namespace H5

namespace HDF {

// Reads the selected values of a dataset as memType into buffer, which holds
// as many values as are selected, in the selection's order. Chunked storage
// is decoded here, chunk by chunk, through deflate and shuffle as each
// chunk's filter mask says: HDF5 1.10 copies a chunk by its shape even when
// its filters gave fewer bytes, or none ran. A chunk that decodes to another
// size than its shape, does not inflate, or passed a filter the scan files do
// not use, throws InvalidHdfFileException naming the dataset. Contiguous and
// compact storage is read by HDF5. Callers check the storage
// (Limits::CheckStorage) and the dataset's size first.
void ReadStoredData(const H5::DataSet& dataset, const H5::DataType& memType, void* buffer,
                    const H5::DataSpace& selection);

class StoredChunks;

// Whole datasets read together: HDF5, which is not thread-safe here, reads
// each one's stored chunks on the calling thread as it is added, and the
// worker threads then decode them all at once.
class StoredDataBatch {
public:
    // Takes the dataset's values as memType, row-major, on any thread.
    using Use = std::function<void(const void* values)>;

    // Runs reads over a new batch and decodes what it added. When a dataset
    // fails, in reading or in decoding, the failure of the first in the order
    // they were added is thrown, as when each is read in turn; the datasets
    // before it are used.
    static void Read(const std::function<void(StoredDataBatch&)>& reads);

    // Reads the dataset's stored chunks now; its values reach use when the
    // batch decodes. Storage other than chunks of memType is read and
    // converted now, as ReadStoredData reads it.
    void Add(const H5::DataSet& dataset, const H5::DataType& memType, Use use);

private:
    struct Entry;

    StoredDataBatch();
    ~StoredDataBatch();
    void Decode();

    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace HDF
