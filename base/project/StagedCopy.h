#pragma once

#include "common/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>

// A copy of a file made beside its target under a temporary name and compared
// with its source (size and bytes) before it may take the target's name, on
// the disk by then. Targets are often removable drives that are pulled early,
// so an existing target is replaced only by a copy known to be whole, and a
// failed copy leaves the target folder as it was.
class StagedCopy {
public:
    // Told the bytes copied so far and the source's size after each chunk;
    // false stops the copy, which is then not ready.
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    // Writes and verifies the copy; IsReady tells whether every step worked.
    StagedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
               const Progress& progress = {});

    bool IsReady() const { return ready_; }
    // Renames the copy over the target; false leaves the target untouched.
    // Without a commit the copy is removed when the object goes.
    bool Commit();

private:
    bool Write(int sourceFile, int copyFile, const Progress& progress);

    AtomicFile file_;
    bool ready_ = false;
};

// Copies a file, replacing the target only with a verified copy.
bool CopyFileVerified(const std::filesystem::path& source, const std::filesystem::path& target,
                      const StagedCopy::Progress& progress = {});
