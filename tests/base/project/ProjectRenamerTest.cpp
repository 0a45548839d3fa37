/*
 * Drives ProjectRenamer against real folder trees in a temporary folder. Each test writes three
 * projects, loads them through a LocalProjectContainer, calls Rename on one of them and compares
 * the outcome, the project and the files on disk with what is expected. An accepted rename is
 * checked again through a second container that reads the folder afresh; a refused or failed one
 * is compared with an untouched copy of the tree.
 */
#include "base/project/ProjectRenamer.h"

#include "base/project/LocalProjectContainer.h"
#include "base/project/Project.h"
#include "tests/base/project/ProjectTrees.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

// Renaming a project from its list: the information file and the folder
// follow a new name, and a refused name or a failed write changes nothing.
namespace {
namespace fs = std::filesystem;
using KdTest::FolderNames;
using ProjectTrees::Diff;
using ProjectTrees::InfoText;
using ProjectTrees::Tree;
using ProjectTrees::W;

const Tree ThreeProjects{{"PRJ_A/ProjectInfo.jpr", InfoText("A")}, {"PRJ_A/RS_1.zscan", "a"},
                         {"PRJ_B/ProjectInfo.jpr", InfoText("B")}, {"PRJ_B/RS_1.zscan", "b"},
                         {"PRJ_C/ProjectInfo.jpr", InfoText("C")}, {"PRJ_C/RS_1.zscan", "c"}};

TEST(ProjectRenamer, TheFirstAMiddleAndTheLastProjectTakeATrimmedNameAndTheirFolderFollows) {
    for (const char* renamed : {"A", "B", "C"}) {
        SCOPED_TRACE(renamed);
        const KdTest::TempFolder root;
        ProjectTrees::Write(root.Path("Projects"), ThreeProjects);
        LocalProjectContainer container(W(root.Path()));
        ASSERT_TRUE(container.Load(nullptr));
        ProjectRenamer renamer;
        // The blanks go before the folder name is built: " Wall \t" gives the name "Wall" and the
        // folder PRJ_Wall.
        EXPECT_EQ(renamer.Rename(*container.FindProjectByName(renamed), " Wall \t"),
                  ProjectRenamer::Outcome::Renamed);
        EXPECT_EQ(renamer.GetName(), "Wall");

        std::vector<std::string> folders{"PRJ_A", "PRJ_B", "PRJ_C"};
        // For "B" the expected list becomes PRJ_A, PRJ_C, PRJ_Wall, so a copy left under the old
        // name fails the comparison.
        std::erase(folders, std::string("PRJ_") + renamed);
        folders.push_back("PRJ_Wall");
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(FolderNames(root.Path("Projects")), folders);
        EXPECT_EQ(FolderNames(root.Path("Projects/PRJ_Wall")),
                  (std::vector<std::string>{"ProjectInfo.jpr", "RS_1.zscan"}));
        // A second container knows only what is on disk, so finding "Wall" here proves that the
        // information file was rewritten.
        LocalProjectContainer reloaded(W(root.Path()));
        ASSERT_TRUE(reloaded.Load(nullptr));
        ASSERT_TRUE(reloaded.FindProjectByName("Wall"));
        EXPECT_EQ(reloaded.FindProjectByName("Wall")->GetFolderName(), "PRJ_Wall");
        EXPECT_EQ(reloaded.GetCount(), 3u);
    }
}

TEST(ProjectRenamer, RefusedNamesAndAFailedWriteLeaveTheProjectAsItWas) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path("Projects"), ThreeProjects);
    ProjectTrees::Write(root.Path("Expected"), ThreeProjects);
    LocalProjectContainer container(W(root.Path()));
    ASSERT_TRUE(container.Load(nullptr));
    // One project object serves all the cases, so each case relies on the ones before it having
    // changed nothing.
    const auto project = container.FindProjectByName("B");
    ASSERT_TRUE(project);
    struct Case {
        const char* name;
        const char* typed;
        ProjectRenamer::Outcome outcome;
    };
    const Case cases[] = {
        {"nothing typed", "", ProjectRenamer::Outcome::Refused},
        {"only blanks", " \t ", ProjectRenamer::Outcome::Refused},
        {"its own name in another case", "b", ProjectRenamer::Outcome::Refused},
        {"another project's name", "A", ProjectRenamer::Outcome::Taken},
        {"another project's name in another case and with blanks", " c ", ProjectRenamer::Outcome::Taken},
        {"a folder that refuses the new information file", "Wall", ProjectRenamer::Outcome::Failed},
    };
    for (const Case& c : cases) {
        // "Wall" is a name the other test renames to, so here only the folder without write
        // permission, where no new file can be created, makes the rename fail.
        const bool locked = c.outcome == ProjectRenamer::Outcome::Failed;
        if (locked)
            fs::permissions(root.Path("Projects/PRJ_B"), fs::perms::owner_read | fs::perms::owner_exec);
        ProjectRenamer renamer;
        ProjectRenamer::Outcome outcome;
        {
            const KdTest::UnprivilegedFiles unprivileged(root.Path());
            outcome = renamer.Rename(*project, c.typed);
        }
        if (locked)
            fs::permissions(root.Path("Projects/PRJ_B"), fs::perms::owner_all);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        // A taken name is reported as typed but trimmed: " c " gives "c", not the "C" of the
        // project that holds it.
        if (outcome == ProjectRenamer::Outcome::Taken) {
            EXPECT_EQ(renamer.GetName(), wxString(c.typed).Trim(true).Trim(false)) << c.name;
        }
        EXPECT_EQ(project->GetName(), "B") << c.name;
        EXPECT_EQ(project->GetPath(), W(root.Path("Projects/PRJ_B"))) << c.name;
        EXPECT_EQ(Diff(root.Path("Projects"), root.Path("Expected")), "") << c.name;
    }
}

} // namespace
