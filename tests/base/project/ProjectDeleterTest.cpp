/*
 * Checks that ProjectDeleter removes the selected scans or projects from disk and that the lists
 * in memory follow. What cannot be removed is collected in GetFailed and must stay in the project
 * or container. To force a failure, a test takes the write permission from a folder, deletes
 * within an UnprivilegedFiles scope and gives the permission back before it looks at the folder.
 */
#include "base/project/ProjectDeleter.h"

#include "base/project/LocalProject.h"
#include "base/project/LocalProjectContainer.h"
#include "base/project/Scan.h"
#include "tests/base/project/ProjectTrees.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

// Deleting what the user selected in a list: scans of a project, whole
// projects of a container, and what a failed unlink leaves.
namespace {
namespace fs = std::filesystem;
using KdTest::FolderNames;
using ProjectTrees::InfoText;
using ProjectTrees::Tree;
using ProjectTrees::W;

// Radar and rebar-scanner files mixed, in the order the folder lists them
// sorted by name.
const Tree FiveScans{{"ProjectInfo.jpr", InfoText("Five")},
                     {"Beam.vkf", "1"},
                     {"RS_2.zm", "2"},
                     {"RS_3.zscan", "3"},
                     {"RS_4.zscan", "4"},
                     {"Slab.vkf", "5"}};

// Rebar-scanner files are listed for the scope's life.
class ListingMirelScans {
public:
    // The flag is global and has to be set before LoadScans, so tests declare this object first.
    // The destructor sets it to false and not to an earlier value, so do not nest these scopes.
    ListingMirelScans() { ListMirelScans = true; }
    ~ListingMirelScans() { ListMirelScans = false; }
};

// Looks a scan up by its exact file name, because indexes move once a scan has been deleted. The
// result is null if nothing matches, so a name passed on to DeleteScans must be one that is
// listed.
std::shared_ptr<Scan> ScanNamed(const Project& project, const std::string& name) {
    for (int index = 0; index < project.GetScanCount(); ++index)
        if (project.GetScanAt(index)->GetFileName() == name)
            return project.GetScanAt(index);
    return nullptr;
}

std::vector<std::string> Paths(const wxArrayString& paths) {
    std::vector<std::string> texts;
    for (const wxString& path : paths)
        texts.push_back(path.utf8_string());
    return texts;
}

TEST(ProjectDeleter, TheFirstAMiddleAndTheLastScanGoAndBothCountsFollow) {
    const ListingMirelScans listing;
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path("P"), FiveScans);
    LocalProject project(nullptr, W(root.Path("P")));
    ASSERT_TRUE(project.LoadScans(nullptr));
    // The two .zscan files and the .zm file count as radar scans, the two .vkf files as rebar
    // scans.
    ASSERT_EQ(project.GetRadarScanCount(), 3u);
    ASSERT_EQ(project.GetRebarScanCount(), 2u);

    ProjectDeleter deleter;
    // The selection takes both ends and the middle of the list, where a wrong index after a
    // removal would show. One radar and two rebar scans go: 3 - 1 leaves 2, and 2 - 2 leaves 0.
    deleter.DeleteScans(
        {ScanNamed(project, "Beam.vkf"), ScanNamed(project, "RS_3.zscan"), ScanNamed(project, "Slab.vkf")});
    EXPECT_TRUE(deleter.GetFailed().empty());
    EXPECT_EQ(FolderNames(root.Path("P")),
              (std::vector<std::string>{"ProjectInfo.jpr", "RS_2.zm", "RS_4.zscan"}));
    EXPECT_EQ(project.GetScanCount(), 2);
    EXPECT_EQ(project.GetRadarScanCount(), 2u);
    EXPECT_EQ(project.GetRebarScanCount(), 0u);
}

TEST(ProjectDeleter, AScanThatCannotBeUnlinkedIsNamedAndEverythingStays) {
    const ListingMirelScans listing;
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path("P"), FiveScans);
    LocalProject project(nullptr, W(root.Path("P")));
    ASSERT_TRUE(project.LoadScans(nullptr));
    // Without write permission on the folder none of its files can be unlinked, though they can
    // still be listed.
    fs::permissions(root.Path("P"), fs::perms::owner_read | fs::perms::owner_exec);
    ProjectDeleter deleter;
    {
        const KdTest::UnprivilegedFiles unprivileged(root.Path());
        deleter.DeleteScans({ScanNamed(project, "Beam.vkf"), ScanNamed(project, "RS_4.zscan")});
    }
    fs::permissions(root.Path("P"), fs::perms::owner_all);
    // Both paths are named, in the order of the selection, so the first failure does not end the
    // run.
    EXPECT_EQ(Paths(deleter.GetFailed()), (std::vector<std::string>{root.Path("P/Beam.vkf").string(),
                                                                    root.Path("P/RS_4.zscan").string()}));
    // Five scans and the information file.
    EXPECT_EQ(FolderNames(root.Path("P")).size(), 6u);
    EXPECT_EQ(project.GetScanCount(), 5);
    EXPECT_EQ(project.GetRadarScanCount(), 3u);
    EXPECT_EQ(project.GetRebarScanCount(), 2u);
}

TEST(ProjectDeleter, WholeProjectsGoOrAreNamedAndKeptWhenAFileStays) {
    const KdTest::TempFolder root;
    for (const char* name : {"PRJ_A", "PRJ_B", "PRJ_C", "PRJ_D"})
        ProjectTrees::Write(root.Path("Projects") / name, FiveScans);
    LocalProjectContainer container(W(root.Path()));
    ASSERT_TRUE(container.Load(nullptr));
    ASSERT_EQ(container.GetCount(), 4u);
    // D's scans cannot be unlinked from its folder.
    fs::permissions(root.Path("Projects/PRJ_D"), fs::perms::owner_read | fs::perms::owner_exec);
    ProjectDeleter deleter;
    {
        const KdTest::UnprivilegedFiles unprivileged(root.Path());
        // PRJ_B is not selected and must survive. PRJ_D fails and is named by its folder, not by
        // the single files that stayed.
        deleter.DeleteProjects({container.FindProjectByFolderName("PRJ_A"),
                                container.FindProjectByFolderName("PRJ_C"),
                                container.FindProjectByFolderName("PRJ_D")});
    }
    fs::permissions(root.Path("Projects/PRJ_D"), fs::perms::owner_all);
    EXPECT_EQ(Paths(deleter.GetFailed()), std::vector<std::string>{root.Path("Projects/PRJ_D").string()});
    // No ListingMirelScans scope is open in this test, yet PRJ_A and PRJ_C are gone with their
    // .vkf files: a whole project is deleted with files that are not listed as scans.
    EXPECT_EQ(FolderNames(root.Path("Projects")), (std::vector<std::string>{"PRJ_B", "PRJ_D"}));
    EXPECT_EQ(FolderNames(root.Path("Projects/PRJ_D")).size(), 6u);
    EXPECT_EQ(container.GetCount(), 2u);
    EXPECT_TRUE(container.FindProjectByFolderName("PRJ_B"));
    EXPECT_TRUE(container.FindProjectByFolderName("PRJ_D")) << "a partly deleted project stays listed";
}

} // namespace
