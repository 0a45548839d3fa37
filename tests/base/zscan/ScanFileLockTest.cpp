#include "ZscanFixtures.h"

#include "base/zscan/ScanFileLock.h"
#include "common/Exception.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ScanFileLocks : public testing::Test {
protected:
    void SetUp() override {
        folder = ZscanFixtures::TempFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        path = (folder / "scan.zscan").string();
        std::ofstream(path) << "old";
    }

    bool Locked(const std::string& file) {
        try {
            HDF::ScanFileLock probe(file, 0ms);
            return false;
        } catch (const Exception&) {
            return true;
        }
    }

    // How many descriptors of this process name the file.
    int OpenDescriptors(const std::string& file) {
        int count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (fs::read_symlink(entry.path(), error) == fs::path(file))
                ++count;
        }
        return count;
    }

    fs::path folder;
    std::string path;
};

TEST_F(ScanFileLocks, ASecondWriterIsRefusedWithAMessageWhileTheFirstHoldsTheFile) {
    std::optional<HDF::ScanFileLock> first(std::in_place, path);
    try {
        HDF::ScanFileLock second(path, 50ms);
        FAIL() << "a second writer got the lock";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("is being changed by another program"), std::string::npos)
            << error.what();
    }
    first.reset();
    EXPECT_FALSE(Locked(path));
}

TEST_F(ScanFileLocks, AWriterWaitingWhileTheFileIsReplacedLocksTheNewFile) {
    const std::string old = (folder / "old.zscan").string();
    fs::create_hard_link(path, old);
    std::optional<HDF::ScanFileLock> first(std::in_place, path);
    std::optional<HDF::ScanFileLock> waiter;
    std::thread waiting([&] { waiter.emplace(path); });
    // The waiter has opened the old file once two descriptors name it.
    while (OpenDescriptors(path) < 2)
        std::this_thread::yield();
    const std::string replacement = (folder / "new.zscan").string();
    std::ofstream(replacement) << "new";
    fs::rename(replacement, path);
    first.reset();
    waiting.join();
    EXPECT_TRUE(Locked(path));
    EXPECT_FALSE(Locked(old));
}

TEST_F(ScanFileLocks, AWaitScopeHearsOfTheWaitAndEndsItWhenItGivesUp) {
    std::optional<HDF::ScanFileLock> first(std::in_place, path);
    int calls = 0;
    const HDF::ScanFileLock::WaitScope scope([&] { return ++calls < 3; });
    const auto start = std::chrono::steady_clock::now();
    try {
        HDF::ScanFileLock second(path);
        FAIL() << "a second writer got the lock";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("the wait for it was given up, nothing was saved."),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(calls, 3);
    // Far below the wait the writer would otherwise take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, HDF::ScanFileLock::DefaultWait / 2);
    first.reset();
    EXPECT_FALSE(Locked(path));
}

TEST_F(ScanFileLocks, AWaitScopeIsNotAskedWhenTheFileIsFreeAndEndsWithItsLife) {
    int calls = 0;
    {
        const HDF::ScanFileLock::WaitScope scope([&] {
            ++calls;
            return false;
        });
        EXPECT_NO_THROW(HDF::ScanFileLock free(path));
        EXPECT_EQ(calls, 0);
    }
    std::optional<HDF::ScanFileLock> first(std::in_place, path);
    // Without a scope the writer waits its time, silently.
    EXPECT_THROW(HDF::ScanFileLock second(path, 50ms), Exception);
    EXPECT_EQ(calls, 0);
}

TEST_F(ScanFileLocks, AnInnerWaitScopeGivesWayToTheOuterOneWhenItEnds) {
    std::optional<HDF::ScanFileLock> first(std::in_place, path);
    int outer = 0;
    const HDF::ScanFileLock::WaitScope outerScope([&] { return ++outer < 2; });
    {
        const HDF::ScanFileLock::WaitScope innerScope([] { return false; });
        EXPECT_THROW(HDF::ScanFileLock second(path), Exception);
    }
    EXPECT_EQ(outer, 0);
    EXPECT_THROW(HDF::ScanFileLock third(path), Exception);
    EXPECT_EQ(outer, 2);
}

TEST_F(ScanFileLocks, AMissingFileIsRefused) {
    EXPECT_THROW(HDF::ScanFileLock((folder / "missing.zscan").string()), Exception);
}

// A writer renaming its file over the path waits for a save under way; where
// no save can be under way, it takes no lock and is not refused.
TEST_F(ScanFileLocks, AReplacingWriterLocksOnlyAFileThatCanBeSaved) {
    EXPECT_FALSE(HDF::ScanFileLock::OfReplaced((folder / "missing.zscan").string()));
    {
        const std::optional<HDF::ScanFileLock> replacing = HDF::ScanFileLock::OfReplaced(path);
        EXPECT_TRUE(replacing);
        EXPECT_TRUE(Locked(path));
    }
    EXPECT_FALSE(Locked(path));
    const std::string readOnly = (folder / "read-only.zscan").string();
    std::ofstream(readOnly) << "kept";
    fs::permissions(readOnly, fs::perms::owner_read, fs::perm_options::replace);
    const KdTest::UnprivilegedFiles unprivileged(folder);
    EXPECT_FALSE(HDF::ScanFileLock::OfReplaced(readOnly));
}

} // namespace
