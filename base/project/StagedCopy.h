#pragma once

#include <filesystem>

// A copy of a file made beside its target under a temporary hidden name,
// flushed to the device and compared with its source (size and bytes) before
// it may take the target's name. Targets are often removable drives that are
// pulled early, so an existing target is replaced only by a copy known to be
// whole, and a failed copy leaves the target folder as it was.
class StagedCopy {
public:
    // Writes and verifies the copy; IsReady tells whether every step worked.
    StagedCopy(const std::filesystem::path& source, const std::filesystem::path& targetFolder);
    // Removes the temporary file unless it was committed.
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    bool IsReady() const { return ready_; }
    // Renames the copy over the target in the same folder; false leaves the
    // target untouched.
    bool Commit(const std::filesystem::path& target);

private:
    bool Write(int sourceFile, int copyFile);
    std::filesystem::path temporary_;
    bool ready_ = false;
};

// Copies a file, replacing the target only with a verified copy.
bool CopyFileVerified(const std::filesystem::path& source, const std::filesystem::path& target);
