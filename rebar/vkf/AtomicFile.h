#pragma once

#include "common/StdioFile.h"

#include <cstdio>
#include <string>

namespace VKF {

// A whole-file write: the bytes go to a new file beside the target, which
// replaces the target only when Commit succeeds. Without a commit the new
// file is removed and the target stays as it was.
class AtomicFile {
public:
    explicit AtomicFile(const std::string& target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Open for reading and writing; null when the new file could not be made.
    std::FILE* Get() const { return file_.Get(); }
    // Flushes, closes and renames; false when any of them failed.
    bool Commit();

private:
    std::string target_;
    std::string temporary_;
    StdioFile file_;
};

} // namespace VKF
