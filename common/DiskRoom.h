#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Takes the disk room of a new file of the given size before anything is
// written into it, so that the writes that follow cannot fail for want of
// space or of the process's file-size limit: HDF5 does not survive a write
// that fails (its clean-up after one crashed the program), and a copy that
// stops when the disk is full has wasted the time it took. fd is the file,
// open for writing; path names it in the message. The file is at least bytes
// long after it. Empty on success, else why the file does not fit, naming
// its folder's disk; what was taken then is the caller's to remove with the
// file.
std::string ReserveDiskRoom(int fd, const std::filesystem::path& path, std::uint64_t bytes);
