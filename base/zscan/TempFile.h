#pragma once

#include "common/AtomicFile.h"

#include <cstdint>
#include <string>

namespace HDF {

// A new, empty file beside target that the HDF5 library and other writers
// open by its name, renamed over the target by Commit and removed on
// destruction without one (an AtomicFile with the scan files' exceptions).
class TempFile {
public:
    // Throws Exception when the file cannot be made.
    explicit TempFile(const std::string& target);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    // Takes the disk room of a file of bytes bytes (AtomicFile::Reserve);
    // throws Exception when it does not fit, the file being gone then.
    void Reserve(std::uint64_t bytes);
    // Renames the file over the target; throws Exception on failure.
    void Commit();

private:
    AtomicFile file_;
    std::string path_;
};

} // namespace HDF
