/*
 * Drives LocalProjectContainer over real folder trees in a temporary root and checks both the list
 * it holds in memory and what is left on disk. A test usually writes its tree with
 * ProjectTrees::Write, builds a container on the root and calls Load, because the list of projects
 * is filled from disk only then. Controller and RecordingListener answer for the user: they decide
 * on existing projects, change the disk in the middle of a load, or note which damaged projects
 * were reported. Results on disk are compared by writing the wanted tree to an Expected folder and
 * taking the Diff of the two.
 */
#include "base/project/LocalProject.h"
#include "base/project/LocalProjectContainer.h"
#include "base/project/ProjManOpController.h"
#include "tests/base/project/ProjectTrees.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

// Project containers on disk: what Load finds, new project names, creating,
// copying, deleting and repairing projects.
namespace {
namespace fs = std::filesystem;
using ProjectTrees::Diff;
using ProjectTrees::InfoText;
using ProjectTrees::Tree;
using ProjectTrees::W;

// The names are sorted because directory iteration has no fixed order, so the expectations must
// not depend on the order in which Load met the folders.
std::vector<std::string> FolderNames(const ProjectContainer& container) {
    std::vector<std::string> names;
    for (int index = 0; index < static_cast<int>(container.GetCount()); ++index)
        names.push_back(container.GetProjectAt(index)->GetFolderName().ToStdString());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string instead of an error, so compare the result with a text that is not empty.
std::string ReadBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The names pile up over several checks, so a project that is reported twice shows up as a second
// entry.
class RecordingListener : public ProjectContainer::ProjectInfoListener {
public:
    void OnProjectInfoError(const wxString& folderName) override { told.push_back(folderName.ToStdString()); }
    std::vector<std::string> told;
};

// Runs an action on each question about cancelling; declines existing
// projects when asked to.
class Controller : public ProjManOpController {
public:
    // The container asks this question while it works, which gives a test a point inside the
    // running operation at which it can change the disk. The answer is false in any case, so the
    // operation goes on afterwards.
    bool IsCancelled() override {
        // Calling an empty std::function throws, and most uses of this class set no hook.
        if (onCancelQuestion)
            onCancelQuestion();
        return false;
    }
    // Returning false declines the copy into the project that is already there. The counter proves
    // that the question was asked at all.
    bool OnProjectExists(const std::shared_ptr<Project>&, const wxString&) override {
        ++projectQuestions;
        return copyIntoExisting;
    }
    std::function<void()> onCancelQuestion;
    bool copyIntoExisting = true;
    int projectQuestions = 0;
};

TEST(ProjectContainer, LoadCreatesTheProjectsFolder) {
    const KdTest::TempFolder root;
    LocalProjectContainer container(W(root.Path()));
    // Building the container leaves the disk alone. The Projects folder is missing until Load
    // makes it, and an empty folder still counts as a successful load.
    EXPECT_FALSE(container.IsPrepared());
    EXPECT_TRUE(container.Load(nullptr));
    EXPECT_TRUE(container.IsPrepared());
    EXPECT_EQ(container.GetCount(), 0u);
    EXPECT_GT(container.GetFreeDiskSpace(), 0u);
    // The folder is built from the root passed in, not from the container's own root.
    EXPECT_EQ(container.GetProjectsFolder("/media/stick"), "/media/stick/Projects");
}

TEST(ProjectContainer, OnlyDirectSubfoldersWithInformationAreProjects) {
    const KdTest::TempFolder root;
    // Four of the six entries must be left out: Nested lies below a project, Bare has a scan but
    // no information file, .hidden starts with a dot, and Outside is not under Projects. That
    // leaves PRJ_A and PRJ_B.
    ProjectTrees::Write(root.Path(), {{"Projects/PRJ_A/ProjectInfo.jpr", InfoText("A")},
                                      {"Projects/PRJ_A/Nested/ProjectInfo.jpr", InfoText("N")},
                                      {"Projects/Bare/RS_1.zscan", ""},
                                      {"Projects/.hidden/ProjectInfo.jpr", InfoText("H")},
                                      {"Projects/PRJ_B/ProjectInfo.jpr", InfoText("B")},
                                      {"Outside/ProjectInfo.jpr", InfoText("O")}});
    // The link leads from inside a project back to the folder that holds it. A search that
    // followed links downwards would go round in circles here.
    fs::create_directory_symlink(root.Path("Projects"), root.Path("Projects/PRJ_A/loop"));
    LocalProjectContainer container(W(root.Path()));
    ASSERT_TRUE(container.Load(nullptr));
    EXPECT_EQ(FolderNames(container), (std::vector<std::string>{"PRJ_A", "PRJ_B"}));
    EXPECT_TRUE(container.AreProjectInfosValid());
    // The name is the folder name without its PRJ_ prefix, and case does not matter: "a" finds
    // PRJ_A. The folder name ignores case as well, while the project name comes from the
    // information file.
    EXPECT_EQ(container.FindProjectByName("a")->GetFolderName(), "PRJ_A");
    EXPECT_EQ(container.FindProjectByFolderName("prj_b")->GetFolderName(), "PRJ_B");
    EXPECT_EQ(container.FindProjectByProjectname("B")->GetFolderName(), "PRJ_B");
    EXPECT_EQ(container.FindProjectByPath(W(root.Path("Projects/PRJ_A")))->GetFolderName(), "PRJ_A");
    EXPECT_EQ(container.FindProjectByName("Nested"), nullptr);

    // Pointers are compared here, not contents: a second Load must hand out the same object, so
    // that callers who hold a project across a reload still share it with the container.
    const std::shared_ptr<Project> first = container.FindProjectByName("A");
    ASSERT_TRUE(container.Load(nullptr));
    EXPECT_EQ(container.FindProjectByName("A"), first) << "a project still there is kept";
}

TEST(ProjectContainer, NewProjectFolderNamesFollowTheHighestNumber) {
    // The new number is the highest one found plus one, padded to five digits. Folders 00007 and
    // 00012 give 00013, and the lower-case prefix counts too. PRJ_ABC holds no number, so counting
    // starts at 00001. PRJ_00041 counts although it lies inside PRJ_A, while "-5" and an empty
    // rest do not, which gives 00042. A number with six digits is not cut: 123456 leads to 123457.
    const struct {
        Tree tree;
        const char* name;
    } cases[] = {
        {{{"Projects/PRJ_00007/", ""}, {"Projects/prj_00012/", ""}}, "PRJ_00013"},
        {{{"Projects/PRJ_ABC/", ""}}, "PRJ_00001"},
        {{{"Projects/PRJ_A/PRJ_00041/", ""}, {"Projects/PRJ_-5/", ""}, {"Projects/PRJ_/", ""}}, "PRJ_00042"},
        {{{"Projects/PRJ_123456/", ""}}, "PRJ_123457"},
    };
    for (const auto& c : cases) {
        const KdTest::TempFolder root;
        ProjectTrees::Write(root.Path(), c.tree);
        // Load is not called on this container, so the number has to come from the folders on disk
        // and not from the loaded list.
        EXPECT_EQ(LocalProjectContainer(W(root.Path())).NewProjectFolderName(), c.name);
    }
}

TEST(ProjectContainer, CreatingProjects) {
    const KdTest::TempFolder root;
    LocalProjectContainer container(W(root.Path()));
    ASSERT_TRUE(container.Load(nullptr));
    // An empty name asks for a numbered project. In an empty container that is PRJ_00001, which
    // also becomes the project name in the information, while GetName leaves out the prefix.
    const std::shared_ptr<Project> numbered = container.CreateProject("");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->GetPath(), W(root.Path("Projects/PRJ_00001")));
    EXPECT_EQ(numbered->GetInfo().GetProjectname(), "PRJ_00001");
    EXPECT_EQ(numbered->GetName(), "00001");
    EXPECT_TRUE(numbered->IsValid());
    EXPECT_TRUE(numbered->GetInfo().GetCreationDate().IsValid());

    ASSERT_NE(container.CreateProject("Wall"), nullptr);
    // PRJ_Wall is taken by the call before, so a 1 is appended to the name instead of failing or
    // reusing the folder.
    const std::shared_ptr<Project> second = container.CreateProject("Wall");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetFolderName(), "PRJ_Wall1");
    EXPECT_EQ(container.GetCount(), 3u);
    // Loading again reads the list from disk, which shows that the three projects were really
    // written there, each with an information file that makes it count as a project.
    ASSERT_TRUE(container.Load(nullptr));
    EXPECT_EQ(FolderNames(container), (std::vector<std::string>{"PRJ_00001", "PRJ_Wall", "PRJ_Wall1"}));
}

