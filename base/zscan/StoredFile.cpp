#include "base/zscan/StoredFile.h"

#include <H5Cpp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HDF {

StoredFile::StoredFile(hid_t file, const std::string& what) {
    const hid_t creation = H5Fget_create_plist(file);
    hsize_t base = 0;
    void* handle = nullptr;
    struct stat status {};
    const bool reached = creation >= 0 && H5Pget_sizes(creation, &addressBytes_, &lengthBytes_) >= 0 &&
                         H5Pget_userblock(creation, &base) >= 0 &&
                         H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) >= 0 && handle != nullptr &&
                         fstat(descriptor_ = *static_cast<int*>(handle), &status) == 0;
    if (creation >= 0)
        H5Pclose(creation);
    if (!reached)
        throw H5::FileIException("StoredFile", "cannot reach the file of " + what);
    if (addressBytes_ > 8 || lengthBytes_ > 8)
        throw H5::FileIException("StoredFile", "the file of " + what + " has unsupported address sizes");
    base_ = base;
    size_ = static_cast<std::uint64_t>(status.st_size);
}

std::vector<std::uint8_t> StoredFile::ReadAt(std::uint64_t position, std::uint64_t bytes) const {
    if (position > size_ || bytes > size_ - position)
        return {};
    std::vector<std::uint8_t> buffer(bytes);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t read = pread(descriptor_, buffer.data() + done, buffer.size() - done,
                                   static_cast<off_t>(position + done));
        if (read <= 0)
            return {};
        done += static_cast<std::size_t>(read);
    }
    return buffer;
}

std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace HDF
