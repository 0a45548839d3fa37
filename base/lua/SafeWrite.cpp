#include "base/lua/SafeWrite.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Lua {

bool WriteThroughTemporary(const std::string& target,
                           const std::function<bool(const std::string& temporary)>& write) {
    if (target.empty())
        return false;
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    close(fd);
    const std::string temporary(name.data());
    // mkstemp creates the file for the owner only; a written picture gets
    // the permissions any new file of the user gets.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.c_str(), 0666 & ~mask);
    if (write(temporary) && std::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace Lua
