/*
 * Exercises LocalProject, StagedCopy and the free path-building functions against real files in
 * temporary folders. Most tests write a source tree, load a project from it, run one operation and
 * compare the resulting folder with an expected tree or list of names. Controllers derived from
 * ProjManOpController answer the overwrite questions and record them, while a lowered file size
 * limit or a folder without write permission provokes failures. The copy tests pin one rule above
 * the others: a scan is staged first and takes its name later, so a failure leaves neither
 * half-written files nor temporaries. ListMirelScans is a global switch that LoadScans depends on,
 * so tests that turn it on must turn it off again.
 */
#include "base/project/LocalProject.h"
#include "base/project/LocalScan.h"
#include "base/project/ProjManOpController.h"
#include "base/project/StagedCopy.h"
#include "tests/base/project/ProjectTrees.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>
#include <set>

// Projects on disk: names, renames, scan copies with their overwrite and
// backup rules, project copies and what a failed copy leaves behind.
namespace {
namespace fs = std::filesystem;
using KdTest::FolderNames;
using KdTest::ReadFile;
using ProjectTrees::Diff;
using ProjectTrees::InfoText;
using ProjectTrees::Tree;
using ProjectTrees::W;

// Answers the questions as set and remembers which scan it was asked about.
class Controller : public ProjManOpController {
public:
    // The answer is fixed for the controller's life; a test that needs a different answer per scan
    // uses BatchController instead.
    explicit Controller(bool replace) : replace_(replace) {}
    bool OnScanExists(const std::shared_ptr<Scan>& scan, const wxString&) override {
        // Recorded before answering, so a declined scan appears in the list as well. The name is
        // that of the scan being copied, not of the file it would replace.
        asked.push_back(scan->GetFileName().ToStdString());
        return replace_;
    }
    std::vector<std::string> asked;

private:
    bool replace_;
};

// PRJ_Wall and PRJ_Wall1 exist, so "Wall" gets the number 2. A prefix already typed is recognised
// in either case and not doubled, and a blank or a slash becomes one underscore each: " / " turns
// into three. An empty name leaves the bare prefix.
TEST(ProjectNames, FolderPathsTakeTheNextFreeNumber) {
    const KdTest::TempFolder folder;
    ProjectTrees::Write(folder.Path(), {{"PRJ_Wall/", ""}, {"PRJ_Wall1/", ""}});
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Wall", "PRJ_Wall2"},
        {"prj_Wall", "PRJ_Wall2"},
        {"Wall / West", "PRJ_Wall___West"},
        {"PRJ_Site", "PRJ_Site"},
        {"", "PRJ_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeProjectFolderPath(c.name, W(folder.Path())), W(folder.Path(c.folder))) << c.name;
}

// The first call finds the name free and returns it unchanged. It only yields a path, so the test
// writes the file itself to make the second call collide.
TEST(ProjectNames, TimestampedPathsAppendTheTimeOnEveryCollision) {
    const KdTest::TempFolder folder;
    EXPECT_EQ(MakeUniqueTimestampedPath("RS_1.zscan", W(folder.Path())), W(folder.Path("RS_1.zscan")));
    folder.Write("RS_1.zscan", "scan");
    const std::string once =
        fs::path(MakeUniqueTimestampedPath("RS_1.zscan", W(folder.Path())).ToStdString()).filename().string();
    // The time comes from the clock, so only its form can be checked: date with hyphens, six
    // digits of time, and the extension still at the end.
    EXPECT_TRUE(std::regex_match(once, std::regex(R"(RS_1_\d{4}-\d\d-\d\d_\d{6}\.zscan)"))) << once;
}

// The name in the information wins and the folder name is used only when that is empty. The prefix
// is removed in capitals only: "prj_A" is shown as it stands, although MakeProjectFolderPath
// accepts that spelling as a prefix. Nothing is loaded, so the folders need not exist.
TEST(Project, NamesShowWithoutTheFolderPrefix) {
    const struct {
        const char* folder;
        const char* projectname;
        const char* shown;
    } cases[] = {{"PRJ_Site", "", "Site"},
                 {"Other", "", "Other"},
                 {"PRJ_x", "PRJ_Wall", "Wall"},
                 {"PRJ_x", "prj_A", "prj_A"}};
    for (const auto& c : cases) {
        LocalProject project(nullptr, W(fs::path("/data/Projects") / c.folder));
        ProjectInfo info;
        info.SetProjectname(c.projectname);
        project.SetInfo(info);
        EXPECT_EQ(project.GetName(), c.shown) << c.folder << " " << c.projectname;
    }
}

// The folder moves only if the flag is set and the name differs from the saved one. A taken folder
// name gets a number, as in PRJ_Wall___West1. Without the flag the save still succeeds and the new
// name goes into the folder that is there.
TEST(Project, SavingRenamesTheFolderOnlyForANewName) {
    const struct {
        const char* behaviour;
        const char* before;
        const char* after;
        bool rename;
        bool westTaken;
        const char* folder;
    } cases[] = {
        {"new name", "Old", "Wall / West", true, false, "PRJ_Wall___West"},
        {"new name, folder taken", "Old", "Wall / West", true, true, "PRJ_Wall___West1"},
        {"unchanged name", "Old", "Old", true, false, "PRJ_Old"},
        {"without the flag", "Old", "Wall / West", false, false, "PRJ_Old"},
    };
    for (const auto& c : cases) {
        const KdTest::TempFolder root;
        ProjectTrees::Write(
            root.Path(), {{"PRJ_Old/ProjectInfo.jpr", InfoText(c.before)}, {"PRJ_Old/RS_1.zscan", "scan"}});
        if (c.westTaken)
            fs::create_directory(root.Path("PRJ_Wall___West"));
        LocalProject project(nullptr, W(root.Path("PRJ_Old")));
        ASSERT_TRUE(project.LoadScans(nullptr));
        // The information is taken as a copy, edited and set back; up to here nothing on disk has
        // changed.
        ProjectInfo info = project.GetInfo();
        info.SetProjectname(c.after);
        project.SetInfo(info);
        EXPECT_TRUE(project.SaveInfo(c.rename)) << c.behaviour;
        EXPECT_EQ(project.GetPath(), W(root.Path(c.folder))) << c.behaviour;
        EXPECT_TRUE(fs::exists(root.Path(c.folder) / "ProjectInfo.jpr")) << c.behaviour;
        // The scan was listed under the old folder, so it can exist after a rename only if its
        // path followed the project.
        EXPECT_TRUE(project.GetScanAt(0)->Exists()) << c.behaviour;
    }
}

// "Wall / West" and "Wall - West" both turn into PRJ_Wall___West. The project's own folder
// occupies that name, so the search for a free one goes on to PRJ_Wall___West1.
TEST(Project, ASanitisedNameEqualToTheOldStillRenamesBecauseTheOwnFolderIsTaken) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"PRJ_Wall___West/ProjectInfo.jpr", InfoText("Wall / West")}});
    LocalProject project(nullptr, W(root.Path("PRJ_Wall___West")));
    ASSERT_TRUE(project.LoadScans(nullptr));
    ProjectInfo info = project.GetInfo();
    info.SetProjectname("Wall - West");
    project.SetInfo(info);
    ASSERT_TRUE(project.SaveInfo(true));
    EXPECT_EQ(project.GetPath(), W(root.Path("PRJ_Wall___West1")));
    // A single entry shows that the folder was renamed and not copied.
    EXPECT_EQ(FolderNames(root.Path()), std::vector<std::string>{"PRJ_Wall___West1"});
}

