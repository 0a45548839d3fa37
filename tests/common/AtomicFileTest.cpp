#include "common/AtomicFile.h"

#include "tests/support/Files.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <vector>

namespace {
namespace fs = std::filesystem;
using KdTest::FolderNames;
using KdTest::ReadFile;
using testing::HasSubstr;

const std::string OldBytes = "the old file, whole";

bool IsTemporaryOf(const std::string& name, const std::string& target) {
    return std::regex_match(name, std::regex(target + R"(\.[0-9a-f]{16}\.tmp)"));
}

// Writes bytes through the stream, unchecked as the commit is to notice a
// failed write, and commits; the error text, empty on success.
std::string Save(const fs::path& target, const std::string& bytes) {
    AtomicFile file(target);
    if (!file.IsOpen())
        return file.Error();
    std::fwrite(bytes.data(), 1, bytes.size(), file.Stream());
    return file.Commit() ? "" : file.Error();
}

// The process's file-creation mask for a scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

TEST(AtomicFile, ANewFileHasTheBytesWrittenAndTheUsersModeAndNothingIsLeftBeside) {
    const KdTest::TempFolder folder("atomic-file");
    const ScopedUmask mask(027);
    for (const bool existed : {false, true}) {
        const fs::path target = folder.Path("picture.png");
        if (existed)
            folder.Write("picture.png", OldBytes);
        AtomicFile file(target);
        ASSERT_TRUE(file.IsOpen()) << file.Error();
        EXPECT_EQ(file.Path().parent_path(), folder.Path());
        EXPECT_TRUE(IsTemporaryOf(file.Path().filename().string(), "picture.png")) << file.Path();
        // As a library that takes a file name writes it.
        std::ofstream(file.Path(), std::ios::binary) << "new";
        EXPECT_EQ(ReadFile(target), existed ? OldBytes : "") << "the target changed before the commit";
        ASSERT_TRUE(file.Commit()) << file.Error();
        EXPECT_TRUE(file.Path().empty());
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
        EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"picture.png"});
        fs::remove(target);
    }
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissions) {
    const KdTest::TempFolder folder("atomic-file");
    const ScopedUmask mask(022);
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0444), fs::perms(0664), fs::perms(02750)}) {
        const fs::path target = folder.Write("settings.conf", OldBytes);
        fs::permissions(target, mode);
        ASSERT_EQ(Save(target, "new"), "");
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_EQ(fs::status(target).permissions(), mode) << static_cast<int>(mode);
        fs::remove(target);
    }
}

TEST(AtomicFile, WithoutACommitTheTargetStaysAndTheNewFileGoes) {
    const KdTest::TempFolder folder("atomic-file");
    const fs::path target = folder.Write("scan.zscan", OldBytes);
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.IsOpen());
        std::fputs("half a file", file.Stream());
    }
    EXPECT_EQ(ReadFile(target), OldBytes);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"scan.zscan"});
}

TEST(AtomicFile, AClosedFileKeepsItsTemporaryNameUntilTheCommitWhoeverSyncs) {
    for (const AtomicFile::Sync sync : {AtomicFile::Sync::Own, AtomicFile::Sync::ByCaller}) {
        const KdTest::TempFolder folder("atomic-file");
        const fs::path target = folder.Write("scan.zscan", OldBytes);
        AtomicFile file(target);
        ASSERT_TRUE(file.IsOpen());
        std::fputs("the new file", file.Stream());
        ASSERT_TRUE(file.Close());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadFile(target), OldBytes);
        EXPECT_EQ(ReadFile(file.Path()), "the new file");
        ASSERT_TRUE(file.Commit(sync)) << file.Error();
        EXPECT_EQ(ReadFile(target), "the new file");
        EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"scan.zscan"});
        EXPECT_FALSE(file.Commit(sync)) << "nothing is left to commit";
    }
}

// A folder holding the old scan file, on a small disk when asked for.
struct OldScanFolder {
    KdTest::TempFolder root{"atomic-file"};
    fs::path folder = root.Path("disk");
    std::optional<KdTest::SmallDisk> disk;
    fs::path target = folder / "scan.zscan";

