#pragma once

#include <cstdint>
#include <string>

// Tells one version of a file from another without reading it. Every save
// renames a new file over the path, which changes the inode; a change in place
// changes the size and the modification time. Inode numbers are reused at
// once, so the time (nanoseconds) is part of the stamp. The status-change time
// is not: a change of the file's mode or owner leaves its contents as they
// were.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modified = 0;

    // The file the path names, links followed; a file that cannot be found
    // gives the empty stamp, which no file's equals.
    static FileStamp Of(const std::string& path);
    // The file open at the descriptor: the version that is read through it,
    // whatever the path names by now. The empty stamp when it cannot be told.
    static FileStamp OfOpenFile(int descriptor);

    bool operator==(const FileStamp&) const = default;
};

// A write of this process that replaced one version of a file by another.
struct FileChange {
    FileStamp replaced;
    FileStamp written;
};