// Of the seven files .zscan and .zm count as radar scans, and .vkf as a rebar scan while the
// switch is on. Other files, backups with a tilde in the extension and files in subfolders are not
// listed.
TEST(Project, ScansAreListedByKindWithTheInformation) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"P/ProjectInfo.jpr", InfoText("Bridge")},
                                      {"P/RS_1.zscan", ""},
                                      {"P/RS_2.zm", ""},
                                      {"P/Beam.vkf", ""},
                                      {"P/notes.txt", ""},
                                      {"P/RS_3.~zscan", ""},
                                      {"P/sub/RS_4.zscan", ""}});
    for (const bool rebar : {false, true}) {
        ListMirelScans = rebar;
        LocalProject project(nullptr, W(root.Path("P")));
        EXPECT_TRUE(project.LoadScans(nullptr));
        EXPECT_TRUE(project.IsInfoValid());
        EXPECT_EQ(project.GetInfo().GetProjectname(), "Bridge");
        EXPECT_EQ(project.GetRadarScanCount(), 2u);
        EXPECT_EQ(project.GetRebarScanCount(), rebar ? 1u : 0u);
        EXPECT_EQ(project.GetScanCount(), rebar ? 3 : 2);
        // Index 3 is past the end in both rounds, with two scans as with three, and gives null.
        EXPECT_EQ(project.GetScanAt(3), nullptr);
        // The search ignores case and takes the name without its extension.
        EXPECT_EQ(project.FindScanByBaseName("rs_1")->GetFileName(), "RS_1.zscan");
    }
    // The switch outlives the test. The loop uses no ASSERT, which would return early and leave it
    // on for the tests that follow.
    ListMirelScans = false;
}

// An information file is required on both sides: a project without one can be neither copied nor
// copied into. Each refusal must come before anything is created, which the two folder listings at
// the end confirm.
TEST(Project, AFolderWithoutInformationFileRefusesCopies) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"Bare/RS_1.zscan", "scan"},
                                      {"Good/ProjectInfo.jpr", InfoText("Good")},
                                      {"Good/RS_2.zscan", "scan"},
                                      {"Target/", ""}});
    auto bare = std::make_shared<LocalProject>(nullptr, W(root.Path("Bare")));
    auto good = std::make_shared<LocalProject>(nullptr, W(root.Path("Good")));
    bare->LoadScans(nullptr);
    good->LoadScans(nullptr);
    EXPECT_FALSE(bare->IsValid());
    EXPECT_FALSE(bare->IsInfoValid());
    EXPECT_FALSE(bare->CopyTo(W(root.Path("Target")), false, false, nullptr, false));
    // Filled beforehand to show that a refusal clears the output path, so a caller can't go on
    // with an old value.
    wxString out = "stale";
    EXPECT_FALSE(bare->PrepareTargetFolder(W(root.Path("Target")), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(good->CopyScan(good->GetScanAt(0), bare, false, nullptr, false));
    EXPECT_EQ(FolderNames(root.Path("Target")), std::vector<std::string>{});
    EXPECT_EQ(FolderNames(root.Path("Bare")), std::vector<std::string>{"RS_1.zscan"});
}

// The target folder takes the name of the project's own folder, here PRJ_B. If it already holds an
// information file, that one stays: "mine" survives the call for PRJ_C, which still succeeds.
TEST(Project, PrepareTargetFolderCopiesTheInformationFileOnce) {
    const KdTest::TempFolder root;
    const std::string info = InfoText("Bridge");
    ProjectTrees::Write(root.Path(),
                        {{"A/PRJ_B/ProjectInfo.jpr", info}, {"Target/PRJ_C/ProjectInfo.jpr", "mine"}});
    LocalProject project(nullptr, W(root.Path("A/PRJ_B")));
    wxString out;
    ASSERT_TRUE(project.PrepareTargetFolder(W(root.Path("Target")), out));
    EXPECT_EQ(out, W(root.Path("Target/PRJ_B")));
    EXPECT_EQ(ReadFile(root.Path("Target/PRJ_B/ProjectInfo.jpr")), info);
    LocalProject other(nullptr, W(root.Path("A/PRJ_B")));
    ASSERT_TRUE(fs::create_directories(root.Path("A/PRJ_C")));
    ProjectTrees::Write(root.Path(), {{"A/PRJ_C/ProjectInfo.jpr", info}});
    LocalProject third(nullptr, W(root.Path("A/PRJ_C")));
    ASSERT_TRUE(third.PrepareTargetFolder(W(root.Path("Target")), out));
    EXPECT_EQ(ReadFile(root.Path("Target/PRJ_C/ProjectInfo.jpr")), "mine");
}

// Copying into the scan's own folder would overwrite the source with itself, so the copy gets a
// new name. No controller is passed and the copy still happens, unlike a clash in a different
// folder, which is skipped without one.
TEST(Project, CopyingAScanIntoItsOwnFolderGivesATimestampedName) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(
        root.Path(), {{"P/ProjectInfo.jpr", InfoText("P")}, {"P/RS_123456789_000012.zscan", "scan bytes"}});
    LocalProject project(nullptr, W(root.Path("P")));
    project.LoadScans(nullptr);
    ASSERT_TRUE(project.CopyScanAt(0, W(root.Path("P")), false, nullptr, false));
    const std::vector<std::string> names = FolderNames(root.Path("P"));
    // The size is asserted because names[2] is read next. The copy comes last since a dot sorts
    // before an underscore: RS_123456789_000012.zscan precedes RS_123456789_000012_ followed by
    // the date.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(std::regex_match(names[2], std::regex(R"(RS_123456789_000012_\d{4}-\d\d-\d\d_\d{6}\.zscan)")))
        << names[2];
    EXPECT_EQ(ReadFile(root.Path("P") / names[2]), "scan bytes");
}

