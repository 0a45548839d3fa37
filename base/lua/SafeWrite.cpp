#include "base/lua/SafeWrite.h"

#include "common/AtomicFile.h"

namespace Lua {

bool WriteThroughTemporary(const std::string& target,
                           const std::function<bool(const std::string& temporary)>& write) {
    if (target.empty())
        return false;
    AtomicFile file(target);
    return file.IsOpen() && write(file.Path().string()) && file.Commit();
}

} // namespace Lua
