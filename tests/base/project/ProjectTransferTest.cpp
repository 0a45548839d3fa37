/*
 * Runs scan and project copies and moves on temporary folders, then checks the files on disk, the
 * loaded project lists and what the transfer reports. The first fixture writes a source and a
 * target container under one root and loads both before a test body starts. A transfer takes scan
 * or project objects from these lists, puts its overwrite questions to a stub whose answer the
 * test sets beforehand, and collects copies, errors and failed deletes to be read afterwards.
 * Tables that move or damage their source restore or rebuild it for each row. The second fixture
 * needs only folders with information names, to check numbering and typed names.
 */
#include "base/project/ProjectTransfer.h"

#include "base/project/LocalProject.h"
#include "base/project/LocalProjectContainer.h"
#include "base/project/ProjectRenamer.h"
#include "base/project/Scan.h"
#include "tests/base/project/ProjectTrees.h"
#include "tests/support/Files.h"
#include "tests/support/Paths.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <functional>
#include <set>

// Copies and moves between a scanner's stick and the archive, over projects of
// generated radar scans, a raw scanner file and rebar-scanner files.
namespace {
namespace fs = std::filesystem;
using KdTest::FolderNames;
using ProjectTrees::InfoText;
using ProjectTrees::W;

// Resolved during static initialization, before a test body runs.
const fs::path Fixtures(KdTest::BuildPath(PROJECT_FIXTURES));

// Rebar-scanner files are listed for the scope's life.
class ListingMirelScans {
public:
    // The flag outlives this object and is a plain switch, not a count: the end of an inner scope
    // would turn the listing off for an outer one too.
    ListingMirelScans() { ListMirelScans = true; }
    ~ListingMirelScans() { ListMirelScans = false; }
};

// Answers every overwrite question the same and counts them.
class Answers : public ProjManOpController {
public:
    // Returning true lets the transfer overwrite the scan, false makes it leave the target's file
    // alone. A declined question is counted as well.
    bool OnScanExists(const std::shared_ptr<Scan>&, const wxString&) override {
        ++scanQuestions;
        return overwriteScans;
    }
    // Project questions are answered yes and not counted, so scanQuestions speaks of scans alone
    // and a test can get past the project question to the scan question.
    bool OnProjectExists(const std::shared_ptr<Project>&, const wxString&) override { return true; }
    // The copy asks before each file it takes.
    bool IsCancelled() override {
        // The count advances only while a hook is set, and before the call, so the hook sees 1 for
        // the first file.
        if (beforeFile)
            beforeFile(++files);
        // The copy is never cancelled here; the call only serves as a point between two files
        // where a test can change the disk.
        return false;
    }
    // Read at the time of each question, so a test may change it after the transfer has been
    // built.
    bool overwriteScans = true;
    int scanQuestions = 0;
    std::function<void(int file)> beforeFile;
    int files = 0;
};

// A stick with the project "Five" (its scans sorted by name: a rebar-scanner
// file first, a raw scanner file in the middle, a radar scan last) and an
// archive with the empty project "Target".
class ProjectTransfers : public testing::Test {
protected:
    // The containers exist as members by now but are loaded only after the files are written. The
    // source folder ends up with six entries, five scans and ProjectInfo.jpr, which is the 6 that
    // the tests compare folder sizes with.
    void SetUp() override {
        const fs::path five = root.Path("Stick/Projects/PRJ_Five");
        ProjectTrees::Write(root.Path(),
                            {{"Stick/Projects/PRJ_Five/ProjectInfo.jpr", InfoText("Five")},
                             {"Stick/Projects/PRJ_Five/Beam.vkf", "rebar 1"},
                             {"Stick/Projects/PRJ_Five/Slab.vkf", "rebar 2"},
                             {"Archive/Projects/PRJ_Target/ProjectInfo.jpr", InfoText("Target")}});
        // copy_file does not create missing folders, so the tree must have been written first.
        fs::copy_file(Fixtures / "scans/RS_123456789_000012.zscan", five / "RS_12.zscan");
        fs::copy_file(Fixtures / "raw/RS_123456789_000020.zm", five / "RS_20.zm");
        fs::copy_file(Fixtures / "scans/MyScan.zscan", five / "Wall.zscan");
        ASSERT_TRUE(stick.Load(nullptr));
        ASSERT_TRUE(archive.Load(nullptr));
        ASSERT_TRUE(Five()->LoadScans(nullptr));
        ASSERT_TRUE(Target()->LoadScans(nullptr));
        // Five includes the two .vkf files, so this also shows that the listing switch was on when
        // the scans were loaded.
        ASSERT_EQ(Five()->GetScanCount(), 5);
    }