// Files with the same base name count as the same scan, so RS_1.zm replaces RS_1.zscan and not
// just a file of its own name. A skipped scan is no failure: the call returns true in all four
// cases.
TEST(Project, ExistingScansFollowTheOverwriteAndBackupRules) {
    const struct {
        const char* behaviour;
        bool controller;
        bool replace;
        bool backup;
        Tree target;
    } cases[] = {
        {"no controller skips", false, false, false, {{"RS_1.zscan", "old zscan"}, {"RS_1.~zscan", "older"}}},
        {"declined skips", true, false, true, {{"RS_1.zscan", "old zscan"}, {"RS_1.~zscan", "older"}}},
        {"replaced without backup", true, true, false, {{"RS_1.zm", "new zm"}, {"RS_1.~zscan", "older"}}},
        {"replaced with backup", true, true, true, {{"RS_1.zm", "new zm"}, {"RS_1.~zscan", "old zscan"}}},
    };
    for (const auto& c : cases) {
        const KdTest::TempFolder root;
        ProjectTrees::Write(root.Path(), {{"Source/ProjectInfo.jpr", InfoText("S")},
                                          {"Source/RS_1.zm", "new zm"},
                                          {"Target/RS_1.zscan", "old zscan"},
                                          {"Target/RS_1.~zscan", "older"}});
        ProjectTrees::Write(root.Path("Expected"), c.target);
        LocalProject project(nullptr, W(root.Path("Source")));
        project.LoadScans(nullptr);
        Controller controller(c.replace);
        EXPECT_TRUE(project.CopyScanAt(0, W(root.Path("Target")), c.backup,
                                       c.controller ? &controller : nullptr, false))
            << c.behaviour;
        EXPECT_EQ(Diff(root.Path("Target"), root.Path("Expected")), "") << c.behaviour;
        EXPECT_EQ(controller.asked,
                  c.controller ? std::vector<std::string>{"RS_1.zm"} : std::vector<std::string>{})
            << c.behaviour;
    }
}

// The target holds both files of the scan. Each becomes a backup under its own extension, the one
// with the same name as the new file and the one beside it.
TEST(Project, ASameNamedScanIsKeptAsBackupWhenReplaced) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"Source/ProjectInfo.jpr", InfoText("S")},
                                      {"Source/RS_1.zscan", "new"},
                                      {"Target/RS_1.zscan", "old"},
                                      {"Target/RS_1.zm", "raw"},
                                      {"Expected/RS_1.zscan", "new"},
                                      {"Expected/RS_1.~zscan", "old"},
                                      {"Expected/RS_1.~zm", "raw"}});
    LocalProject project(nullptr, W(root.Path("Source")));
    project.LoadScans(nullptr);
    Controller controller(true);
    ASSERT_TRUE(project.CopyScanAt(0, W(root.Path("Target")), true, &controller, false));
    EXPECT_EQ(Diff(root.Path("Target"), root.Path("Expected")), "");
}

