#include "ZscanFixtures.h"

#include "base/zscan/ScanFileLock.h"
#include "common/Exception.h"
#include "common/Progress.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

namespace {
// Records the steps it hears and asks to stop from the given question on.
struct WaitRecorder : Progress::Reporter {
    std::vector<std::string> steps;
    int questions = 0;
    int stopAt = 0;
    void Step(const std::string& step, double) override { steps.push_back(step); }
    bool Cancelled() override { return ++questions == stopAt; }
};
} // namespace

TEST_F(ScanFileLocks, AWaitIsReportedAsAStepAndEndsWhenTheReporterAsksToStop) {
    std::optional<HDF::ScanFileLock> first(std::in_place, path);
    WaitRecorder recorder;
    recorder.stopAt = 3;
    const Progress::Scope scope(recorder);
    const auto start = std::chrono::steady_clock::now();
    try {
        HDF::ScanFileLock second(path);
        FAIL() << "a second writer got the lock";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("the wait for it was given up, nothing was saved."),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(recorder.questions, 3);
    ASSERT_EQ(recorder.steps.size(), 1u);
    EXPECT_EQ(recorder.steps.front().rfind("Waiting for another program or window", 0), 0u)
        << recorder.steps.front();
    // Far below the wait the writer would otherwise take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, HDF::ScanFileLock::DefaultWait / 2);
    first.reset();
    EXPECT_FALSE(Locked(path));
}

TEST_F(ScanFileLocks, AFreeFileIsTakenWithoutAStepAndWithoutAReporterTheWriterWaitsItsTime) {
    WaitRecorder recorder;
    recorder.stopAt = 1;
    {
        const Progress::Scope scope(recorder);
        EXPECT_NO_THROW(HDF::ScanFileLock free(path));
    }
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_EQ(recorder.questions, 0);
    std::optional<HDF::ScanFileLock> first(std::in_place, path);
    try {
        HDF::ScanFileLock second(path, 50ms);
        FAIL() << "a second writer got the lock";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("nothing was saved, try again"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(recorder.questions, 0);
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