TEST(ProjectContainer, CopyingProjectsBetweenContainers) {
    const KdTest::TempFolder root;
    const std::string info = InfoText("Wall");
    // Both sides have a project of the same folder name but with different scans, so the scan
    // files tell which side a folder's content came from.
    ProjectTrees::Write(root.Path(), {{"Device/Projects/PRJ_Wall/ProjectInfo.jpr", info},
                                      {"Device/Projects/PRJ_Wall/RS_1.zscan", "one"},
                                      {"Archive/Projects/PRJ_Wall/ProjectInfo.jpr", info},
                                      {"Archive/Projects/PRJ_Wall/RS_2.zscan", "two"}});
    LocalProjectContainer device(W(root.Path("Device")));
    LocalProjectContainer archive(W(root.Path("Archive")));
    ASSERT_TRUE(device.Load(nullptr));
    ASSERT_TRUE(archive.Load(nullptr));

    Controller declining;
    declining.copyIntoExisting = false;
    // Declining is not an error: the call returns true after one question, and the archive stays
    // as it was.
    EXPECT_TRUE(device.CopyProject(device.GetProjectAt(0), &archive, true, false, &declining, false));
    EXPECT_EQ(declining.projectQuestions, 1);
    ProjectTrees::Write(root.Path("Expected"),
                        {{"PRJ_Wall/ProjectInfo.jpr", info}, {"PRJ_Wall/RS_2.zscan", "two"}});
    EXPECT_EQ(Diff(root.Path("Archive/Projects"), root.Path("Expected")), "") << "declined: nothing copied";

    EXPECT_TRUE(device.CopyAllProjects(&archive, false, false, nullptr, false));
    // Expected still holds PRJ_Wall from the step before, and this adds PRJ_Wall1 to it. Without
    // copying into existing projects the device's PRJ_Wall lands under a new name, so the archive
    // must now hold both folders.
    ProjectTrees::Write(root.Path("Expected"),
                        {{"PRJ_Wall1/ProjectInfo.jpr", info}, {"PRJ_Wall1/RS_1.zscan", "one"}});
    EXPECT_EQ(Diff(root.Path("Archive/Projects"), root.Path("Expected")), "");
    EXPECT_EQ(archive.GetCount(), 2u) << "the target was loaded again";

    Controller agreeing;
    // The last argument is true here, which moves the scans. RS_1 joins RS_2 in the archive's
    // PRJ_Wall, so that folder ends up with the scans of both sides.
    EXPECT_TRUE(device.CopyProject(device.GetProjectAt(0), &archive, true, false, &agreeing, true));
    ProjectTrees::Write(root.Path("Expected"), {{"PRJ_Wall/RS_1.zscan", "one"}});
    EXPECT_EQ(Diff(root.Path("Archive/Projects"), root.Path("Expected")), "");
    // Only the scan leaves the source. Its information file stays, so the device's folder is still
    // a project, now without scans.
    EXPECT_EQ(ReadBytes(root.Path("Device/Projects/PRJ_Wall/ProjectInfo.jpr")), info);
    EXPECT_FALSE(fs::exists(root.Path("Device/Projects/PRJ_Wall/RS_1.zscan"))) << "moved";
    // A null project makes the copy fail.
    EXPECT_FALSE(device.CopyProjectToDir(nullptr, W(root.Path("Archive")), false, false, nullptr, false));
}