// Makes every file write beyond a size fail while it lives, as a full drive
// would.
class FileSizeLimit {
public:
    // The default action of SIGXFSZ ends the process, so the signal is ignored before the limit
    // drops; a write past the limit then fails with an error the copy can handle. Only the soft
    // limit is lowered, because an unprivileged process can raise that one again, up to the hard
    // limit.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler. The other way round, a write between the two steps
    // could still raise the signal with its default action in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the settings a second time, perhaps while the original is still meant
    // to hold the limit.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Both settings belong to the whole process, so they are saved here and put back whatever they
    // were.
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// The scan has 256 KiB and the limit is 64 KiB, so the copy breaks off after it has begun writing.
// The controller agrees to the replacement, so neither existing file of RS_1 may be touched before
// the new one is complete, with or without a backup.
TEST(Project, AFailedCopyLeavesTheTargetFolderAsItWas) {
    const std::string big(256 * 1024, 'n');
    for (const bool backup : {false, true}) {
        for (const bool move : {false, true}) {
            const KdTest::TempFolder root;
            const Tree target{{"RS_1.zscan", "old scan"}, {"RS_1.zm", "old raw"}, {"notes.txt", "kept"}};
            ProjectTrees::Write(root.Path(),
                                {{"Source/ProjectInfo.jpr", InfoText("S")}, {"Source/RS_1.zscan", big}});
            ProjectTrees::Write(root.Path("Target"), target);
            ProjectTrees::Write(root.Path("Expected"), target);
            LocalProject project(nullptr, W(root.Path("Source")));
            project.LoadScans(nullptr);
            Controller controller(true);
            {
                // The limit covers the copy alone. The next round writes the 256 KiB source again
                // and would fail under it.
                const FileSizeLimit limit(64 * 1024);
                EXPECT_FALSE(project.CopyScanAt(0, W(root.Path("Target")), backup, &controller, move));
            }
            EXPECT_EQ(Diff(root.Path("Target"), root.Path("Expected")), "") << backup << move;
            // In the moving rounds this matters most: the source may be deleted only after a copy
            // that succeeded.
            EXPECT_EQ(ReadFile(root.Path("Source/RS_1.zscan")), big);
            EXPECT_EQ(project.GetScanCount(), 1);
        }
    }
}

// A folder without write permission accepts no new names, no renames and no deletions, although
// the old scan can still be read. The call asks for a backup and a move, so both the backup and
// the deletion of the source must be held back.
TEST(Project, AReadOnlyTargetFolderRefusesTheCopy) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"Source/ProjectInfo.jpr", InfoText("S")},
                                      {"Source/RS_1.zscan", "new"},
                                      {"Target/RS_1.zscan", "old"}});
    fs::permissions(root.Path("Target"), fs::perms::owner_read | fs::perms::owner_exec);
    LocalProject project(nullptr, W(root.Path("Source")));
    project.LoadScans(nullptr);
    Controller controller(true);
    {
        const KdTest::UnprivilegedFiles unprivileged(root.Path());
        EXPECT_FALSE(project.CopyScanAt(0, W(root.Path("Target")), true, &controller, true));
    }
    // Write permission has to return before the temporary folder goes, as its files could not be
    // removed otherwise.
    fs::permissions(root.Path("Target"), fs::perms::owner_all);
    EXPECT_EQ(FolderNames(root.Path("Target")), std::vector<std::string>{"RS_1.zscan"});
    EXPECT_EQ(ReadFile(root.Path("Target/RS_1.zscan")), "old");
    EXPECT_EQ(ReadFile(root.Path("Source/RS_1.zscan")), "new");
}

// No scan names clash, so no controller is needed. The information file is not a scan: the source
// keeps its own, and the target's is not overwritten.
TEST(Project, AMoveDeletesTheSourceAfterTheCopy) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"Source/ProjectInfo.jpr", InfoText("S")},
                                      {"Source/RS_1.zscan", "one"},
                                      {"Source/RS_2.zm", "two"},
                                      {"Target/ProjectInfo.jpr", InfoText("T")},
                                      {"Expected/ProjectInfo.jpr", InfoText("T")},
                                      {"Expected/RS_1.zscan", "one"},
                                      {"Expected/RS_2.zm", "two"}});
    LocalProject project(nullptr, W(root.Path("Source")));
    project.LoadScans(nullptr);
    auto target = std::make_shared<LocalProject>(nullptr, W(root.Path("Target")));
    ASSERT_TRUE(project.CopyAllScans(target, false, nullptr, true));
    EXPECT_EQ(Diff(root.Path("Target"), root.Path("Expected")), "");
    EXPECT_EQ(FolderNames(root.Path("Source")), std::vector<std::string>{"ProjectInfo.jpr"});
    EXPECT_EQ(project.GetScanCount(), 0);
    EXPECT_EQ(project.GetRadarScanCount(), 0u);
    // The test never loads the target, so both entries in its list come from the copy.
    EXPECT_EQ(target->GetScanCount(), 2);
}

// Deleting everything from a project without scans counts as success. A project deletes only scans
// from its own list, and refuses an index past the end: with two scans, 2 is one too far.
TEST(Project, DeletingScans) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"P/ProjectInfo.jpr", InfoText("P")},
                                      {"Empty/ProjectInfo.jpr", InfoText("E")},
                                      {"P/RS_1.zscan", "1"},
                                      {"P/RS_2.zscan", "2"}});
    LocalProject empty(nullptr, W(root.Path("Empty")));
    empty.LoadScans(nullptr);
    EXPECT_TRUE(empty.DeleteAllScans());
    EXPECT_EQ(empty.GetRadarScanCount(), 0u);

    LocalProject project(nullptr, W(root.Path("P")));
    // A second object on the same folder. Its scans have the same names and paths but are
    // different objects, so the refusal below can't rest on the name alone.
    LocalProject other(nullptr, W(root.Path("P")));
    project.LoadScans(nullptr);
    other.LoadScans(nullptr);
    EXPECT_FALSE(project.DeleteScan(other.GetScanAt(0))) << "a scan of another project";
    EXPECT_FALSE(project.DeleteScanAt(2));
    EXPECT_EQ(project.GetScanSize(project.GetScanAt(0)), 1u);
    // Two scans of one byte each plus the information file, which belongs to the total.
    EXPECT_EQ(project.GetTotalSize(), 2u + InfoText("P").size());
    EXPECT_TRUE(project.DeleteAllScans());
    EXPECT_EQ(FolderNames(root.Path("P")), std::vector<std::string>{"ProjectInfo.jpr"});
    EXPECT_EQ(project.GetScanCount(), 0);
    // The other object still lists the scan after its file was deleted through the first one.
    EXPECT_FALSE(project.DeleteScan(other.GetScanAt(0))) << "a scan whose file is gone";
}

// A project of five scans, radar and rebar-scanner files mixed.
const Tree FiveScans{{"ProjectInfo.jpr", InfoText("Five")},
                     {"RS_1.zscan", "1"},
                     {"RS_2.zm", "2"},
                     {"Beam.vkf", "3"},
                     {"RS_4.zscan", "4"},
                     {"Slab.vkf", "5"}};

