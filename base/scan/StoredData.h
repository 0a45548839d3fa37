#pragma once

namespace H5 {
class DataSet;
class DataSpace;
class DataType;
} // namespace H5

namespace HDF {

// Reads the selected values of a dataset as memType into buffer, which holds
// as many values as are selected, in the selection's order. A dataset stored
// as one deflated chunk of its shape, as scan files store their data, is
// inflated here, once, straight into place where no conversion is needed:
// HDF5 1.10 copies such a chunk by its shape even when the stream inflates to
// fewer bytes. Such a chunk that inflates to another size, or does not
// inflate, throws InvalidHdfFileException naming the dataset. Every other
// storage is read by HDF5. Callers check the storage (Limits::CheckStorage)
// and the dataset's size first.
void ReadStoredData(const H5::DataSet& dataset, const H5::DataType& memType, void* buffer,
                    const H5::DataSpace& selection);

} // namespace HDF