TEST(ProjectContainer, DeletingAProjectRemovesLinksNotWhatTheyPointTo) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"Projects/PRJ_A/ProjectInfo.jpr", InfoText("A")},
                                      {"Projects/PRJ_A/.hidden", "h"},
                                      {"Projects/PRJ_A/sub/deeper/RS_1.zscan", "1"},
                                      {"Outside/keep.bin", "keep"},
                                      {"Expected/keep.bin", "keep"}});
    // One link sits directly in the project and one in a subfolder, so both the top level and the
    // recursion have to remove the link itself and not walk into Outside.
    fs::create_directory_symlink(root.Path("Outside"), root.Path("Projects/PRJ_A/link"));
    fs::create_directory_symlink(root.Path("Outside"), root.Path("Projects/PRJ_A/sub/link"));
    LocalProjectContainer container(W(root.Path()));
    ASSERT_TRUE(container.Load(nullptr));
    // Only one project is loaded, so index 1 is past the end and must give false without deleting
    // anything.
    EXPECT_FALSE(container.DeleteProjectAt(1));
    ASSERT_TRUE(container.DeleteProject(container.GetProjectAt(0)));
    EXPECT_EQ(container.GetCount(), 0u);
    EXPECT_FALSE(fs::exists(root.Path("Projects/PRJ_A")));
    EXPECT_EQ(Diff(root.Path("Outside"), root.Path("Expected")), "");
}