// A snapshot of what a project lists. The counts per kind are kept apart from the names because
// the project reports them separately, and a deletion has to keep both in step.
struct ListedScans {
    std::vector<std::string> names;
    unsigned radar = 0;
    unsigned rebar = 0;
};

// The names stay in the project's index order, so a position in the snapshot is also valid for
// GetScanAt as long as the list does not change.
ListedScans Listed(const Project& project) {
    ListedScans listed{{}, project.GetRadarScanCount(), project.GetRebarScanCount()};
    for (int index = 0; index < project.GetScanCount(); ++index)
        listed.names.push_back(project.GetScanAt(index)->GetFileName().ToStdString());
    return listed;
}

// Rebar-scanner files are listed for the scope's life.
class ListingMirelScans {
public:
    // Must be in force before LoadScans, or the .vkf files are missing from the list.
    ListingMirelScans() { ListMirelScans = true; }
    // Runs on an early return from a failed ASSERT too. It sets false and not the earlier value,
    // so two of these scopes must not be nested.
    ~ListingMirelScans() { ListMirelScans = false; }
};

TEST(Project, DeletingTheFirstAMiddleOrTheLastOfFiveScansKeepsTheOthersAndBothCounts) {
    const ListingMirelScans listing;
    for (const int index : {0, 2, 4}) {
        const KdTest::TempFolder root;
        ProjectTrees::Write(root.Path("P"), FiveScans);
        LocalProject project(nullptr, W(root.Path("P")));
        ASSERT_TRUE(project.LoadScans(nullptr));
        ListedScans expected = Listed(project);
        ASSERT_EQ(expected.names.size(), 5u);
        // Two .zscan files and one .zm are radar scans, and the two .vkf files are rebar scans.
        // The tests below rely on this split.
        ASSERT_EQ(expected.radar, 3u);
        ASSERT_EQ(expected.rebar, 2u);
        const std::string deleted = expected.names[index];
        // The conditional yields one of the two counters itself, so exactly one goes down,
        // depending on the extension. The order of the list is not assumed.
        --(fs::path(deleted).extension() == ".vkf" ? expected.rebar : expected.radar);
        expected.names.erase(expected.names.begin() + index);

        ASSERT_TRUE(project.DeleteScan(project.GetScanAt(index))) << deleted;
        const ListedScans listed = Listed(project);
        EXPECT_EQ(listed.names, expected.names) << deleted;
        EXPECT_EQ(listed.radar, expected.radar) << deleted;
        EXPECT_EQ(listed.rebar, expected.rebar) << deleted;
        EXPECT_FALSE(fs::exists(root.Path("P/" + deleted)));
        // The information file and the four remaining scans.
        EXPECT_EQ(FolderNames(root.Path("P")).size(), 5u);
        // Loading again must give the same four scans and not add them to those already listed.
        ASSERT_TRUE(project.LoadScans(nullptr));
        EXPECT_EQ(Listed(project).names.size(), 4u) << "the list matches the folder";
    }
}

// The target's RS_7 clashes with none of the five names, so the move needs no controller. The
// lists of both projects must follow the files without being loaded again.
TEST(Project, MovingAMiddleScanBetweenProjectsKeepsTheOtherScansOfBoth) {
    const ListingMirelScans listing;
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path("Source"), FiveScans);
    ProjectTrees::Write(root.Path("Target"), {{"ProjectInfo.jpr", InfoText("T")}, {"RS_7.zscan", "7"}});
    LocalProject source(nullptr, W(root.Path("Source")));
    ASSERT_TRUE(source.LoadScans(nullptr));
    auto target = std::make_shared<LocalProject>(nullptr, W(root.Path("Target")));
    ASSERT_TRUE(target->LoadScans(nullptr));
    const std::string moved = source.GetScanAt(2)->GetFileName().ToStdString();
    std::vector<std::string> kept = Listed(source).names;
    kept.erase(kept.begin() + 2);

    ASSERT_TRUE(source.CopyScan(source.GetScanAt(2), target, false, nullptr, true)) << moved;
    EXPECT_EQ(Listed(source).names, kept);
    // Which kind of scan stands at index 2 depends on the order of the list, so only the sum of
    // the counts is checked.
    EXPECT_EQ(source.GetRadarScanCount() + source.GetRebarScanCount(), 4u);
    EXPECT_FALSE(fs::exists(root.Path("Source/" + moved)));
    EXPECT_EQ(ReadFile(root.Path("Target/" + moved)), FiveScans.at(moved));
    EXPECT_EQ(target->GetScanCount(), 2);
}

// Removing a file needs write permission on its folder, not on the file. The entry may leave the
// list only after the file is gone; otherwise the scan would vanish from view and still be on
// disk.
TEST(Project, AScanThatCannotBeUnlinkedStaysListedAndOnDisk) {
    const ListingMirelScans listing;
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path("P"), FiveScans);
    LocalProject project(nullptr, W(root.Path("P")));
    ASSERT_TRUE(project.LoadScans(nullptr));
    const ListedScans before = Listed(project);
    fs::permissions(root.Path("P"), fs::perms::owner_read | fs::perms::owner_exec);
    {
        const KdTest::UnprivilegedFiles unprivileged(root.Path());
        // The three attempts share one project, so the indices 2 and 4 stay correct only if the
        // earlier refusals left the list alone.
        for (const int index : {0, 2, 4})
            EXPECT_FALSE(project.DeleteScan(project.GetScanAt(index))) << index;
    }
    fs::permissions(root.Path("P"), fs::perms::owner_all);
    const ListedScans after = Listed(project);
    EXPECT_EQ(after.names, before.names);
    EXPECT_EQ(after.radar, 3u);
    EXPECT_EQ(after.rebar, 2u);
    EXPECT_EQ(FolderNames(root.Path("P")).size(), 6u);
}

