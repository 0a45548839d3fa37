#pragma once

#include <H5Ipublic.h>

#include <cstddef>
#include <functional>
#include <string>

namespace H5 {
class DataType;
}

namespace HDF {

// A variable-length text is stored as its length and a reference into one of
// the file's global heap collections. HDF5 1.10 walks a collection's objects
// by their stored sizes before it copies one out: a damaged collection makes
// it spin forever (an object of size zero), copy from nowhere (an index that
// is not there) or allocate whatever length the reference declares. So the
// stored reference is read as plain bytes first and the collection walked
// here, within the file and within bounds, before HDF5 reads the text.
//
// `object` is the attribute or dataset; `readStored` reads its one element
// with the given memory type into the buffer. Throws H5::DataTypeIException
// naming `what` when the text is longer than a scan file's texts may be or
// its reference does not lead to an intact heap object of its length.
void CheckHeapText(hid_t object, const std::string& what,
                   const std::function<void(const H5::DataType& type, void* buffer)>& readStored);

} // namespace HDF
