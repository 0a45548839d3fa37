#include "base/lua/SafeWrite.h"

#include "base/lua/RegularFile.h"
#include "common/AtomicFile.h"

namespace Lua {

bool WriteThroughTemporary(const std::string& target,
                           const std::function<bool(const std::string& temporary)>& write) {
    // The new file would take the place of a device, a pipe or a kernel file.
    if (target.empty() || RefusedEntry(target.c_str()) != FileRefusal::None)
        return false;
    AtomicFile file(target);
    return file.IsOpen() && write(file.Path().string()) && file.Commit();
}

} // namespace Lua
