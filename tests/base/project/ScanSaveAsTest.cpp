#include "base/project/ScanSaveAs.h"

#include "base/project/StagedCopy.h"
#include "base/zscan/ScanFileLock.h"
#include "tests/base/project/ProjectFolder.h"
#include "tests/support/Files.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

// Save As as a file transaction: what lies at the target afterwards, what the
// open document is told and what the user is told.
namespace {
namespace fs = std::filesystem;
using KdTest::FolderNames;
using KdTest::ReadFile;

const std::string ScanBytes = "the open scan";
const std::string OldTarget = "the old target";

wxFileName Name(const fs::path& path) { return wxFileName(wxString::FromUTF8(path.string())); }

bool VerifiedCopy(const wxString& source, const wxString& target) {
    return CopyFileVerified(source.utf8_string(), target.utf8_string());
}

// Runs the transaction and remembers how the document was told to take the
// file.
struct SaveAsRun {
    SaveAsRun(const fs::path& source, const fs::path& target, ScanSaveAs::FileCopier copy = VerifiedCopy)
        : saveAs(Name(source), Name(target), std::move(copy)) {
        saved = saveAs.Run([this](ScanSaveAs::Written how) { adopted = how; });
    }
    ScanSaveAs saveAs;
    bool saved = false;
    std::optional<ScanSaveAs::Written> adopted;
};

TEST(ScanSaveAs, ACopyTakesANewOrAnExistingTargetAndLeavesNoBackup) {
    for (const bool existed : {false, true}) {
        const ProjectFolder folder;
        WriteFileBytes(folder.Path() / "wall.zscan", ScanBytes);
        if (existed)
            WriteFileBytes(folder.Path() / "copy.zscan", OldTarget);
        const SaveAsRun run(folder.Path() / "wall.zscan", folder.Path() / "copy.zscan");
        EXPECT_TRUE(run.saved) << existed;
        EXPECT_EQ(run.adopted, ScanSaveAs::Written::Copied) << existed;
        EXPECT_EQ(ReadFile(folder.Path() / "copy.zscan"), ScanBytes) << existed;
        EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"copy.zscan", "wall.zscan"}))
            << existed;
        EXPECT_TRUE(run.saveAs.GetErrors().empty()) << existed;
        EXPECT_FALSE(run.saveAs.GetBackup().IsOk()) << existed;
    }
}

// A save of the target under way renames its own new file over it when it
// ends: the Save As waits for it and then replaces what it saved.
TEST(ScanSaveAs, ACopyOntoATargetBeingSavedWaitsForTheSave) {
    const ProjectFolder folder;
    const fs::path target = folder.Path() / "copy.zscan";
    WriteFileBytes(folder.Path() / "wall.zscan", ScanBytes);
    WriteFileBytes(target, OldTarget);
    std::optional<HDF::ScanFileLock> saving(std::in_place, target.string());
    std::optional<SaveAsRun> run;
    std::atomic<bool> ended = false;
    std::thread saveAs([&] {
        run.emplace(folder.Path() / "wall.zscan", target);
        ended = true;
    });
    // The Save As waits once a second descriptor names the target; one that
    // does not wait ends without.
    const auto descriptors = [&] {
        int count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            count += fs::read_symlink(entry.path(), error) == target;
        }
        return count;
    };
    while (descriptors() < 2 && !ended)
        std::this_thread::yield();
    WriteFileBytes(folder.Path() / "saved.zscan", "the other save");
    fs::rename(folder.Path() / "saved.zscan", target);
    saving.reset();
    saveAs.join();
    EXPECT_TRUE(run->saved);
    EXPECT_EQ(ReadFile(target), ScanBytes);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"copy.zscan", "wall.zscan"}));
}

TEST(ScanSaveAs, AFailedCopyPutsTheOldTargetBackAndTellsWhy) {
    const ProjectFolder folder;
    WriteFileBytes(folder.Path() / "wall.zscan", ScanBytes);
    WriteFileBytes(folder.Path() / "copy.zscan", OldTarget);
    const SaveAsRun run(folder.Path() / "wall.zscan", folder.Path() / "copy.zscan",
                        [](const wxString&, const wxString& target) {
                            std::ofstream(target.utf8_string()) << "half";
                            return false;
                        });
    EXPECT_FALSE(run.saved);
    EXPECT_FALSE(run.adopted) << "the document stays with its own file";
    EXPECT_EQ(ReadFile(folder.Path() / "copy.zscan"), OldTarget);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"copy.zscan", "wall.zscan"}));
    EXPECT_EQ(run.saveAs.GetErrors(), std::vector<wxString>{"Couldn't copy current file to target file!"});
    EXPECT_FALSE(run.saveAs.GetBackup().IsOk());
}