    // False when a small disk was asked for and cannot be mounted here.
    bool Make(bool smallDisk) {
        fs::create_directory(folder);
        if (!KdTest::MountSmallDiskIfWanted(disk, smallDisk, folder, "64k"))
            return false;
        std::ofstream(target, std::ios::binary) << OldBytes;
        return true;
    }
};

TEST(AtomicFile, AFailedSaveLeavesTheOldTargetAndNoNewFile) {
    const struct Case {
        const char* behaviour;
        bool smallDisk;
        fs::perms folderMode;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"a read-only folder refuses the new file", false, fs::perms(0555), "new", std::strerror(EACCES)},
        {"a full disk stops the write", true, fs::perms(0755), std::string(1 << 20, 'x'), "Cannot write"},
    };
    const char* notRun = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        OldScanFolder disk;
        if (!disk.Make(c.smallDisk)) {
            notRun = c.behaviour;
            continue;
        }
        const fs::path& folder = disk.folder;
        const fs::path& target = disk.target;
        fs::permissions(folder, c.folderMode);
        std::string error;
        {
            const KdTest::UnprivilegedFiles unprivileged(disk.root.Path());
            error = Save(target, c.bytes);
        }
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_THAT(error, HasSubstr("\"" + target.string() + "\""));
        EXPECT_EQ(ReadFile(target), OldBytes);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"scan.zscan"});
        fs::permissions(folder, fs::perms(0755));
    }
    if (notRun)
        GTEST_SKIP() << "no tmpfs can be mounted here: \"" << notRun << "\" was not run";
}

TEST(AtomicFile, AWholeFileWriteTellsWhyItFailedAndLeavesTheOldTarget) {
    const struct Case {
        const char* behaviour;
        bool smallDisk;
        rlim_t fileSizeLimit;
        int error;
    } cases[] = {
        {"a full disk", true, RLIM_INFINITY, ENOSPC},
        {"a file-size limit", false, 64 * 1024, EFBIG},
    };
    const std::string bytes(1 << 20, 'n');
    const char* notRun = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        OldScanFolder disk;
        if (!disk.Make(c.smallDisk)) {
            notRun = c.behaviour;
            continue;
        }
        const fs::path& target = disk.target;
        const std::string expected = "Cannot write \"" + target.string() + "\": " + std::strerror(c.error);
        EXPECT_TRUE(KdTest::RunWithFileSizeLimit(c.fileSizeLimit,
                                                 [&] { return WriteWholeFile(target, bytes) == expected; }));
        EXPECT_EQ(ReadFile(target), OldBytes);
        EXPECT_EQ(FolderNames(disk.folder), std::vector<std::string>{"scan.zscan"});
    }
    const KdTest::TempFolder folder("atomic-file");
    const fs::path target = folder.Write("scan.zscan", OldBytes);
    EXPECT_EQ(WriteWholeFile(target, bytes), "");
    EXPECT_EQ(ReadFile(target), bytes);
    if (notRun)
        GTEST_SKIP() << "no tmpfs can be mounted here: \"" << notRun << "\" was not run";
}

TEST(AtomicFile, AFileALibraryWroteByNameIsCommittedOnlyWhenTheLibrarySaysItIsWhole) {
    const struct Case {
        const char* behaviour;
        std::string written;
        std::string libraryError;
        std::string error;
    } cases[] = {
        {"the library reports a failure", "half a pic", "No space left on device",
         ": No space left on device"},
        {"the library reports success for an empty file", "", "", ": the writer left the file empty"},
        {"the library reports success for a whole file", "a picture", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const KdTest::TempFolder folder("atomic-file");
        const fs::path target = folder.Write("picture.png", OldBytes);
        AtomicFile file(target);
        ASSERT_TRUE(file.IsOpen());
        std::ofstream(file.Path(), std::ios::binary | std::ios::trunc) << c.written;
        EXPECT_EQ(file.CommitWrittenByName(c.libraryError), c.error.empty());
        EXPECT_EQ(file.Error(), c.error.empty() ? "" : "Cannot write \"" + target.string() + "\"" + c.error);
        EXPECT_EQ(ReadFile(target), c.error.empty() ? c.written : OldBytes);
        EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"picture.png"});
    }
}

