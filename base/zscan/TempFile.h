#pragma once

#include <string>

namespace HDF {

// A new, empty file beside target (same folder, so that renaming it over the
// target is atomic) with a name of its own, created exclusively. Removed on
// destruction unless Commit renamed it over the target. Leftovers of earlier
// saves to the same target that were killed midway are removed first.
class TempFile {
public:
    explicit TempFile(const std::string& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    // Renames the file over the target; throws Exception on failure.
    void Commit();

private:
    std::string target_;
    std::string path_;
    bool committed_ = false;
};

} // namespace HDF
