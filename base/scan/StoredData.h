#pragma once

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

} // namespace HDF
