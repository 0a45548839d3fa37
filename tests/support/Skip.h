#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace KdTest {

// CI sets CI=true; there a test must not pass by skipping for want of
// something the machine should provide.
inline bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

} // namespace KdTest

// Skips the current test on a developer's machine and fails it in CI.
#define KD_SKIP_OUTSIDE_CI(why)                                                                              \
    do {                                                                                                     \
        if (::KdTest::RunningInCi())                                                                         \
            FAIL() << (why);                                                                                 \
        GTEST_SKIP() << (why);                                                                               \
    } while (false)
