#pragma once

#include "common/FileDescriptor.h"

#include <string>

// Scripts reach the contents of regular files only, and none of the kernel's
// own file systems (/proc, /sys and their kin): opening a named pipe or a
// terminal waits for the other side beyond any time limit, a device may act
// on being opened, and a file such as /proc/self/mem writes into the running
// program. Folders are not for a script's own choosing either: the user who
// runs a script gives it the user's files, as Lua's io library always did.
namespace Lua {

enum class FileRefusal { None, NotRegular, KernelFile };

// The text a refused path is reported with, after the path and ": ".
const char* RefusalText(FileRefusal refusal);

// Opens path with the open(2) flags for a script: never a device, a pipe or
// a socket, not even for a moment, and no file of a kernel file system.
// Truncation (O_TRUNC) waits until the file is known to be regular. An
// unopened descriptor otherwise, with either refusal set or errno telling
// the system's reason.
FileDescriptor OpenRegularFile(const char* path, int flags, FileRefusal& refusal);

// Why a script may not hand path to a reader that opens it by name (a scan,
// a configuration, a tolerance table), or None. A missing file is left to the
// reader's own error.
FileRefusal RefusedReadPath(const char* path);

// Why a script may not remove or rename the folder entry path (the entry
// itself, not what a link points to), or None.
FileRefusal RefusedEntry(const char* path);

} // namespace Lua
