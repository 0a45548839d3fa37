#pragma once

#include "common/FileDescriptor.h"

#include <cstddef>
#include <string>

namespace HDF {

// Opens a scan file for reading, a regular file only (links followed). A FIFO
// would hold the open until a writer comes, a device gives bytes without end
// and a folder none, so these are refused before they are read, and the open
// itself never waits: a FIFO put in place meanwhile is refused as well.
// Throws Exception ""<path>" is not a regular file", or "Cannot open
// "<path>": " and the system's reason.
FileDescriptor OpenScanInput(const std::string& path);

// A name that leads to the open file itself, for a library that opens files
// by name (HDF5): the file's path may meanwhile lead to another file, a FIFO
// put in its place for one, but this name cannot.
std::string OpenedPath(const FileDescriptor& file);

// Reads up to size bytes from the file's start; fewer only at its end. Throws
// Exception "Cannot read "<path>": " and the system's reason.
std::size_t ReadScanInput(const FileDescriptor& file, const std::string& path, char* buffer,
                          std::size_t size);

} // namespace HDF