// Answers the questions about the scans named in `declined` with no and the
// others with yes, and stops once it was asked `stopAfter` questions.
class BatchController : public ProjManOpController {
public:
    // A limit above the number of scans never stops the batch, so tests with five scans pass 99
    // for that. With 0 the batch would count as cancelled before its first question.
    BatchController(std::set<std::string> declined, std::size_t stopAfter)
        : declined_(std::move(declined)), stopAfter_(stopAfter) {}
    // Turns true as soon as the last permitted question is recorded, so the batch learns of the
    // stop only after that question has been answered.
    bool IsCancelled() override { return asked.size() >= stopAfter_; }
    bool OnScanExists(const std::shared_ptr<Scan>& scan, const wxString&) override {
        asked.push_back(scan->GetFileName().ToStdString());
        return !declined_.contains(asked.back());
    }
    std::vector<std::string> asked;

private:
    std::set<std::string> declined_;
    std::size_t stopAfter_;
};

// Five scans of a project and an older version of each in the target folder,
// where every name beside the scans would be a temporary left behind.
struct FiveScanCopy {
    // Must stay ahead of the project, whose initialiser asks it for the path; members are
    // initialised in the order they are declared.
    KdTest::TempFolder root;
    LocalProject project{nullptr, W(root.Path("Source"))};
    std::vector<std::string> names;

    FiveScanCopy() {
        Tree source{{"ProjectInfo.jpr", InfoText("S")}}, target{{"notes.txt", "kept"}};
        for (const char* name : {"RS_1.zscan", "RS_2.zm", "RS_3.zscan", "RS_4.zm", "RS_5.zscan"}) {
            // Each content carries the file's own name, such as "new RS_2.zm", so contents swapped
            // between scans would be noticed as well.
            source[name] = std::string("new ") + name;
            target[name] = std::string("old ") + name;
        }
        ProjectTrees::Write(root.Path("Source"), source);
        ProjectTrees::Write(root.Path("Target"), target);
        ProjectTrees::Write(root.Path("SourceBefore"), source);
        ProjectTrees::Write(root.Path("TargetBefore"), target);
        // Comes after the trees are written, because the project's folder does not exist on disk
        // until then.
        project.LoadScans(nullptr);
        for (int index = 0; index < project.GetScanCount(); ++index)
            names.push_back(project.GetScanAt(index)->GetFileName().ToStdString());
    }
    // The names in the order the copy asks about them.
    std::vector<std::string> AskedOrder() const { return {names.rbegin(), names.rend()}; }
    // The two differences are joined, so the result is empty only if both folders match their
    // saved copies.
    std::string Unchanged() const {
        return Diff(root.Path("Target"), root.Path("TargetBefore")) +
               Diff(root.Path("Source"), root.Path("SourceBefore"));
    }
};

// The batch goes from the last scan to the first, so a failure at index 0 comes when the four
// others are already staged. None of them may have taken its name by then. The round with -1 fails
// nowhere and shows that the same setup works under the limit.
TEST(Project, ABatchOfFiveScansFailingAtTheFirstAMiddleOrTheLastScanChangesNoTarget) {
    const std::string big(256 * 1024, 'b');
    for (const int failing : {-1, 0, 2, 4}) {
        for (const bool move : {false, true}) {
            const std::string behaviour = "failing at " + std::to_string(failing) + (move ? ", moving" : "");
            FiveScanCopy copy;
            ASSERT_EQ(copy.names.size(), 5u);
            // The file grows after the project has listed it, so the failure arises during the
            // copy and not while loading.
            if (failing >= 0)
                copy.root.Write("Source/" + copy.names[failing], big);
            BatchController controller({}, 99);
            bool copied = false;
            {
                const FileSizeLimit limit(64 * 1024);
                copied =
                    copy.project.CopyAllScansToDir(W(copy.root.Path("Target")), false, &controller, move);
            }
            EXPECT_EQ(copied, failing < 0) << behaviour;
            if (failing >= 0) {
                // The test itself enlarged this source file, so the saved copy has to follow
                // before the comparison. It is written outside the limit, which would stop it too.
                ProjectTrees::Write(copy.root.Path("SourceBefore"), {{copy.names[failing], big}});
                EXPECT_EQ(copy.Unchanged(), "") << behaviour;
                EXPECT_EQ(copy.project.GetScanCount(), 5) << behaviour;
                continue;
            }
            for (const std::string& name : copy.names)
                EXPECT_EQ(ReadFile(copy.root.Path("Target") / name), "new " + name) << behaviour;
            // Five scans and notes.txt, so a temporary left behind would make it seven.
            EXPECT_EQ(FolderNames(copy.root.Path("Target")).size(), 6u) << behaviour;
            // After a move only the information file remains in the source.
            EXPECT_EQ(FolderNames(copy.root.Path("Source")).size(), move ? 1u : 6u) << behaviour;
            EXPECT_EQ(copy.project.GetScanCount(), move ? 0 : 5) << behaviour;
        }
    }
}

// A stop is not an error: the call returns true and yet nothing has changed. With 5 each question
// was answered with yes, so the batch must look for a stop once more after the last answer and
// before the first copy takes its name.
TEST(Project, ABatchStoppedAtAnyQuestionChangesNoTarget) {
    for (const std::size_t stopAfter : {1u, 3u, 5u}) {
        FiveScanCopy copy;
        BatchController controller({}, stopAfter);
        EXPECT_TRUE(copy.project.CopyAllScansToDir(W(copy.root.Path("Target")), true, &controller, true));
        EXPECT_EQ(controller.asked.size(), stopAfter);
        EXPECT_EQ(copy.Unchanged(), "") << stopAfter;
        EXPECT_EQ(copy.project.GetScanCount(), 5);
    }
}

