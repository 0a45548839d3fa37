#pragma once

#include <functional>
#include <string>

namespace Lua {

// Writes a script's file at target through write, a whole-file writer
// (WriteWholeFile, WriteWithVtk) that replaces target only when the new file
// is whole and returns why it failed, empty when it did not. A target that
// is a device, a pipe, a socket or a kernel file is refused first. Empty
// when written; otherwise why not, an existing file being as it was.
std::string WriteScriptFile(const std::string& target,
                            const std::function<std::string(const std::string& target)>& write);

} // namespace Lua