// The old target stays and nothing is left beside it: no part of the copy,
// no backup.
TEST(ScanSaveAs, ACopyOntoAFullDiskPutsTheOldTargetBack) {
    const struct Case {
        const char* behaviour;
        bool smallDisk;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"a disk without room for the copy", true, RLIM_INFINITY},
        {"a file-size limit below the copy", false, 64 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const ProjectFolder folder;
        const fs::path source = folder.Path() / "wall.zscan";
        WriteFileBytes(source, std::string(256 * 1024, 's'));
        const fs::path disk = folder.Path() / "stick";
        fs::create_directory(disk);
        std::optional<KdTest::SmallDisk> small;
        if (!KdTest::MountSmallDiskIfWanted(small, c.smallDisk, disk, "128k"))
            continue;
        const fs::path target = disk / "copy.zscan";
        WriteFileBytes(target, OldTarget);
        EXPECT_TRUE(KdTest::RunWithFileSizeLimit(c.fileSizeLimit, [&] {
            const SaveAsRun run(source, target);
            return !run.saved && !run.adopted &&
                   run.saveAs.GetErrors() ==
                       std::vector<wxString>{"Couldn't copy current file to target file!"};
        }));
        EXPECT_EQ(ReadFile(target), OldTarget);
        EXPECT_EQ(FolderNames(disk), std::vector<std::string>{"copy.zscan"});
    }
}

TEST(ScanSaveAs, ARawFileIsConvertedAndKept) {
    const ProjectFolder folder;
    const fs::path raw = folder.Add("raw/RS_123456789_000020.zm");
    const std::string rawBytes = ReadFile(raw);
    const SaveAsRun run(raw, folder.Path() / "wall.zscan");
    EXPECT_TRUE(run.saved);
    EXPECT_EQ(run.adopted, ScanSaveAs::Written::Converted);
    EXPECT_EQ(ReadFile(folder.Path() / "wall.zscan").substr(0, 16), std::string("Talvo Measuring\0", 16));
    EXPECT_EQ(ReadFile(raw), rawBytes);
}

// The written file holds the open scan's settings when Save As converts a raw
// file (of any case of extension) into the current format, or when the copied
// document could store its own.
TEST(ScanSaveAs, TheWrittenFileKeepsTheSettingsWhereItsFormatStoresThem) {
    const struct {
        const char* source;
        bool settingsWritable;
        bool keeps;
    } cases[] = {
        {"/scans/raw.zm", false, true},
        {"/scans/RAW.ZM", false, true},
        {"/scans/wall.zscan", true, true},
        {"/scans/old-format.zscan", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanSaveAs::KeepsSettings(wxFileName(c.source), c.settingsWritable), c.keeps) << c.source;
}

TEST(ScanSaveAs, ABrokenRawFileLeavesTheOldTarget) {
    const ProjectFolder folder;
    const fs::path raw = folder.Add("raw/truncated.zm");
    WriteFileBytes(folder.Path() / "wall.zscan", OldTarget);
    const SaveAsRun run(raw, folder.Path() / "wall.zscan");
    EXPECT_FALSE(run.saved);
    EXPECT_FALSE(run.adopted);
    EXPECT_EQ(ReadFile(folder.Path() / "wall.zscan"), OldTarget);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"truncated.zm", "wall.zscan"}));
    EXPECT_EQ(run.saveAs.GetErrors(), std::vector<wxString>{"Failed to convert .zm -> .zscan file!"});
}

TEST(ScanSaveAs, TheOpenFileItselfIsSavedInPlace) {
    const ProjectFolder folder;
    WriteFileBytes(folder.Path() / "wall.zscan", ScanBytes);
    const SaveAsRun run(folder.Path() / "wall.zscan", folder.Path() / "." / "wall.zscan");
    EXPECT_TRUE(run.saved);
    EXPECT_EQ(run.adopted, ScanSaveAs::Written::InPlace);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"wall.zscan"});
}

// Root writes into any folder whatever its mode, so a file in the folder's
// place stands for a folder that refuses the user.
TEST(ScanSaveAs, NothingIsTouchedWithoutASourceOrAFolderToWriteInto) {
    const ProjectFolder folder;
    WriteFileBytes(folder.Path() / "wall.zscan", ScanBytes);
    WriteFileBytes(folder.Path() / "plain", OldTarget);
    struct Case {
        const char* name;
        fs::path source;
        fs::path target;
        std::vector<wxString> errors;
    };
    const Case cases[] = {
        {"a missing source",
         folder.Path() / "gone.zscan",
         folder.Path() / "copy.zscan",
         {"Source file does not exist!"}},
        {"a file in place of the folder",
         folder.Path() / "wall.zscan",
         folder.Path() / "plain" / "copy.zscan",
         {}},
    };
    for (const Case& c : cases) {
        const SaveAsRun run(c.source, c.target);
        EXPECT_FALSE(run.saved) << c.name;
        EXPECT_FALSE(run.adopted) << c.name;
        EXPECT_EQ(run.saveAs.GetErrors(), c.errors) << c.name;
        EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"plain", "wall.zscan"})) << c.name;
        EXPECT_EQ(ReadFile(folder.Path() / "plain"), OldTarget) << c.name;
    }
}

} // namespace
