#include "common/DirObserver.h"
#include "tests/support/ScopeGuards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace {
namespace fs = std::filesystem;
using Filesystem::DirChangeEvent;
using Filesystem::DirObserver;
using namespace std::chrono_literals;

// A change must show within a few passes; silence is checked over this long.
constexpr auto kReportTimeout = 5s;
constexpr auto kQuietPeriod = 700ms;

class RecordingListener : public Filesystem::DirChangeListener {
public:
    void OnDirChanged(const DirChangeEvent& event) override {
        std::lock_guard lock(mutex_);
        folders_.push_back(event.folder);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }

    // Waits until `folder` was reported `count` times in all.
    bool WaitFor(const fs::path& folder, std::size_t count = 1,
                 std::chrono::milliseconds timeout = kReportTimeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return CountLocked(folder) >= count; });
    }

    std::size_t Count(const fs::path& folder) {
        std::lock_guard lock(mutex_);
        return CountLocked(folder);
    }

    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::size_t CountLocked(const fs::path& folder) const {
        return static_cast<std::size_t>(std::count(folders_.begin(), folders_.end(), folder));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<fs::path> folders_;
    std::vector<std::thread::id> threads_;
};

void Touch(const fs::path& file, const char* text = "x") { std::ofstream(file) << text; }

class DirObserverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kd-dirobserver-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = fs::canonical(pattern);
        observer = std::make_shared<DirObserver>();
        observer->AddListener(&listener);
    }
    void TearDown() override {
        observer.reset();
        fs::remove_all(root);
    }

    fs::path Folder(const std::string& name) {
        fs::create_directories(root / name);
        return root / name;
    }

    fs::path root;
    RecordingListener listener;
    std::shared_ptr<DirObserver> observer;
};
} // namespace

TEST_F(DirObserverFixture, ReportsEachKindOfChange) {
    struct Case {
        const char* behaviour;
        std::uint32_t filter;
        void (*prepare)(const fs::path& folder);
        void (*change)(const fs::path& folder);
    } cases[] = {
        {"creating a file", Filesystem::FileNameChange, [](const fs::path&) {},
         [](const fs::path& f) { Touch(f / "new.zscan"); }},
        {"deleting a file", Filesystem::FileNameChange, [](const fs::path& f) { Touch(f / "old.zscan"); },
         [](const fs::path& f) { fs::remove(f / "old.zscan"); }},
        {"renaming a file", Filesystem::FileNameChange, [](const fs::path& f) { Touch(f / "a.zscan"); },
         [](const fs::path& f) { fs::rename(f / "a.zscan", f / "b.zscan"); }},
        {"writing to a file", Filesystem::LastWriteChange, [](const fs::path& f) { Touch(f / "data.zscan"); },
         [](const fs::path& f) { std::ofstream(f / "data.zscan", std::ios::app) << "more"; }},
        {"creating a folder", Filesystem::DirNameChange, [](const fs::path&) {},
         [](const fs::path& f) { fs::create_directory(f / "Project 2"); }},
        {"renaming a folder", Filesystem::DirNameChange,
         [](const fs::path& f) { fs::create_directory(f / "P"); },
         [](const fs::path& f) { fs::rename(f / "P", f / "Q"); }},
    };
    ASSERT_TRUE(observer->Start());
    for (const auto& c : cases) {
        const fs::path folder = Folder(c.behaviour);
        c.prepare(folder);
        ASSERT_TRUE(observer->AddWatch(folder, c.filter, false)) << c.behaviour;
        c.change(folder);
        EXPECT_TRUE(listener.WaitFor(folder)) << c.behaviour;
    }
    for (const std::thread::id& id : listener.Threads())
        EXPECT_NE(id, std::this_thread::get_id()) << "listeners run on the worker thread";
}

