#include "base/lua/SafeWrite.h"

#include "base/lua/RegularFile.h"

namespace Lua {

std::string WriteScriptFile(const std::string& target,
                            const std::function<std::string(const std::string& target)>& write) {
    if (target.empty())
        return "no file name";
    // The new file would take the place of a device, a pipe or a kernel file.
    if (const FileRefusal refusal = RefusedEntry(target.c_str()); refusal != FileRefusal::None)
        return RefusalText(refusal);
    return write(target);
}

} // namespace Lua
