#pragma once

#include "common/Exception.h"
#include "common/FileStamp.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace H5 {
class H5File;
}

namespace HDF {

// Changes a scan file without ever touching the file itself: a complete new
// file is built beside it and renamed over it, so that a crash or a kill at any
// moment leaves either the old file or the new one. The new file gets the old
// one's user block, creation properties, root attributes and every object by
// copy, except the objects named in leftOut (absolute paths), which the edit
// writes anew; then edit changes the new file, writing at most editBytes
// (objects counted with their RoomPerObject). The old file is read only.
// With expected, a file that is another version by then (another writer saved
// it since) is left as it is: ChangedFileException.
// Throws the HDF5 failure or Exception, also when the disk has no room for the
// new file; the old file then stays as it was.
FileChange RewriteScanFile(const std::string& path, const std::set<std::string>& leftOut,
                           std::uint64_t editBytes, const std::function<void(H5::H5File&)>& edit,
                           const FileStamp* expected = nullptr);

class ChangedFileException : public Exception {
public:
    using Exception::Exception;
};

} // namespace HDF