TEST_F(DirObserverFixture, FilterDecidesWhatIsReported) {
    const fs::path folders = Folder("folders only");
    const fs::path files = Folder("files only");
    ASSERT_TRUE(observer->AddWatch(folders, Filesystem::DirNameChange, false));
    ASSERT_TRUE(observer->AddWatch(files, Filesystem::FileNameChange, false));
    ASSERT_TRUE(observer->Start());
    Touch(folders / "scan.zscan");
    fs::create_directory(files / "sub");
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(listener.Count(folders), 0u) << "a file is no folder-name change";
    EXPECT_EQ(listener.Count(files), 0u) << "a folder is no file-name change";
    fs::create_directory(folders / "sub");
    EXPECT_TRUE(listener.WaitFor(folders));
}

TEST_F(DirObserverFixture, SubtreeWatchesFoldersBelowIncludingNewOnes) {
    const fs::path flat = Folder("flat");
    const fs::path deep = Folder("deep");
    fs::create_directories(flat / "a/b");
    fs::create_directories(deep / "a/b");
    ASSERT_TRUE(observer->AddWatch(flat, Filesystem::FileNameChange, false));
    ASSERT_TRUE(observer->AddWatch(deep, Filesystem::FileNameChange, true));
    ASSERT_TRUE(observer->Start());

    Touch(flat / "a/b/file");
    Touch(deep / "a/b/file");
    EXPECT_TRUE(listener.WaitFor(deep));
    fs::create_directories(deep / "later/inner");
    std::this_thread::sleep_for(kQuietPeriod);
    const std::size_t before = listener.Count(deep);
    Touch(deep / "later/inner/file");
    EXPECT_TRUE(listener.WaitFor(deep, before + 1)) << "a folder made after AddWatch is watched too";
    EXPECT_EQ(listener.Count(flat), 0u) << "without subtree, sub-folders are not watched";
}

TEST_F(DirObserverFixture, SuspendedChangesAreReportedOnceAfterResume) {
    const fs::path folder = Folder("archive");
    ASSERT_TRUE(observer->AddWatch(folder, Filesystem::FileNameChange, false));
    ASSERT_TRUE(observer->Start());
    {
        DirObserver::ScopedSuspend outer(observer);
        {
            DirObserver::ScopedSuspend inner(observer);
            Touch(folder / "one");
            Touch(folder / "two");
        }
        Touch(folder / "three");
        std::this_thread::sleep_for(kQuietPeriod);
        EXPECT_EQ(listener.Count(folder), 0u) << "nothing while either holder lives";
    }
    EXPECT_TRUE(listener.WaitFor(folder));
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(listener.Count(folder), 1u) << "once, however many changes were counted";

    DirObserver::ScopedSuspend empty(nullptr);
    observer->Resume();
    Touch(folder / "four");
    EXPECT_TRUE(listener.WaitFor(folder, 2)) << "a resume without suspension leaves the count at 0";
}

TEST_F(DirObserverFixture, MoreThanSixtyFourFolders) {
    std::vector<fs::path> folders;
    for (int i = 0; i < 70; ++i) {
        folders.push_back(Folder("project " + std::to_string(i)));
        ASSERT_TRUE(observer->AddWatch(folders.back(), Filesystem::FileNameChange, false));
    }
    ASSERT_TRUE(observer->Start());
    Touch(folders[64] / "scan.zscan");
    EXPECT_TRUE(listener.WaitFor(folders[64]));
    EXPECT_EQ(listener.Count(folders[63]), 0u);
}

