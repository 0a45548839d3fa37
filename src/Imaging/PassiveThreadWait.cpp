// Compiled into each program that runs the processing chain, never into a
// library.

#include <climits>
#include <cstdlib>

#include <unistd.h>

namespace {
// The OpenMP runtime reads OMP_WAIT_POLICY once, in its own constructor,
// before any code of the program runs (and the C library's start-up puts back
// the environment that an earlier hook changed). Its default lets an idle
// thread spin at every barrier for a while: on a machine busy with other work
// the spinning threads take the cores that the threads still working need,
// and every loop waits for its slowest thread. Passive threads sleep instead.
// So the program starts once more with the policy in its environment; a
// policy the user chose stays, and a program that cannot start itself again
// runs on with the runtime's default. It starts from the file's own path,
// not from /proc/self/exe, so that it keeps its name for ps, top and pkill.
void StartAgainWaitingPassively(int, char** argv, char**) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr)
        return;
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    ::setenv("OMP_WAIT_POLICY", "passive", 1);
    ::execv(self, argv);
}

[[gnu::used,
  gnu::section(".init_array")]] void (*startAgainWaitingPassively)(int, char**,
                                                                   char**) = &StartAgainWaitingPassively;
} // namespace
