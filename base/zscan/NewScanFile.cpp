#include "base/zscan/NewScanFile.h"

#include "base/zscan/H5Log.h"
#include "base/zscan/ScanFileAccess.h"
#include "common/Exception.h"

#include <H5Cpp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace HDF {
namespace {
// Where the file's data ends as HDF5 recorded it: the library does not cut a
// file that is longer than what it wrote.
haddr_t StoredEnd(const std::string& path) {
    try {
        const H5::H5File file = OpenScanFile(path, false);
        haddr_t end = 0;
        if (H5Fget_eoa(file.getId(), &end) < 0)
            throw Exception("Cannot read the end of \"" + path + "\"");
        return end;
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        throw Exception("Cannot read \"" + path + "\": " + error.getDetailMsg());
    }
}
} // namespace

NewScanFile::NewScanFile(const std::string& target, std::uint64_t bytes) : temp_(target), bytes_(bytes) {
    temp_.Reserve(bytes_);
}

H5::H5File NewScanFile::Create(const H5::FileCreatPropList& creation) {
    H5::H5File file = CreateScanFile(temp_.Path(), creation);
    temp_.Reserve(bytes_);
    return file;
}

void NewScanFile::Commit() {
    if (::truncate(temp_.Path().c_str(), static_cast<off_t>(StoredEnd(temp_.Path()))) != 0)
        throw Exception("Cannot write \"" + temp_.Path() + "\": " + std::strerror(errno));
    temp_.Commit();
}

} // namespace HDF