// Whether the reservation was refused with the reason and took the new file
// along.
bool ReservationRefused(const fs::path& target, std::uint64_t bytes) {
    AtomicFile file(target);
    return file.IsOpen() && !file.Reserve(bytes) && file.Path().empty() &&
           file.Error().find("Not enough space on \"" + target.parent_path().string() +
                             "\" for \"scan.zscan\"") == 0;
}

TEST(AtomicFile, ARoomLargerThanTheDiskOrTheFileSizeLimitIsRefusedAndTheNewFileGoes) {
    const struct Case {
        const char* behaviour;
        bool smallDisk;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"a disk without the room", true, RLIM_INFINITY},
        {"a file-size limit below the room", false, 64 * 1024},
    };
    const char* notRun = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        OldScanFolder disk;
        if (!disk.Make(c.smallDisk)) {
            notRun = c.behaviour;
            continue;
        }
        const fs::path& folder = disk.folder;
        const fs::path& target = disk.target;
        EXPECT_TRUE(KdTest::RunWithFileSizeLimit(c.fileSizeLimit,
                                                 [&] { return ReservationRefused(target, 1 << 20); }));
        EXPECT_EQ(ReadFile(target), OldBytes);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"scan.zscan"});
    }
    if (notRun)
        GTEST_SKIP() << "no tmpfs can be mounted here: \"" << notRun << "\" was not run";
}

TEST(AtomicFile, AReservedFileIsAsLongAsItsRoomAndAnEmptiedOneIsReservedAgain) {
    const KdTest::TempFolder folder("atomic-file");
    const fs::path target = folder.Path("scan.zscan");
    AtomicFile file(target);
    ASSERT_TRUE(file.Reserve(1 << 20)) << file.Error();
    EXPECT_EQ(fs::file_size(file.Path()), 1u << 20);
    // As HDF5 creates its file over the temporary.
    std::ofstream(file.Path(), std::ios::binary | std::ios::trunc) << "new";
    ASSERT_TRUE(file.Reserve(4096)) << file.Error();
    EXPECT_EQ(fs::file_size(file.Path()), 4096u);
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFile(target).substr(0, 3), "new");
}

TEST(AtomicFile, AnEntryThatIsNoRegularFileFailsTheCommitAndStays) {
    const struct Case {
        const char* entry;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    } cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const KdTest::TempFolder folder("atomic-file");
        const fs::path target = folder.Path("scan.zscan");
        c.make(target);
        EXPECT_THAT(Save(target, "new"), HasSubstr("Cannot replace \"" + target.string() + "\""));
        EXPECT_EQ(fs::symlink_status(target).type(), c.type);
        EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"scan.zscan"});
    }
}

TEST(AtomicFile, AProcessKilledBeforeTheRenameLeavesTheOldTargetAndTheNextSaveClearsUp) {
    const struct Case {
        const char* behaviour;
        std::size_t bytesBeforeKill;
    } cases[] = {
        {"killed in the middle of the write", 4096},
        {"killed after the whole write, before the rename", 8192},
    };
    const std::string bytes(8192, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const KdTest::TempFolder folder("atomic-file");
        const fs::path target = folder.Write("scan.vkf", OldBytes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicFile file(target);
            std::fwrite(bytes.data(), 1, c.bytesBeforeKill, file.Stream());
            std::fflush(file.Stream());
            ::kill(::getpid(), SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        EXPECT_EQ(ReadFile(target), OldBytes);
        const std::vector<std::string> names = FolderNames(folder.Path());
        ASSERT_EQ(names.size(), 2u);
        ASSERT_TRUE(IsTemporaryOf(names[1], "scan.vkf")) << names[1];
        EXPECT_EQ(fs::file_size(folder.Path(names[1])), c.bytesBeforeKill);

        // A leftover is only taken for one once no save could still be
        // writing it.
        EXPECT_EQ(Save(target, bytes), "");
        EXPECT_EQ(FolderNames(folder.Path()).size(), 2u) << "a fresh leftover was removed";
        fs::last_write_time(folder.Path(names[1]),
                            fs::file_time_type::clock::now() - std::chrono::minutes(5));
        EXPECT_EQ(Save(target, bytes), "");
        EXPECT_EQ(ReadFile(target), bytes);
        EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"scan.vkf"});
    }
}

} // namespace
