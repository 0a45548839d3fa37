#include "common/StaleTemporaries.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

bool IsTmp(std::string_view suffix) { return suffix == ".1.tmp" || suffix == ".2.tmp"; }

fs::path Make(const fs::path& path, bool old) {
    std::ofstream(path) << "x";
    if (old)
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    return path;
}

TEST(StaleTemporaries, OnlyOldUnlockedFilesOfTheTargetsPatternGo) {
    const fs::path folder = fs::path(testing::TempDir()) / "stale_temporaries";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = Make(folder / "scan.zscan", true);
    const struct Case {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {"scan.zscan.1.tmp", true, true},       // a leftover
        {"scan.zscan.2.tmp", false, false},     // a save that may still run
        {"scan.zscan.x.tmp", true, false},      // not our naming
        {"other.zscan.1.tmp", true, false},     // another target's
        {"scan.zscan.1.tmp.keep", true, false}, // more after the pattern
    };
    for (const Case& c : cases)
        Make(folder / c.name, c.old);
    RemoveStaleTemporaries(target, IsTmp);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(target));

    // A writer holding its lock keeps even an old file.
    const fs::path leftover = Make(folder / "scan.zscan.1.tmp", true);
    const int fd = ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    RemoveStaleTemporaries(target, IsTmp);
    EXPECT_TRUE(fs::exists(folder / "scan.zscan.1.tmp")) << "a locked leftover was removed";
    ::close(fd);
    RemoveStaleTemporaries(target, IsTmp);
    EXPECT_FALSE(fs::exists(folder / "scan.zscan.1.tmp")) << "an unlocked leftover was kept";
}

} // namespace
