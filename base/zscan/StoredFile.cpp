#include "base/zscan/StoredFile.h"

#include <H5Cpp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace HDF {
namespace {
constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
// HDF5 looks for the signature at 0 and then at every power of two from 512.
constexpr std::uint64_t FirstSearchStep = 512;
// Superblock versions 0 and 1: signature, versions, address and length
// sizes at 12 and 13 of the version bytes, the K of group leaf and inner
// nodes, flags, and for version 1 the K of chunk trees; then the base, free
// space, end-of-file and driver addresses and the root group's symbol table
// entry (name offset, object header address, ...).
constexpr std::size_t OldFixedBytes[] = {24, 28};
// Versions 2 and 3: signature, version, address and length sizes, flags;
// then the base, extension, end-of-file and root object header addresses.
constexpr std::size_t NewFixedBytes = 12;
// What HDF5 uses when a newer superblock names no K of its own: two entries
// per K in a node.
constexpr std::uint64_t DefaultLeafK = 4;
constexpr std::uint64_t DefaultInnerK = 16;
constexpr std::uint64_t MaxNodeEntries = 0xFFFF;

[[noreturn]] void Unreachable(const std::string& what, const std::string& why) {
    throw H5::FileIException("StoredFile", "the file of " + what + " " + why);
}

bool ValidSize(std::size_t bytes) { return bytes == 2 || bytes == 4 || bytes == 8; }
} // namespace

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

StoredFile::StoredFile(int descriptor, const std::string& what) : descriptor_(descriptor) {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0)
        Unreachable(what, "cannot be reached");
    size_ = static_cast<std::uint64_t>(status.st_size);
    for (std::uint64_t at = 0; at < size_; at = at == 0 ? FirstSearchStep : 2 * at) {
        const std::vector<std::uint8_t> head = ReadAt(at, Signature.size() + 4);
        if (head.size() != Signature.size() + 4 ||
            !std::equal(Signature.begin(), Signature.end(), head.begin()))
            continue;
        base_ = at;
        const unsigned version = head[8];
        if (version <= 1) {
            const std::vector<std::uint8_t> fixed = ReadAt(at, OldFixedBytes[version]);
            if (fixed.size() != OldFixedBytes[version])
                Unreachable(what, "has a damaged superblock");
            addressBytes_ = fixed[13];
            lengthBytes_ = fixed[14];
            if (!ValidSize(addressBytes_) || !ValidSize(lengthBytes_))
                Unreachable(what, "has unsupported address sizes");
            symbolNodeEntries_ = 2 * LittleEndian(std::span(fixed).subspan(16, 2));
            treeNodeEntries_ = 2 * LittleEndian(std::span(fixed).subspan(18, 2));
            // The root entry's object header follows four addresses and the
            // entry's name offset.
            const std::vector<std::uint8_t> root =
                ReadAt(at + OldFixedBytes[version] + 5 * addressBytes_, addressBytes_);
            if (root.size() != addressBytes_)
                Unreachable(what, "has a damaged superblock");
            rootHeader_ = LittleEndian(root);
        } else {
            addressBytes_ = head[9];
            lengthBytes_ = head[10];
            if (!ValidSize(addressBytes_) || !ValidSize(lengthBytes_))
                Unreachable(what, "has unsupported address sizes");
            const std::vector<std::uint8_t> addresses = ReadAt(at + NewFixedBytes, 4 * addressBytes_);
            if (addresses.size() != 4 * addressBytes_)
                Unreachable(what, "has a damaged superblock");
            const std::span<const std::uint8_t> stored(addresses);
            const bool extended = std::any_of(stored.begin() + static_cast<std::ptrdiff_t>(addressBytes_),
                                              stored.begin() + static_cast<std::ptrdiff_t>(2 * addressBytes_),
                                              [](std::uint8_t b) { return b != 0xFF; });
            // An extension may name other K: the nodes are then not bounded
            // here.
            symbolNodeEntries_ = extended ? MaxNodeEntries : 2 * DefaultLeafK;
            treeNodeEntries_ = extended ? MaxNodeEntries : 2 * DefaultInnerK;
            rootHeader_ = LittleEndian(stored.subspan(3 * addressBytes_, addressBytes_));
        }
        return;
    }
    Unreachable(what, "holds no HDF5 superblock");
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
