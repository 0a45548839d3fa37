#pragma once

#include <string>

namespace KdTool {

// Throws std::runtime_error unless path names a regular file (links followed):
// opening a FIFO waits for a writer and a device reads without end.
void RequireRegularFile(const std::string& path);

} // namespace KdTool
