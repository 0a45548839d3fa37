#pragma once

#include <H5Ipublic.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace HDF {

// The bytes of an HDF5 file as they are stored, read past the library, so
// that structures HDF5 would trust can be checked before it walks them.
class StoredFile {
public:
    // An open file. Throws H5::FileIException naming `what` when the file
    // cannot be reached or uses address fields wider than 8 bytes.
    StoredFile(hid_t file, const std::string& what);
    // A file HDF5 has not opened yet, read from its superblock, found where
    // HDF5 looks for it: at offset 0, 512, 1024 and on in powers of two.
    // Throws H5::FileIException naming `what` as above, and when the file
    // holds no superblock HDF5 would read.
    StoredFile(int descriptor, const std::string& what);

    std::uint64_t Size() const { return size_; }
    // Addresses count from the superblock, behind the user block.
    std::uint64_t Base() const { return base_; }
    std::size_t AddressBytes() const { return addressBytes_; }
    std::size_t LengthBytes() const { return lengthBytes_; }
    // Read from the superblock only (0 for an open file): the root group's
    // object header, and how many entries a group's symbol table node and
    // B-tree node hold at most.
    std::uint64_t RootHeader() const { return rootHeader_; }
    std::uint64_t SymbolNodeEntries() const { return symbolNodeEntries_; }
    std::uint64_t TreeNodeEntries() const { return treeNodeEntries_; }

    // The bytes at the file position; empty unless all of them are in the file.
    std::vector<std::uint8_t> ReadAt(std::uint64_t position, std::uint64_t bytes) const;

private:
    int descriptor_ = -1; // the caller's or HDF5's own, open as long as this
    std::uint64_t size_ = 0;
    std::uint64_t base_ = 0;
    std::size_t addressBytes_ = 0;
    std::size_t lengthBytes_ = 0;
    std::uint64_t rootHeader_ = 0;
    std::uint64_t symbolNodeEntries_ = 0;
    std::uint64_t treeNodeEntries_ = 0;
};

// The unsigned little-endian number of up to 8 bytes.
std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes);

} // namespace HDF