    // Looked up by folder name on each call, so a test that reloads the container gets the entry
    // of the current list and not one held from before.
    std::shared_ptr<Project> Five() const { return stick.FindProjectByFolderName("PRJ_Five"); }
    std::shared_ptr<Project> Target() const { return archive.FindProjectByFolderName("PRJ_Target"); }
    // Gives null when the project lists no scan of that file name. The project itself must be
    // loaded, as it is used without a check.
    std::shared_ptr<Scan> ScanOfFive(const std::string& file) const {
        const auto project = Five();
        for (int index = 0; index < project->GetScanCount(); ++index)
            if (project->GetScanAt(index)->GetFileName() == file)
                return project->GetScanAt(index);
        return nullptr;
    }
    fs::path StickFolder() const { return root.Path("Stick/Projects/PRJ_Five"); }
    fs::path TargetFolder() const { return root.Path("Archive/Projects/PRJ_Target"); }
    // Turns the paths into standard strings in the same order, so that whole lists can be compared
    // and a mismatch is printed readably.
    std::vector<std::string> Strings(const wxArrayString& paths) const {
        std::vector<std::string> texts;
        for (const wxString& path : paths)
            texts.push_back(path.utf8_string());
        return texts;
    }

    // Members are built in this order and destroyed in reverse. The listing switch is therefore on
    // before the containers exist and goes off after them, root is there when the containers take
    // their paths from it, and answers is there when transfer is given it.
    const ListingMirelScans listing;
    const KdTest::TempFolder root;
    LocalProjectContainer stick{W(root.Path("Stick"))};
    LocalProjectContainer archive{W(root.Path("Archive"))};
    Answers answers;
    ProjectTransfer transfer{answers, nullptr, false};
};

TEST_F(ProjectTransfers, TheFirstAMiddleAndTheLastScanAreCopiedOrMovedIntoTheArchive) {
    // The last two columns are the counts left in the source project, which starts with 3 radar
    // scans (the raw file is one of them) and 2 rebar scans. Moving Beam.vkf leaves 3 and 1,
    // moving Wall.zscan leaves 2 and 2, and a copy leaves 3 and 2.
    const struct {
        const char* file;
        bool move;
        const char* copy; // a raw scanner file arrives converted
        std::size_t radarLeft, rebarLeft;
    } cases[] = {
        {"Beam.vkf", false, "Beam.vkf", 3, 2},     {"Beam.vkf", true, "Beam.vkf", 3, 1},
        {"RS_20.zm", false, "RS_20.zscan", 3, 2},  {"RS_12.zscan", true, "RS_12.zscan", 2, 2},
        {"Wall.zscan", false, "Wall.zscan", 3, 2}, {"Wall.zscan", true, "Wall.zscan", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.move ? " moved" : " copied"));
        // Each case starts from the stick as it was.
        const KdTest::TempFolder saved;
        // Without the recursive option, copy takes the files directly in the folder, which is
        // enough because a project folder here has no subfolders.
        fs::copy(StickFolder(), saved.Path("Five"));
        // A transfer gathers its copies over all its calls, so each row needs a new one for the
        // list below to hold a single path.
        ProjectTransfer one(answers, nullptr, false);
        const auto scan = ScanOfFive(c.file);
        ASSERT_TRUE(scan);
        const bool done = c.move ? one.MoveScan(scan, Target(), true) : one.CopyScan(scan, Target(), true);
        EXPECT_TRUE(done);
        EXPECT_TRUE(one.GetErrors().empty());
        EXPECT_TRUE(one.GetFailedDeletes().empty());
        // The reported path is that of the file as it arrived: for RS_20.zm it ends in
        // RS_20.zscan.
        EXPECT_EQ(Strings(one.GetCopies()), std::vector<std::string>{(TargetFolder() / c.copy).string()});
        std::vector<std::string> expected{"ProjectInfo.jpr", c.copy};
        // The place of the information file depends on the scan's name: Beam.vkf sorts before
        // ProjectInfo.jpr, RS_12.zscan after it.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(TargetFolder()), expected);
        EXPECT_EQ(fs::exists(StickFolder() / c.file), !c.move);
        // The loaded project must follow the move without a reload, so the counts are read before
        // the folders are restored.
        EXPECT_EQ(Five()->GetScanCount(), c.move ? 4 : 5);
        EXPECT_EQ(Five()->GetRadarScanCount(), c.radarLeft);
        EXPECT_EQ(Five()->GetRebarScanCount(), c.rebarLeft);
        EXPECT_EQ(Target()->GetScanCount(), 1);

        // The target must be empty of scans again, or the next row would find two there, or be
        // asked about overwriting when the name is the same.
        fs::remove(TargetFolder() / c.copy);
        // The folder is emptied first because copy reports an error for a file that already exists
        // in the destination.
        fs::remove_all(StickFolder());
        fs::copy(saved.Path("Five"), StickFolder());
        // The restored files are not yet known to the project objects, which still hold the lists
        // as the transfer left them.
        ASSERT_TRUE(Five()->LoadScans(nullptr));
        ASSERT_TRUE(Target()->LoadScans(nullptr));
    }
}