// A declined scan does not end the batch. It keeps its old version in the target and its file in
// the source, and it is the only one the project still lists after the move.
TEST(Project, ABatchAsksFromTheLastScanToTheFirstAndMovesOnlyWhatWasCopied) {
    for (const int declined : {0, 2, 4}) {
        FiveScanCopy copy;
        const std::string kept = copy.names[declined];
        BatchController controller({kept}, 99);
        ASSERT_TRUE(copy.project.CopyAllScansToDir(W(copy.root.Path("Target")), false, &controller, true));
        EXPECT_EQ(controller.asked, copy.AskedOrder()) << kept;
        for (const std::string& name : copy.names)
            EXPECT_EQ(ReadFile(copy.root.Path("Target") / name), (name == kept ? "old " : "new ") + name);
        EXPECT_EQ(FolderNames(copy.root.Path("Source")), (std::vector<std::string>{"ProjectInfo.jpr", kept}));
        ASSERT_EQ(copy.project.GetScanCount(), 1);
        EXPECT_EQ(copy.project.GetScanAt(0)->GetFileName(), kept);
    }
}

// Staged copies take their names one after the other; one that cannot (here
// a folder holds its name) ends the batch there. The copies before it are in
// place, whole; the others are not copied and their temporaries are gone.
TEST(Project, AScanThatCannotTakeItsNameEndsTheBatchWithEveryCopyWholeOrAbsent) {
    for (const int failing : {0, 2, 4}) {
        FiveScanCopy copy;
        const fs::path blocked = copy.root.Path("Target") / copy.names[failing];
        // A folder takes the place of the old scan. Staging still works, but a file can't be
        // renamed over a folder, so the failure comes at the last step.
        fs::remove(blocked);
        fs::create_directory(blocked);
        BatchController controller({}, 99);
        EXPECT_FALSE(copy.project.CopyAllScansToDir(W(copy.root.Path("Target")), false, &controller, true));
        EXPECT_TRUE(fs::is_directory(blocked));
        EXPECT_EQ(FolderNames(copy.root.Path("Target")).size(), 6u) << "no temporaries";
        for (int index = 0; index < 5; ++index) {
            const std::string& name = copy.names[index];
            // The batch runs from the last index down. With failing at 2, the scans 4 and 3 are in
            // place and gone from the source, while 2, 1 and 0 remain there, which gives the count
            // of 3 below.
            const bool copied = index > failing;
            if (index != failing) {
                EXPECT_EQ(ReadFile(copy.root.Path("Target") / name), (copied ? "new " : "old ") + name);
            }
            EXPECT_EQ(fs::exists(copy.root.Path("Source") / name), !copied) << name;
        }
        EXPECT_EQ(copy.project.GetScanCount(), failing + 1);
    }
}

// Replacing a scan also removes the target's files with the same base name, yet the two new files
// here share one. The batch must tell what was there before from what it has just put in place, or
// the second file would remove the first.
TEST(Project, BothFilesOfAScanCopiedInOneBatchStay) {
    for (const bool backup : {false, true}) {
        const KdTest::TempFolder root;
        ProjectTrees::Write(root.Path(), {{"Source/ProjectInfo.jpr", InfoText("S")},
                                          {"Source/RS_1.zm", "new raw"},
                                          {"Source/RS_1.zscan", "new scan"},
                                          {"Target/RS_1.zm", "old raw"}});
        Tree expected{{"RS_1.zm", "new raw"}, {"RS_1.zscan", "new scan"}};
        // The backup must hold the old content. "new raw" here would mean that a file of this
        // batch had been taken for an existing one.
        if (backup)
            expected["RS_1.~zm"] = "old raw";
        ProjectTrees::Write(root.Path("Expected"), expected);
        LocalProject project(nullptr, W(root.Path("Source")));
        project.LoadScans(nullptr);
        Controller controller(true);
        ASSERT_TRUE(project.CopyAllScansToDir(W(root.Path("Target")), backup, &controller, false));
        EXPECT_EQ(Diff(root.Path("Target"), root.Path("Expected")), "") << backup;
    }
}

// RS_2.zscan is over the limit and the other files are under it. A folder made for the copy must
// disappear with whatever it already contains, and the source keeps its four files.
TEST(Project, AProjectCopyFailingInTheMiddleLeavesNoNewFolderAndTellsWhy) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"A/PRJ_1/ProjectInfo.jpr", InfoText("One")},
                                      {"A/PRJ_1/RS_1.zscan", "one"},
                                      {"A/PRJ_1/RS_2.zscan", std::string(256 * 1024, 'b')},
                                      {"A/PRJ_1/photo.jpg", "photo"},
                                      {"B/", ""}});
    LocalProject project(nullptr, W(root.Path("A/PRJ_1")));
    project.LoadScans(nullptr);
    {
        const FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(project.CopyTo(W(root.Path("B")), false, false, nullptr, true));
    }
    EXPECT_FALSE(fs::exists(root.Path("B/PRJ_1")));
    EXPECT_EQ(FolderNames(root.Path("B")), std::vector<std::string>{});
    // The message has to name the file and give the system's reason; "File too large" is its text
    // for a write past the size limit.
    EXPECT_NE(project.GetCopyFailure().Find("RS_2.zscan"), wxNOT_FOUND) << project.GetCopyFailure();
    EXPECT_NE(project.GetCopyFailure().Find("File too large"), wxNOT_FOUND) << project.GetCopyFailure();
    EXPECT_EQ(FolderNames(root.Path("A/PRJ_1")).size(), 4u);
}

