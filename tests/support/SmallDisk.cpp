#include "tests/support/SmallDisk.h"

#include "tests/support/Skip.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KdTest {

SmallDisk::SmallDisk(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

bool MountSmallDiskIfWanted(std::optional<SmallDisk>& disk, bool wanted, const std::filesystem::path& folder,
                            const std::string& size) {
    if (!wanted || disk.emplace(folder, size).IsMounted())
        return true;
    if (RunningInCi())
        ADD_FAILURE() << "cannot mount a tmpfs";
    return false;
}

bool RunWithFileSizeLimit(rlim_t limit, const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit size{limit, limit};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace KdTest
