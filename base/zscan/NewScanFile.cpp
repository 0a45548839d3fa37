#include "base/zscan/NewScanFile.h"

#include "base/zscan/H5Log.h"
#include "base/zscan/ScanFileAccess.h"
#include "common/Exception.h"

#include <H5Cpp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace HDF {

std::uint64_t StoredEnd(const std::string& path) {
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

NewScanFile::NewScanFile(const std::string& target, std::uint64_t bytes) : temp_(target), bytes_(bytes) {
    temp_.Reserve(bytes_);
}

H5::H5File NewScanFile::Create(const H5::FileCreatPropList& creation, FormatBound bound) {
    H5::H5File file = CreateScanFile(temp_.Path(), creation, bound);
    temp_.Reserve(bytes_);
    return file;
}

void NewScanFile::Commit() {
    // The library does not cut a file that is longer than what it wrote.
    if (::truncate(temp_.Path().c_str(), static_cast<off_t>(StoredEnd(temp_.Path()))) != 0)
        throw Exception("Cannot write \"" + temp_.Path() + "\": " + std::strerror(errno));
    temp_.Commit();
}

} // namespace HDF