TEST_F(DirObserverFixture, SameFolderIsWatchedOnce) {
    const fs::path folder = Folder("dup");
    fs::create_directory(root / "other");
    fs::create_directory_symlink(folder, root / "link");
    ASSERT_TRUE(observer->AddWatch(folder, Filesystem::FileNameChange, false));
    const fs::path spellings[] = {folder, folder / "", root / "other/../dup", root / "./dup", root / "link"};
    for (const fs::path& spelling : spellings)
        EXPECT_FALSE(observer->AddWatch(spelling, Filesystem::DirNameChange, true)) << spelling;
    {
        const KdTest::ScopedWorkingFolder working(root);
        EXPECT_FALSE(observer->AddWatch("dup", Filesystem::FileNameChange, false)) << "relative";
    }
    EXPECT_FALSE(observer->AddWatch(root / "missing", Filesystem::FileNameChange, false));
    EXPECT_FALSE(observer->AddWatch(root / "missing", Filesystem::FileNameChange, false));
}

TEST_F(DirObserverFixture, RemovedWatchIsSilent) {
    const fs::path folder = Folder("removed");
    EXPECT_FALSE(observer->RemoveWatch(folder)) << "not watched";
    ASSERT_TRUE(observer->AddWatch(folder, Filesystem::FileNameChange, false));
    EXPECT_TRUE(observer->RemoveWatch(root / "removed/"));
    ASSERT_TRUE(observer->Start());
    Touch(folder / "file");
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(listener.Count(folder), 0u);
    EXPECT_TRUE(observer->AddWatch(folder, Filesystem::FileNameChange, false)) << "can be watched again";
}

TEST_F(DirObserverFixture, DeletedFolderEndsOnlyItsOwnWatch) {
    const fs::path gone = Folder("gone");
    const fs::path kept = Folder("kept");
    ASSERT_TRUE(observer->AddWatch(gone, Filesystem::FileNameChange, false));
    ASSERT_TRUE(observer->AddWatch(kept, Filesystem::FileNameChange, false));
    ASSERT_TRUE(observer->Start());
    fs::remove_all(gone);
    std::this_thread::sleep_for(kQuietPeriod);
    Touch(kept / "file");
    EXPECT_TRUE(listener.WaitFor(kept));
    fs::create_directory(gone);
    EXPECT_TRUE(observer->AddWatch(gone, Filesystem::FileNameChange, false)) << "the dropped watch is gone";
}

TEST_F(DirObserverFixture, StartStopAndTheWorkerThread) {
    EXPECT_FALSE(observer->Stop()) << "never started";
    ASSERT_TRUE(observer->Start());
    EXPECT_FALSE(observer->Start()) << "running already";
    EXPECT_TRUE(observer->Stop());
    EXPECT_FALSE(observer->Stop()) << "the worker was joined";

    const fs::path folder = Folder("after stop");
    ASSERT_TRUE(observer->AddWatch(folder, Filesystem::FileNameChange, false));
    Touch(folder / "file");
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(listener.Count(folder), 0u) << "no worker, no reports";
    ASSERT_TRUE(observer->Start()) << "a stopped observer starts again";
    EXPECT_TRUE(listener.WaitFor(folder)) << "what happened meanwhile is reported";
}

TEST_F(DirObserverFixture, DestroyingARunningObserverJoinsItsWorker) {
    const fs::path folder = Folder("destroyed");
    ASSERT_TRUE(observer->AddWatch(folder, Filesystem::FileNameChange, false));
    ASSERT_TRUE(observer->Start());
    observer.reset();
    Touch(folder / "file");
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(listener.Count(folder), 0u);
}

TEST(CxxextThread, JoinAndExitCode) {
    struct Body : cxxext::runnable {
        int run() override {
            ran = true;
            return 7;
        }
        bool ran = false;
    } body;
    cxxext::thread none;
    EXPECT_FALSE(none.valid());
    EXPECT_FALSE(none.join()) << "no thread";
    cxxext::thread worker(body);
    EXPECT_TRUE(worker.valid());
    cxxext::thread moved(std::move(worker));
    EXPECT_FALSE(worker.valid()) << "the source of a move holds no thread";
    EXPECT_TRUE(moved.join());
    EXPECT_TRUE(body.ran);
    EXPECT_EQ(cxxext::thread_proc(&body), 7);
}
