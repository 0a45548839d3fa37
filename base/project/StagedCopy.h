#pragma once

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// A copy of a file made beside its target under a temporary name and compared
// with its source (size and bytes) before it may take the target's name, on
// the disk by then. Targets are often removable drives that are pulled early,
// so an existing target is replaced only by a copy known to be whole, and a
// failed copy leaves the target folder as it was. The copy's room is taken
// first, so that a drive too full for it refuses the copy (logged) at once.
class StagedCopy {
public:
    // Told the bytes copied so far and the source's size after each chunk;
    // false stops the copy, which is then not ready.
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    // Writes and verifies the copy and closes it, so that a batch of staged
    // copies holds no descriptors; IsReady tells whether every step worked.
    StagedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
               const Progress& progress = {});

    bool IsReady() const { return ready_; }
    // Why the copy is not ready or could not be committed, with the system's
    // reason where there is one; empty otherwise.
    const std::string& Error() const { return error_; }
    const std::filesystem::path& Target() const { return file_.Target(); }
    // Renames the copy over the target; false leaves the target untouched.
    // With AtomicFile::Sync::ByCaller the caller has synced the copy's file
    // system (StagingFolder) and syncs the folder after. Without a commit the
    // copy is removed when the object goes.
    bool Commit(AtomicFile::Sync sync = AtomicFile::Sync::Own);

private:
    bool Write(int sourceFile, int copyFile, const Progress& progress);
    bool Fail(std::string what);

    std::filesystem::path source_;
    AtomicFile file_;
    bool ready_ = false;
    std::string error_;
};

// A folder that a batch of copies is staged into, opened before the first is
// written: its file system's sync then reports every write on it that failed
// since, and one sync puts all the batch's copies on the disk at once.
class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& folder);

    // Forces every file written on the folder's file system to the disk;
    // false when that failed or the folder could not be opened.
    bool SyncFiles() const;
    // Forces the folder's entries, the names committed copies took, to the
    // disk. Without it a power cut may bring the old files back, which a
    // copy may leave, so this is no failure.
    void SyncEntries() const;

private:
    FileDescriptor folder_;
};

// Copies a file, replacing the target only with a verified copy.
bool CopyFileVerified(const std::filesystem::path& source, const std::filesystem::path& target,
                      const StagedCopy::Progress& progress = {});