TEST_F(ProjectTransfers, OntoTheStickARawFileStaysRaw) {
    ASSERT_TRUE(archive.Load(nullptr));
    // The last argument decides on the conversion: with true, the table above gets RS_20.zscan
    // from this same file and target.
    ASSERT_TRUE(transfer.CopyScan(ScanOfFive("RS_20.zm"), Target(), false));
    EXPECT_EQ(FolderNames(TargetFolder()), (std::vector<std::string>{"ProjectInfo.jpr", "RS_20.zm"}));
}

TEST_F(ProjectTransfers, ADeclinedScanIsNeitherCopiedNorDeletedNorSelected) {
    // Written after the fixture loaded the target, hence the reload on the next step. The content
    // is no real scan, which makes an overwrite visible as changed text.
    ProjectTrees::Write(TargetFolder(), {{"Wall.zscan", "the archive's own"}});
    ASSERT_TRUE(Target()->LoadScans(nullptr));
    answers.overwriteScans = false;
    const auto wall = ScanOfFive("Wall.zscan");
    // A declined move returns false yet adds no error, so the caller has to ask WasDeclined to
    // tell it from a failure.
    EXPECT_FALSE(transfer.MoveScan(wall, Target(), true));
    // The same transfer goes on after the refusal. The target has no RS_12.zscan, so no second
    // question is asked and the count stays at 1.
    EXPECT_TRUE(transfer.MoveScan(ScanOfFive("RS_12.zscan"), Target(), true));
    EXPECT_EQ(answers.scanQuestions, 1);
    // The question is asked with the path of the source, not with that of the file it would have
    // replaced.
    EXPECT_TRUE(transfer.WasDeclined(wall->GetFullPath()));
    EXPECT_TRUE(transfer.GetErrors().empty());
    EXPECT_EQ(KdTest::ReadFile(TargetFolder() / "Wall.zscan"), "the archive's own");
    EXPECT_TRUE(fs::exists(StickFolder() / "Wall.zscan"));
    EXPECT_FALSE(fs::exists(StickFolder() / "RS_12.zscan"));
    EXPECT_EQ(Strings(transfer.GetCopies()),
              std::vector<std::string>{(TargetFolder() / "RS_12.zscan").string()});
}