TEST(ProjectContainer, AFileThatCannotBeDeletedKeepsTheProjectListed) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"Projects/PRJ_A/ProjectInfo.jpr", InfoText("A")},
                                      {"Projects/PRJ_A/RS_1.zscan", "1"},
                                      {"Projects/PRJ_A/locked/RS_2.zscan", "2"},
                                      {"Projects/PRJ_B/ProjectInfo.jpr", InfoText("B")}});
    // Removing a file needs write permission on the folder that holds it. With read and execute
    // alone, RS_2 can still be found but not unlinked.
    fs::permissions(root.Path("Projects/PRJ_A/locked"), fs::perms::owner_read | fs::perms::owner_exec);
    LocalProjectContainer container(W(root.Path()));
    ASSERT_TRUE(container.Load(nullptr));
    {
        // Permission bits do not stop root, so the deletion has to run within this guard's scope
        // to fail as intended.
        const KdTest::UnprivilegedFiles unprivileged(root.Path());
        EXPECT_FALSE(container.DeleteProject(container.FindProjectByFolderName("PRJ_A")));
    }
    // Write permission is given back at once, since the temporary folder could not be emptied at
    // the end without it.
    fs::permissions(root.Path("Projects/PRJ_A/locked"), fs::perms::owner_all);
    EXPECT_EQ(FolderNames(container), (std::vector<std::string>{"PRJ_A", "PRJ_B"}));
    // Deleting goes on past the failure: RS_1 and even PRJ_A's information file are gone, and only
    // the locked scan is left. PRJ_A is still in the list, so the user can see it and try again.
    ProjectTrees::Write(root.Path("Expected"),
                        {{"PRJ_A/locked/RS_2.zscan", "2"}, {"PRJ_B/ProjectInfo.jpr", InfoText("B")}});
    EXPECT_EQ(Diff(root.Path("Projects"), root.Path("Expected")), "");
}

TEST(ProjectContainer, ADamagedInformationFileIsRepairedOnce) {
    const KdTest::TempFolder root;
    const std::string damaged = "not json {";
    ProjectTrees::Write(root.Path(), {{"Projects/PRJ_A/ProjectInfo.jpr", InfoText("A")},
                                      {"Projects/PRJ_Bad/ProjectInfo.jpr", damaged},
                                      {"Projects/PRJ_Bad/RS_1.zscan", "1"}});
    LocalProjectContainer container(W(root.Path()));
    ASSERT_TRUE(container.Load(nullptr));
    // A damaged information file does not make Load fail or drop the project. It only turns this
    // answer to false until the file is repaired.
    EXPECT_FALSE(container.AreProjectInfosValid());
    EXPECT_EQ(container.FindProjectByFolderName("PRJ_Bad")->GetScanCount(), 1)
        << "its scans are still listed";
    container.CheckProjectInfos(nullptr);
    EXPECT_FALSE(container.AreProjectInfosValid()) << "nobody to tell";

    RecordingListener listener;
    // With a listener the damaged project is reported by its folder name and repaired in the same
    // call. The damaged bytes are kept under ProjectInfo.~jpr, so nothing the user wrote is lost.
    container.CheckProjectInfos(&listener);
    EXPECT_EQ(listener.told, std::vector<std::string>{"PRJ_Bad"});
    EXPECT_TRUE(container.AreProjectInfosValid());
    EXPECT_EQ(ReadBytes(root.Path("Projects/PRJ_Bad/ProjectInfo.~jpr")), damaged);

    ASSERT_TRUE(container.Load(nullptr));
    EXPECT_TRUE(container.AreProjectInfosValid());
    container.CheckProjectInfos(&listener);
    // The size is still 1 from the first report, so the second check found nothing left to repair.
    EXPECT_EQ(listener.told.size(), 1u);
    // The damaged file gave no project name, so the repaired one carries the folder name.
    EXPECT_EQ(container.FindProjectByFolderName("PRJ_Bad")->GetInfo().GetProjectname(), "PRJ_Bad");
}

TEST(ProjectContainer, LoadingSkipsAFolderThatVanishesAndStopsWhenCancelled) {
    const KdTest::TempFolder root;
    ProjectTrees::Write(root.Path(), {{"Projects/PRJ_A/ProjectInfo.jpr", InfoText("A")},
                                      {"Projects/PRJ_B/ProjectInfo.jpr", InfoText("B")}});
    LocalProjectContainer container(W(root.Path()));
    Controller vanishing;
    bool removed = false;
    // Load asks about cancelling while it runs, so PRJ_B disappears in the middle of it. The flag
    // limits the removal to the first question. Load must still succeed and list PRJ_A alone.
    vanishing.onCancelQuestion = [&] {
        if (!removed)
            fs::remove_all(root.Path("Projects/PRJ_B"));
        removed = true;
    };
    ASSERT_TRUE(container.Load(&vanishing));
    EXPECT_EQ(FolderNames(container), std::vector<std::string>{"PRJ_A"});

    struct Cancelling : ProjManOpController {
        bool IsCancelled() override { return true; }
    } cancelling;
    // PRJ_C is new on disk, so a cancelled Load that had already changed the list would show it.
    // The list must be replaced only when loading has finished.
    ProjectTrees::Write(root.Path(), {{"Projects/PRJ_C/ProjectInfo.jpr", InfoText("C")}});
    EXPECT_FALSE(container.Load(&cancelling));
    EXPECT_EQ(FolderNames(container), std::vector<std::string>{"PRJ_A"}) << "the previous list stays";
}

} // namespace
