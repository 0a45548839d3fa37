#pragma once

#include "common/StdioFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// A whole file written beside its target and renamed over it only when it is
// complete and on the disk, so that a reader, a killed process or a pulled
// plug finds the old file or the new one, never a part of it.
//
// The new file is made exclusively in the target's folder (a rename does not
// cross file systems) under the target's name followed by ".<16 hex
// digits>.tmp", with the mode any new file of the user gets (0666 under the
// umask); a file it replaces passes its permissions on at the commit.
// Leftovers of that name from saves to the same target that were
// killed midway are removed first (RemoveStaleTemporaries). Write through
// Stream(), through fileno(Stream()) with nothing buffered in the stream, or
// by opening Path() (libraries that take a file name). Without a successful
// Commit the new file is removed and the target stays as it was.
class AtomicFile {
public:
    explicit AtomicFile(const std::filesystem::path& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the new file could not be made (Error tells why) or after
    // Close.
    bool IsOpen() const { return stream_.IsOpen(); }
    // The new file, open for reading and writing; null when not open.
    std::FILE* Stream() const { return stream_.Get(); }
    // The new file's name; empty when it is not open or gone.
    const std::filesystem::path& Path() const { return temporary_; }
    const std::filesystem::path& Target() const { return target_; }

    // Who puts the new file and its folder entry on the disk: Commit itself,
    // or a caller committing many files, which syncs their file system before
    // the commits and each folder once after, so that the disk works on all of
    // them together instead of waiting once per file.
    enum class Sync { Own, ByCaller };

    // Takes the disk room of a new file of bytes bytes (ReserveDiskRoom), the
    // file then being at least that long; a writer that truncates the file
    // gives the room back and takes it again with a second call. False when
    // it does not fit: the file is gone then and Error tells why.
    bool Reserve(std::uint64_t bytes);

    // Appends bytes to the new file through Stream(). False when they could
    // not be written: the file is gone then and Error tells why.
    bool Write(std::string_view bytes);

    // Flushes and closes the new file, which keeps its temporary name until
    // Commit; a caller staging many files holds no descriptor per file then.
    // False when the file could not be written: it is gone then.
    bool Close();
    // Flushes the stream, forces the file's bytes to the disk, renames it over
    // the target and forces the folder entry too (the syncs only with
    // Sync::Own). False when the file could not be written or renamed: the new
    // file is gone then and the target is as it was. Nothing is left to do
    // after either answer.
    bool Commit(Sync sync = Sync::Own);
    // Commits a file that a library wrote by opening Path() itself. None of
    // its writes went through Stream(), so only the library knows whether
    // they all reached the file: libraryError is empty when its own error
    // state says the file is whole, else its account of what went wrong. An
    // empty file is refused too. As Commit otherwise.
    bool CommitWrittenByName(const std::string& libraryError, Sync sync = Sync::Own);
    // Why creating or committing failed, with the system's reason; empty
    // otherwise.
    const std::string& Error() const { return error_; }

private:
    bool SyncFile();
    void Fail(const std::string& what, int error);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    StdioFile stream_;
    std::string error_;
};

// Writes bytes as the whole new content of target through an AtomicFile: for
// what a library encodes into memory. Empty when written; otherwise why not,
// the target being as it was.
std::string WriteWholeFile(const std::filesystem::path& target, std::string_view bytes);