TEST_F(ProjectTransfers, AMovedScanWhoseSourceCannotBeDeletedIsNamedAndEverythingStays) {
    const auto scan = ScanOfFive("RS_12.zscan");
    // Removing a file needs write permission on its folder, not on the file. With read and execute
    // only, the scan can still be read and copied but not deleted.
    fs::permissions(StickFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    bool moved = false;
    {
        // Permission bits do not hold back root, which is why the move runs within this guard's
        // scope.
        const KdTest::UnprivilegedFiles unprivileged(root.Path());
        moved = transfer.MoveScan(scan, Target(), true);
    }
    // Without write permission on the folder, an ordinary user could not remove its files
    // afterwards.
    fs::permissions(StickFolder(), fs::perms::owner_all);
    // The result speaks of the copy; a source that stays behind is reported only through
    // GetFailedDeletes.
    EXPECT_TRUE(moved) << "the copy is in place";
    EXPECT_EQ(Strings(transfer.GetFailedDeletes()),
              std::vector<std::string>{(StickFolder() / "RS_12.zscan").string()});
    EXPECT_EQ(FolderNames(StickFolder()).size(), 6u);
    // The scan must stay in the project's list as well, since its file is still there.
    EXPECT_EQ(Five()->GetScanCount(), 5);
    EXPECT_EQ(KdTest::ReadFile(TargetFolder() / "RS_12.zscan"),
              KdTest::ReadFile(StickFolder() / "RS_12.zscan"));
}

TEST_F(ProjectTransfers, AProjectCopiedIntoTheArchiveHasItsRawFileConverted) {
    ASSERT_TRUE(transfer.CopyProject(Five(), archive, true));
    const fs::path copy = root.Path("Archive/Projects/PRJ_Five");
    EXPECT_EQ(FolderNames(copy), (std::vector<std::string>{"Beam.vkf", "ProjectInfo.jpr", "RS_12.zscan",
                                                           "RS_20.zscan", "Slab.vkf", "Wall.zscan"}));
    // A project counts as one copy, named by its folder and not by the files in it.
    EXPECT_EQ(Strings(transfer.GetCopies()), std::vector<std::string>{copy.string()});
    EXPECT_EQ(FolderNames(StickFolder()).size(), 6u) << "a copy leaves the source";
    // The archive had no project named "Five", so the copy keeps the name.
    EXPECT_FALSE(transfer.RenamedProjects());
}

TEST_F(ProjectTransfers, AMovedProjectLeavesTheStickOnlyWhenWholeAndNamesWhatStays) {
    // The return value is true in every row, so the last two columns tell the cases apart: a
    // declined scan keeps the source without a failed delete, a read-only folder keeps it with
    // one.
    const struct {
        const char* name;
        bool declineAScan;
        bool readOnlySource;
        bool sourceLeft;
        bool failedDelete;
    } cases[] = {
        {"moved", false, false, false, false},
        {"a declined scan keeps the source", true, false, true, false},
        {"a source that cannot be deleted is named", false, true, true, true},
    };
    const KdTest::TempFolder saved;
    fs::copy(StickFolder(), saved.Path("Five"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row cleans up after the one before it. In the first row this folder does not exist
        // yet, which remove_all accepts without an error.
        fs::remove_all(root.Path("Archive/Projects/PRJ_Five"));
        fs::remove_all(StickFolder());
        fs::copy(saved.Path("Five"), StickFolder());
        // The archive gets a project with the same folder and name and one of the scans. The
        // project question is answered yes, so the copy goes into it and then asks about
        // Wall.zscan.
        if (c.declineAScan)
            ProjectTrees::Write(root.Path("Archive/Projects/PRJ_Five"),
                                {{"ProjectInfo.jpr", InfoText("Five")}, {"Wall.zscan", "kept"}});
        // Both folders were changed behind the containers' backs, so both lists are read again
        // before a project is looked up.
        ASSERT_TRUE(stick.Load(nullptr));
        ASSERT_TRUE(archive.Load(nullptr));
        Answers declining;
        declining.overwriteScans = !c.declineAScan;
        ProjectTransfer one(declining, nullptr, false);
        if (c.readOnlySource)
            fs::permissions(StickFolder(), fs::perms::owner_read | fs::perms::owner_exec);
        bool moved = false;
        {
            const KdTest::UnprivilegedFiles unprivileged(root.Path());
            moved = one.MoveProject(Five(), archive, true);
        }
        if (c.readOnlySource)
            fs::permissions(StickFolder(), fs::perms::owner_all);
        EXPECT_TRUE(moved);
        // The source may go only if all of it arrived. After a declined scan, the stick holds the
        // only copy of that file, and deleting the folder would lose it.
        EXPECT_EQ(fs::exists(StickFolder()), c.sourceLeft);
        if (c.sourceLeft) {
            EXPECT_EQ(FolderNames(StickFolder()).size(), 6u);
        }
        // The folder is named once, not each file that stayed in it.
        EXPECT_EQ(Strings(one.GetFailedDeletes()), c.failedDelete
                                                       ? std::vector<std::string>{StickFolder().string()}
                                                       : std::vector<std::string>{});
        // Six in the declined row too: ProjectInfo.jpr and Wall.zscan were there, and Beam.vkf,
        // Slab.vkf, RS_12.zscan and the converted RS_20.zscan are added.
        EXPECT_EQ(FolderNames(root.Path("Archive/Projects/PRJ_Five")).size(), 6u);
        EXPECT_EQ(stick.GetCount(), c.sourceLeft ? 1u : 0u);
    }
}

// A project copy that fails, the stick pulled (lazily unmounted) after its
// first file or a file it cannot read, names the file and the system's
// reason and takes the project folder it made away again, so that a second
// try is not asked whether to overwrite a half project; a move keeps every
// source then.
TEST_F(ProjectTransfers, AFailedProjectCopyNamesTheReasonAndLeavesNoFolder) {
    const struct {
        const char* behaviour;
        bool pulled; // else the first file is unreadable
        bool move;
        const char* reason;
    } cases[] = {
        {"the stick pulled during a copy", true, false, "No such file or directory"},
        {"the stick pulled during a move", true, true, "No such file or directory"},
        {"an unreadable file in a copy", false, false, "Permission denied"},
        {"an unreadable file in a move", false, true, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Each row has its own root named after the case, so a detached disk or changed
        // permissions cannot reach into the next row.
        const fs::path stickRoot = root.Path("Pulled") / c.behaviour;
        fs::create_directories(stickRoot);
        std::optional<KdTest::SmallDisk> disk;
        // The rows with an unreadable file need no disk of their own. A skip leaves the whole
        // test, not just the row.
        if (c.pulled && !KdTest::MountSmallDiskIfWanted(disk, true, stickRoot, "64m"))
            GTEST_SKIP() << "no tmpfs can be mounted for the stick";
        // Made only after the mount, which would otherwise hide the folders beneath it.
        fs::create_directories(stickRoot / "Projects");
        fs::copy(StickFolder(), stickRoot / "Projects" / "PRJ_Five", fs::copy_options::recursive);
        LocalProjectContainer pulledStick(W(stickRoot));
        ASSERT_TRUE(pulledStick.Load(nullptr));
        const auto five = pulledStick.FindProjectByFolderName("PRJ_Five");
        ASSERT_TRUE(five);
        // Beam.vkf is the first by name and so the first file the copy takes.
        const fs::path first = stickRoot / "Projects" / "PRJ_Five" / "Beam.vkf";
        Answers pulling;
        if (c.pulled) {
            pulling.beforeFile = [&](int file) {
                // The call before the second file means that the first has been copied. A lazy
                // unmount succeeds even while files on the disk are open; after it, the path leads
                // to the empty folder below the mount, so the next file is reported as not
                // existing.
                if (file == 2) {
                    EXPECT_EQ(::umount2(stickRoot.c_str(), MNT_DETACH), 0);
                }
            };
        } else {
            fs::permissions(first, fs::perms::none);
        }
        ProjectTransfer failing(pulling, nullptr, false);
        bool done = true;
        {
            const KdTest::UnprivilegedFiles unprivileged(root.Path());
            done =
                c.move ? failing.MoveProject(five, archive, true) : failing.CopyProject(five, archive, true);
        }
        EXPECT_FALSE(done);
        ASSERT_EQ(failing.GetErrors().size(), 1u);
        const std::string error = failing.GetErrors()[0].utf8_string();
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message. The file name after the quote differs between the cases.
        EXPECT_EQ(error.rfind("Failed to copy project!\n\nCannot read \"", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The first file had already been written in the pulled rows, so PRJ_Five must have been
        // removed again and not merely never made.
        EXPECT_EQ(FolderNames(root.Path("Archive/Projects")), std::vector<std::string>{"PRJ_Target"});
        // In the pulled rows the files are no longer reachable under this path, so only the
        // unreadable rows can count the sources.
        if (!c.pulled) {
            fs::permissions(first, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(FolderNames(stickRoot / "Projects" / "PRJ_Five").size(), 6u) << "the sources stay";
        }
    }
}

TEST_F(ProjectTransfers, ACopyBesideAProjectOfTheSameNameIsNumbered) {
    // Source and target container are the same, so the copy can take neither the folder PRJ_Five
    // nor the name "Five". The folder number and the name number go together: PRJ_Five1 is "Five
    // (1)", PRJ_Five2 is "Five (2)".
    ASSERT_TRUE(transfer.CopyProject(Five(), stick, false));
    ASSERT_TRUE(transfer.CopyProject(Five(), stick, false));
    EXPECT_TRUE(transfer.RenamedProjects());
    // A set, because the order in which the container lists its projects is not what is tested.
    std::set<std::string> names;
    for (int index = 0; index < static_cast<int>(stick.GetCount()); ++index)
        names.insert(stick.GetProjectAt(index)->GetName().utf8_string());
    EXPECT_EQ(names, (std::set<std::string>{"Five", "Five (1)", "Five (2)"}));
    EXPECT_EQ(Strings(transfer.GetCopies()),
              (std::vector<std::string>{root.Path("Stick/Projects/PRJ_Five1").string(),
                                        root.Path("Stick/Projects/PRJ_Five2").string()}));
    EXPECT_EQ(FolderNames(root.Path("Stick/Projects/PRJ_Five2")).size(), 6u);
}

TEST_F(ProjectTransfers, AllScansAndAllProjects) {
    ASSERT_TRUE(transfer.CopyAllScans(Five(), Target(), true));
    EXPECT_EQ(FolderNames(TargetFolder()),
              (std::vector<std::string>{"Beam.vkf", "ProjectInfo.jpr", "RS_12.zscan", "RS_20.zscan",
                                        "Slab.vkf", "Wall.zscan"}));
    EXPECT_EQ(transfer.GetCopies().size(), 5u);

    // A new transfer, as the first already holds the five scan copies.
    ProjectTransfer all(answers, nullptr, false);
    ASSERT_TRUE(all.CopyAllProjects(stick, archive, true));
    EXPECT_EQ(FolderNames(root.Path("Archive/Projects")),
              (std::vector<std::string>{"PRJ_Five", "PRJ_Target"}));
    // Copying the scans one by one and copying the whole project must give the same file names,
    // the converted raw file included.
    EXPECT_EQ(FolderNames(root.Path("Archive/Projects/PRJ_Five")), FolderNames(TargetFolder()));
    EXPECT_EQ(all.GetCopies().size(), 2u);
}

TEST_F(ProjectTransfers, ARefusedSpaceQuestionOrAMissingTargetCopiesNothing) {
    std::vector<CopyKind> asked;
    // The second argument is asked about space before anything is copied, and false stops the
    // transfer. The fixture's own transfer has nullptr there and is not asked.
    ProjectTransfer refused(
        answers,
        [&](CopyKind kind, std::uint64_t needed, const ProjectContainer&) {
            asked.push_back(kind);
            EXPECT_GT(needed, 0u);
            return false;
        },
        false);
    EXPECT_FALSE(refused.CopyScan(ScanOfFive("Wall.zscan"), Target(), true));
    EXPECT_FALSE(refused.CopyAllScans(Five(), Target(), true));
    EXPECT_FALSE(refused.CopyProject(Five(), archive, true));
    EXPECT_FALSE(refused.CopyAllProjects(stick, archive, true));
    // One question for each call, with the kind of that call: copying all scans or all projects
    // asks once for the whole and not again for each item.
    EXPECT_EQ(asked, (std::vector<CopyKind>{CopyKind::Scan, CopyKind::AllScans, CopyKind::Project,
                                            CopyKind::AllProjects}));
    // A refusal is the user's choice and leaves no error message.
    EXPECT_TRUE(refused.GetErrors().empty());
    EXPECT_EQ(FolderNames(root.Path("Archive/Projects")), std::vector<std::string>{"PRJ_Target"});
    EXPECT_EQ(FolderNames(TargetFolder()), std::vector<std::string>{"ProjectInfo.jpr"});

    EXPECT_FALSE(transfer.CopyScan(ScanOfFive("Wall.zscan"), nullptr, true));
    EXPECT_FALSE(transfer.CopyScan(ScanOfFive("Beam.vkf"), nullptr, true));
    EXPECT_FALSE(transfer.CopyProject(nullptr, archive, true));
    // Three calls leave two messages: the missing target is reported once although two scans met
    // it.
    EXPECT_EQ(Strings(transfer.GetErrors()),
              (std::vector<std::string>{"No target project selected", "No project selected."}));
}

TEST_F(ProjectTransfers, AScanPastedIntoItsOwnProjectIsKeptAndCopiedBesideItself) {
    const std::string before = KdTest::ReadFile(StickFolder() / "Wall.zscan");
    // Source and target are the same file here, so overwriting would endanger the scan itself; the
    // copy must get a new name instead.
    EXPECT_TRUE(transfer.CopyScan(ScanOfFive("Wall.zscan"), Five(), false));
    EXPECT_EQ(KdTest::ReadFile(StickFolder() / "Wall.zscan"), before);
    const auto names = FolderNames(StickFolder());
    // The six entries from before and the new copy.
    ASSERT_EQ(names.size(), 7u);
    // Only the beginning and the end of the new name are fixed, so the file is searched for by
    // these.
    const auto copy = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with("Wall_") && name.ends_with(".zscan");
    });
    ASSERT_NE(copy, names.end());
    EXPECT_EQ(KdTest::ReadFile(StickFolder() / *copy), before);
    EXPECT_EQ(Five()->GetScanCount(), 6);
    EXPECT_EQ(Strings(transfer.GetCopies()), std::vector<std::string>{(StickFolder() / *copy).string()})
        << "the copy is selected, not its source";
}

TEST_F(ProjectTransfers, PastedItemsAreFoundInTheKnownContainersAndBesideThem) {
    const KdTest::TempFolder elsewhere;
    // copy creates the last folder of the destination but not its parents.
    fs::create_directories(elsewhere.Path("Copy/Projects"));
    fs::copy(StickFolder(), elsewhere.Path("Copy/Projects/PRJ_Five"));
    PasteSources sources({&stick, &archive});
    // Compares pointers: a path inside a known container must give the object already loaded
    // there, not a second one for the same folder.
    EXPECT_EQ(sources.FindProject(W(StickFolder())), Five());
    // This project is in neither container, so the scan has to be found from its path alone.
    const auto scan = sources.FindScan(W(elsewhere.Path("Copy/Projects/PRJ_Five/Wall.zscan")));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->GetFullPath().utf8_string(),
              elsewhere.Path("Copy/Projects/PRJ_Five/Wall.zscan").string());
    // A file that does not exist gives null, and so does a folder that holds projects without
    // being one.
    EXPECT_FALSE(sources.FindScan(W(elsewhere.Path("Copy/Projects/PRJ_Five/Gone.zscan"))));
    EXPECT_FALSE(sources.FindProject(W(elsewhere.Path("Copy"))));
}

TEST_F(ProjectTransfers, PastedItemsLieAtTheirTargetOnlyInTheirOwnProjectOrContainer) {
    const wxArrayString scans(1, W(StickFolder() / "RS_12.zscan"));
    const wxArrayString projects(1, W(StickFolder()));
    // A project whose path only begins with the stick's projects folder.
    ProjectTrees::Write(root.Path(),
                        {{"Stick/Projects2/Projects/PRJ_Near/ProjectInfo.jpr", InfoText("Near")}});
    // "Stick/Projects2" starts with the text "Stick/Projects", so a comparison of plain text
    // prefixes would wrongly place this project in the stick.
    const wxArrayString near(1, W(root.Path("Stick/Projects2/Projects/PRJ_Near")));
    const struct {
        const char* name;
        // The rows refer to the arrays above and to the fixture's containers, which outlive the
        // table.
        const wxArrayString& paths;
        bool scans;
        std::shared_ptr<Project> project;
        const ProjectContainer& container;
        bool there;
    } cases[] = {
        {"a scan into its own project", scans, true, Five(), stick, true},
        {"a scan into another project", scans, true, Target(), stick, false},
        {"a scan without a target project", scans, true, nullptr, stick, false},
        {"a project into its own container", projects, false, nullptr, stick, true},
        {"a project into the archive", projects, false, Target(), archive, false},
        {"a project from a folder named like the stick's", near, false, nullptr, stick, false},
    };
    PasteSources sources({&stick, &archive});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For scans the target project decides: without one the answer is false even though the
        // stick holds the file. For projects the container decides.
        EXPECT_EQ(sources.LieAt(c.paths, c.scans, c.project, c.container), c.there);
    }
    // An empty list lies nowhere, even with a target that would fit.
    EXPECT_FALSE(sources.LieAt(wxArrayString(), true, Five(), stick));
}

// Project folders made in a root, each with its information name.
class CopiedProjects : public testing::Test {
protected:
    // May be called more than once in a test: existing folders are kept, and the information of
    // those listed again is rewritten. Folder name and project name are set independently, so a
    // test can pair them freely.
    void Make(const std::vector<std::pair<std::string, std::string>>& projects) {
        const fs::path root = folder.Path() / "Projects";
        for (const auto& [folderName, name] : projects) {
            fs::create_directories(root / folderName);
            LocalProject project(nullptr, wxString::FromUTF8((root / folderName).string()));
            ProjectInfo info;
            info.SetProjectname(wxString::FromUTF8(name));
            project.SetInfo(info);
            ASSERT_TRUE(project.SaveInfo(false));
        }
        // Loaded last, so that the container sees the folders and names just written.
        ASSERT_TRUE(container.Load(nullptr));
    }
    std::shared_ptr<Project> Folder(const char* name) { return container.FindProjectByFolderName(name); }

    // Declared before the container, whose path is taken from it.
    KdTest::TempFolder folder{"kd-copied"};
    LocalProjectContainer container{wxString::FromUTF8(folder.Path().string())};
};

TEST_F(CopiedProjects, ACopyBesideAProjectOfTheSameNameIsNumbered) {
    Make({{"PRJ_Wall", "Wall"}, {"PRJ_Other", "Wall"}});
    // The result holds the project that should be renamed and its new name. PRJ_Other does not
    // look like a numbered copy of PRJ_Wall, so the project passed in is the one to rename.
    const auto named = NameCopiedProject(container, Folder("PRJ_Other"));
    EXPECT_EQ(named.project, Folder("PRJ_Other"));
    EXPECT_EQ(named.name, "Wall (1)");
}

TEST_F(CopiedProjects, ASecondCopyGetsTheNextNumber) {
    // Names are compared without regard to case: "wall" clashes with "Wall", and "Wall (1)" uses
    // up the first number. The new name keeps the copy's own spelling.
    Make({{"PRJ_Wall", "Wall"}, {"PRJ_B", "Wall (1)"}, {"PRJ_Other", "wall"}});
    const auto named = NameCopiedProject(container, Folder("PRJ_Other"));
    EXPECT_EQ(named.project, Folder("PRJ_Other"));
    EXPECT_EQ(named.name, "wall (2)");
}

TEST_F(CopiedProjects, WithinOneContainerTheNewestNumberedFolderIsRenamed) {
    Make({{"PRJ_Wall", "Wall"}, {"PRJ_Wall1", "Wall"}});
    // The original is passed in, but the project to rename is its numbered neighbour, so the
    // original keeps its name.
    auto named = NameCopiedProject(container, Folder("PRJ_Wall"));
    EXPECT_EQ(named.project, Folder("PRJ_Wall1"));
    EXPECT_EQ(named.name, "Wall (1)");

    // PRJ_Wall stays from the first call. PRJ_Wall1 now has its number, so PRJ_Wall2 is the copy
    // still called "Wall", and it gets 2 as 1 is taken.
    Make({{"PRJ_Wall1", "Wall (1)"}, {"PRJ_Wall2", "Wall"}});
    named = NameCopiedProject(container, Folder("PRJ_Wall"));
    EXPECT_EQ(named.project, Folder("PRJ_Wall2"));
    EXPECT_EQ(named.name, "Wall (2)");
}

TEST_F(CopiedProjects, RenamesAreTrimmedAndNeverTakeAnotherProjectsName) {
    Make({{"PRJ_Wall", "Wall"}, {"PRJ_Pier", "Pier"}});
    const auto wall = Folder("PRJ_Wall");
    const struct {
        const char* typed;
        const char* accepted; // null when refused
    } cases[] = {{"  Bridge \t", "Bridge"}, {"Bridge\nEast", "Bridge\nEast"},
                 {"   ", nullptr},          {"", nullptr},
                 {"pIER", nullptr},         {"Pier ", nullptr},
                 {"WALL", nullptr},         {"Wall 2", "Wall 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto name = AcceptedProjectName(container, *wall, c.typed);
        EXPECT_EQ(name.has_value(), c.accepted != nullptr);
        // A failed EXPECT does not stop the row, so an empty result must not be read here.
        if (name && c.accepted) {
            EXPECT_EQ(*name, c.accepted);
        }
    }
}

} // namespace