TEST(Project, CopyToMakesANumberedFolderUnlessMerging) {
    const struct {
        const char* behaviour;
        bool merge;
        const char* folder;
    } cases[] = {{"without merge", false, "PRJ_000011"}, {"with merge", true, "PRJ_00001"}};
    for (const auto& c : cases) {
        const KdTest::TempFolder root;
        const std::string info = InfoText("Bridge");
        ProjectTrees::Write(root.Path(), {{"A/PRJ_00001/ProjectInfo.jpr", info},
                                          {"A/PRJ_00001/RS_1.zscan", "one"},
                                          {"A/PRJ_00001/RS_1.~zscan", "backup"},
                                          {"A/PRJ_00001/ProjectInfo.~jpr", "damaged"},
                                          {"A/PRJ_00001/.hidden", "hidden"},
                                          {"A/PRJ_00001/photo.jpg", "photo"},
                                          {"A/PRJ_00001/sub/RS_9.zscan", "nested"},
                                          {"B/PRJ_00001/RS_2.zscan", "two"}});
        // Other visible files such as the photo are copied along. Backups, hidden files and
        // subfolders are left out.
        Tree expected{{"ProjectInfo.jpr", info}, {"RS_1.zscan", "one"}, {"photo.jpg", "photo"}};
        if (c.merge)
            expected["RS_2.zscan"] = "two";
        ProjectTrees::Write(root.Path("Expected"), expected);
        LocalProject project(nullptr, W(root.Path("A/PRJ_00001")));
        project.LoadScans(nullptr);
        ASSERT_TRUE(project.CopyTo(W(root.Path("B")), c.merge, false, nullptr, false)) << c.behaviour;
        EXPECT_EQ(Diff(root.Path("B") / c.folder, root.Path("Expected")), "") << c.behaviour;
    }
}

// The file is well-formed JSON but is not accepted as project information. Restoring moves it to
// the backup name, where it displaces "older", and then writes a default whose project name is the
// folder's name with its prefix.
TEST(Project, RestoringTheInformationKeepsTheUnreadableFile) {
    const KdTest::TempFolder root;
    const std::string foreign = R"({"ProjectInfo":"Other","Product":"Another scanner","Info":{}})";
    ProjectTrees::Write(root.Path(),
                        {{"PRJ_7/ProjectInfo.jpr", foreign}, {"PRJ_7/ProjectInfo.~jpr", "older"}});
    LocalProject project(nullptr, W(root.Path("PRJ_7")));
    project.LoadScans(nullptr);
    EXPECT_FALSE(project.IsInfoValid());
    EXPECT_TRUE(project.RestoreDefaultInfo());
    EXPECT_TRUE(project.IsInfoValid());
    EXPECT_EQ(ReadFile(root.Path("PRJ_7/ProjectInfo.~jpr")), foreign);
    // Read again from disk, since the project's own state would not show whether the file was
    // written.
    ProjectInfo reread;
    ASSERT_TRUE(reread.Read(W(root.Path("PRJ_7"))));
    EXPECT_EQ(reread.GetProjectname(), "PRJ_7");
}

// One link leads to 1000 bytes outside the project and the other back to the project itself. A
// walk that followed them would count foreign files or go round in circles.
TEST(Project, WalksDoNotFollowSymbolicLinks) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(),
                        {{"P/ProjectInfo.jpr", InfoText("P")}, {"Outside/big.bin", std::string(1000, 'x')}});
    fs::create_directory_symlink(root.Path("Outside"), root.Path("P/link"));
    fs::create_directory_symlink(root.Path("P"), root.Path("P/loop"));
    LocalProject project(nullptr, W(root.Path("P")));
    EXPECT_EQ(project.GetTotalSize(), InfoText("P").size());
}

// The staged bytes live under a temporary name until they are committed. When the object goes out
// of scope without that, the temporary is removed and the target name was never used.
TEST(StagedCopy, AStagedCopyThatIsNotCommittedLeavesNothing) {
    const KdTest::TempFolder root;
    const std::string source = root.Write("source.bin", "bytes");
    {
        const StagedCopy copy(source, root.Path("copy"));
        EXPECT_TRUE(copy.IsReady());
    }
    EXPECT_EQ(FolderNames(root.Path()), std::vector<std::string>{"source.bin"});
    // A missing source is reported by the return value, and the same target can be used right
    // afterwards.
    EXPECT_FALSE(CopyFileVerified(root.Path("missing"), root.Path("copy")));
    EXPECT_TRUE(CopyFileVerified(source, root.Path("copy")));
    EXPECT_EQ(ReadFile(root.Path("copy")), "bytes");
}

TEST(StagedCopy, ProgressIsToldTheBytesAndAStopLeavesTheTargetAsItWas) {
    const KdTest::TempFolder root;
    // The five extra bytes keep the size off a round block length, so the last and shorter piece
    // must be counted too: the final progress has to say 3145733.
    const std::string bytes(3 * 1024 * 1024 + 5, 'p');
    const std::string source = root.Write("package.bin", bytes);
    root.Write("copy.bin", "old");
    // The stopped copy comes first, because it has to find "old" in the target; the completed one
    // replaces it.
    for (const bool stop : {true, false}) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
        const bool copied =
            CopyFileVerified(source, root.Path("copy.bin"), [&](std::uint64_t done, std::uint64_t total) {
                told.emplace_back(done, total);
                // Returning false asks for the stop. The first report is then also the last, and
                // the staged file must be gone afterwards.
                return !stop;
            });
        EXPECT_EQ(copied, !stop);
        ASSERT_FALSE(told.empty()) << stop;
        EXPECT_EQ(told.back().second, bytes.size()) << stop;
        EXPECT_EQ(told.back().first, stop ? told.front().first : bytes.size()) << stop;
        EXPECT_EQ(told.size(), stop ? 1u : told.size()) << "a stop ends the copy at once";
        EXPECT_EQ(ReadFile(root.Path("copy.bin")), stop ? "old" : bytes) << stop;
        EXPECT_EQ(FolderNames(root.Path()), (std::vector<std::string>{"copy.bin", "package.bin"})) << stop;
    }
}

} // namespace
