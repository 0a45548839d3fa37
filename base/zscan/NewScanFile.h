#pragma once

#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/TempFile.h"

#include <cstdint>
#include <string>

namespace HDF {

// Room HDF5 takes around each object of a scan file (object header, chunk
// index, name heap), with margin: a bound of a new file's size counts it per
// object besides the object's bytes.
constexpr std::uint64_t RoomPerObject = 8 * 1024;

// Where the scan file's data ends as its HDF5 superblock records it (the end
// of allocation): a copy of the file takes no more, however much longer the
// file is on disk. Throws Exception.
std::uint64_t StoredEnd(const std::string& path);

// A scan file written anew under a temporary name beside its target, in disk
// room taken before HDF5 writes into it: HDF5 does not survive a write that
// fails (its clean-up after one crashed the program), so a disk too full for
// the file refuses it before HDF5 has touched it. HDF5 empties the file when
// it creates it, which frees the room; Create takes it back at once, before
// HDF5 writes anything.
class NewScanFile {
public:
    // bytes: at least what the file will take. Throws Exception ("Not enough
    // space on ...") when that does not fit; nothing is left beside the
    // target then.
    NewScanFile(const std::string& target, std::uint64_t bytes);

    const std::string& Path() const { return temp_.Path(); }
    // The new HDF5 file over the temporary (CreateScanFile); again after a
    // failed attempt, the file of that one closed. Throws the HDF5 failure or
    // Exception.
    H5::H5File Create(const H5::FileCreatPropList& creation, FormatBound bound = FormatBound::Hdf18);
    // With HDF5 done with the file: cuts off the room HDF5 left unused, at the
    // end its superblock records, and renames the file over the target.
    // Throws Exception.
    void Commit();

private:
    TempFile temp_;
    std::uint64_t bytes_;
};

} // namespace HDF
