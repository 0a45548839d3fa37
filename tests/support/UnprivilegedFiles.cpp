#include "tests/support/UnprivilegedFiles.h"

#include <sys/fsuid.h>
#include <unistd.h>

namespace KdTest {
namespace {

constexpr uid_t NobodyId = 65534;

// The group counts too: the switched user keeps root's groups.
void GrantEveryoneTheOwnersAccess(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const fs::perms owner = fs::status(path).permissions() & fs::perms::owner_all;
    fs::perms granted = fs::perms::none;
    if ((owner & fs::perms::owner_read) != fs::perms::none)
        granted |= fs::perms::group_read | fs::perms::others_read;
    if ((owner & fs::perms::owner_write) != fs::perms::none)
        granted |= fs::perms::group_write | fs::perms::others_write;
    if ((owner & fs::perms::owner_exec) != fs::perms::none)
        granted |= fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(path, granted, fs::perm_options::add);
}

} // namespace

UnprivilegedFiles::UnprivilegedFiles(const std::filesystem::path& root) {
    if (geteuid() != 0)
        return;
    GrantEveryoneTheOwnersAccess(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_symlink())
            GrantEveryoneTheOwnersAccess(entry.path());
    setfsuid(NobodyId);
    switched_ = true;
}

UnprivilegedFiles::~UnprivilegedFiles() {
    if (switched_)
        setfsuid(0);
}

} // namespace KdTest
