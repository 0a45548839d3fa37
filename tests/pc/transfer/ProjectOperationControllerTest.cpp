/*
 * Checks the decisions behind copying, cutting and pasting without showing a window. Queued
 * answers are fed to the controller through a question callback, which also records what was
 * asked, so a test can tell an answer that was remembered from one that was asked for again. The
 * other tests call free functions that decide on the disk space question, the name of a copied
 * scan, the paths accepted for pasting and whether scans may be cut. Those that depend on files
 * make them in a temporary folder first.
 */
#include "pc/transfer/ProjectOperationController.h"

#include "base/project/LocalProject.h"
#include "base/project/Scan.h"
#include "pc/wx/OverwriteMsg.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <set>

namespace {
namespace fs = std::filesystem;

// The display name is set to the file name so that the questions can quote it. The calls that
// store or read data report failure, as there is no scan file behind them.
class NamedScan : public Scan {
public:
    explicit NamedScan(const wxString& file) : Scan(file, nullptr, wxDateTime()) { displayName = file; }
    wxString ReadScanName() override { return displayName; }
    bool WriteScanName(const wxString&) override { return false; }
    wxString ReadComment() override { return {}; }
    bool WriteComment(const wxString&) override { return false; }
    bool StoreAudioCommentInHDF() override { return false; }
    bool ReadAudioCommentFromHDF() override { return false; }
    bool DeleteAudioComment() override { return false; }
    void Refresh() override {}
    void ReadInfo() override {}
};

class NamedProject : public LocalProject {
public:
    // The name goes into the project information as well as into the path, because the questions
    // quote the name and not the folder.
    explicit NamedProject(const wxString& name) : LocalProject(nullptr, "/x/PRJ_" + name) {
        ProjectInfo info;
        info.SetProjectname(name);
        SetInfo(info);
    }
};

// The overwrite question answered from a list, each question kept.
struct Answers {
    std::deque<int> answers;
    std::vector<wxString> asked;
    std::vector<bool> offered;
    // The callable keeps a pointer to this object, so the answers must outlive the controller that
    // asks through it. Once the list is empty it answers No, and each call is recorded before it
    // is answered.
    TransferPanel::ProjectOperationController::Question Question() {
        return [this](const wxString& message, bool offerAll) {
            asked.push_back(message);
            offered.push_back(offerAll);
            const int answer = answers.empty() ? wxNO : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return answer;
        };
    }
};

TEST(ProjectOperationController, AnswersToProjectConflicts) {
    const auto wall = std::make_shared<NamedProject>("Wall");
    const auto pier = std::make_shared<NamedProject>("Pier");
    const auto scan = std::make_shared<NamedScan>("a.zscan");
    const struct {
        const char* name;
        int answer;
        bool later; // what a later project and a later scan conflict get
        bool laterAsked;
    } cases[] = {
        {"yes", wxYES, true, true},
        {"no", wxNO, false, true},
        {"closed", wxID_CANCEL, false, true},
        {"yes to all covers later projects and scans", OverwriteMsg::kYesAll, true, false},
        {"none skips later projects", OverwriteMsg::kNoAll, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answers answers;
        // The two extra Yes answers wait for later questions. If a later conflict is turned down
        // although a Yes is waiting, the earlier answer must have decided it.
        answers.answers = {c.answer, wxYES, wxYES};
        TransferPanel::ProjectOperationController controller(answers.Question(), true, false);
        EXPECT_EQ(controller.OnProjectExists(wall, "/archive/Projects"),
                  c.answer == wxYES || c.answer == OverwriteMsg::kYesAll);
        EXPECT_EQ(
            answers.asked.at(0),
            "The project 'Wall' already exists in '/archive/Projects'.\n\nDo you want to overwrite it?");
        EXPECT_TRUE(answers.offered.at(0));
        // After Yes, No or a closed box the second project is asked about and takes the queued
        // Yes. After one of the answers for all it is not asked about and follows the first
        // answer.
        EXPECT_EQ(controller.OnProjectExists(pier, "/archive/Projects"),
                  c.later || c.answer == wxNO || c.answer == wxID_CANCEL);
        if (c.answer == OverwriteMsg::kYesAll) {
            // Resetting ends answers given for scans, but a Yes to all given for projects goes on
            // covering scans: the scan is overwritten and the number of questions stays at one.
            controller.ResetScanAnswers();
            EXPECT_TRUE(controller.OnScanExists(scan, "/archive/Projects/PRJ_Wall"));
        }
        EXPECT_EQ(answers.asked.size(), c.laterAsked ? 2u : 1u);
    }
}

TEST(ProjectOperationController, ScanAnswersNameTheTargetProjectAndEndWithTheProject) {
    const auto a = std::make_shared<NamedScan>("a.zscan");
    const auto b = std::make_shared<NamedScan>("b.zscan");
    Answers answers;
    // The None answers for a.zscan and also covers b.zscan unasked. The Yes therefore stays queued
    // until the reset makes b.zscan a question again.
    answers.answers = {OverwriteMsg::kNoAll, wxYES};
    TransferPanel::ProjectOperationController controller(answers.Question(), false, true);
    controller.SetTargetProject(std::make_shared<NamedProject>("Bridge"));
    EXPECT_FALSE(controller.OnScanExists(a, "/archive/Projects/PRJ_Bridge"));
    EXPECT_EQ(answers.asked.at(0),
              "The scan 'a.zscan' already exists in 'Bridge'.\n\nDo you want to overwrite it?");
    EXPECT_TRUE(answers.offered.at(0));
    EXPECT_FALSE(controller.OnScanExists(b, "/archive/Projects/PRJ_Bridge"));
    EXPECT_EQ(answers.asked.size(), 1u);

    // The next project asks again; without a target project the folder names it.
    controller.ResetScanAnswers();
    controller.SetTarget(nullptr);
    EXPECT_TRUE(controller.OnScanExists(b, "/archive/Projects/PRJ_Pier"));
    EXPECT_EQ(
        answers.asked.at(1),
        "The scan 'b.zscan' already exists in '/archive/Projects/PRJ_Pier'.\n\nDo you want to overwrite it?");
}

// Equal sizes fit, so 1024 needed with 1024 free brings no question, nor does 0 with 0.
TEST(LowDiskSpaceQuestion, AskedOnlyWhenMoreIsNeededThanIsFree) {
    EXPECT_FALSE(LowDiskSpaceQuestion(CopyKind::Project, 1024, 1024));
    EXPECT_FALSE(LowDiskSpaceQuestion(CopyKind::AllScans, 0, 0));
    // The sizes are shown in steps of 1024 with one decimal: 1536 bytes are 1.5 KB, 2621440 are
    // 2.5 MB, and 1025 round to 1.0 KB although they are one byte more.
    const struct {
        CopyKind kind;
        std::uint64_t needed;
        std::uint64_t available;
        const char* text;
    } cases[] = {
        {CopyKind::Project, 1536, 1024,
         "The project to be copied seems to require more disk space (1.5 KB) than is available on the target "
         "(1.0 KB).\n\nContinue anyway?\n(note: the project on target might be incomplete in case of a "
         "fail)"},
        {CopyKind::AllProjects, 3ull << 30, 5ull << 20,
         "The projects to be copied seem to require more disk space (3.0 GB) than is available on the target "
         "(5.0 MB).\n\nContinue anyway?\n(note: the data on target might be incomplete in case of a fail)"},
        // A free space of 0 is what a failed query gives.
        {CopyKind::Scan, 1025, 0,
         "The scan to be copied requires more disk space (1.0 KB) than is available (Not "
         "available).\n\nContinue "
         "anyway?"},
        {CopyKind::AllScans, 2621440, 100,
         "The scans to be copied seem to require more disk space (2.5 MB) than is available (100 B).\n\n"
         "Continue anyway?\n(note: not all scans will be copied in case of a fail)"},
    };
    // A question that is not asked becomes "none", so the case fails with readable texts instead
    // of an exception from an empty optional.
    for (const auto& c : cases)
        EXPECT_EQ(LowDiskSpaceQuestion(c.kind, c.needed, c.available).value_or("none").utf8_string(), c.text);
}

TEST(CopiedScanName, RenamedOnlyBesideARowOfTheSameName) {
    // "Wall (1)" is taken as well, so the numbering has to move on to "Wall (2)".
    const std::set<wxString> names = {"Wall", "Wall (1)", "Pier"};
    const auto taken = [&](const wxString& name) { return names.count(name) > 0; };
    EXPECT_EQ(CopiedScanName("Wall", std::nullopt, std::nullopt, taken), "Wall");
    // The name stays although it is taken, because neither of the two neighbouring names equals
    // it. The comparison minds letter case, so "wall" does not clash with "Wall" either.
    EXPECT_EQ(CopiedScanName("Wall", wxString("Pier"), wxString("Slab"), taken), "Wall");
    EXPECT_EQ(CopiedScanName("Wall", wxString("wall"), std::nullopt, taken), "Wall");
    EXPECT_EQ(CopiedScanName("Wall", wxString("Wall"), std::nullopt, taken), "Wall (2)");
    EXPECT_EQ(CopiedScanName("Pier", std::nullopt, wxString("Pier"), taken), "Pier (1)");
}

TEST(AcceptsPastedPaths, OnlyWhatExistsAndIsUnderstood) {
    KdTest::TempFolder folder{"kd-paste"};
    const auto path = [&](const char* name) { return wxString::FromUTF8(folder.Path(name).string()); };
    folder.Write("a.zscan", "x");
    // The upper-case extension checks that the file type is recognised whatever its letter case.
    folder.Write("B.VKF", "x");
    folder.Write("notes.txt", "x");
    fs::create_directories(folder.Path("PRJ_Wall"));
    // The information file makes this folder a project; the folder Plain goes without one and is
    // refused.
    folder.Write("PRJ_Wall/ProjectInfo.jpr", "{}");
    fs::create_directories(folder.Path("Plain"));
    // The number is how many projects are selected. Scan files need exactly one as their target in
    // either kind of list, while project folders are accepted by a project list with none
    // selected.
    const struct {
        const char* name;
        std::vector<const char*> files;
        bool scanMode;
        int selected;
        bool accepted;
    } cases[] = {
        {"scan files into the one selected project", {"a.zscan", "B.VKF"}, true, 1, true},
        {"a scan list needs one selected project", {"a.zscan"}, true, 2, false},
        {"a missing scan file", {"gone.zm"}, true, 1, false},
        {"other files", {"notes.txt"}, false, 1, false},
        {"project folders into a project list", {"PRJ_Wall"}, false, 0, true},
        {"a folder without project information", {"Plain"}, false, 0, false},
        {"scan files into a project list with one selected", {"a.zscan"}, false, 1, true},
        {"scan files into a project list with none selected", {"a.zscan"}, false, 0, false},
        {"project folders into a scan list", {"PRJ_Wall"}, true, 1, false},
        {"an empty list", {}, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxArrayString paths;
        for (const char* file : c.files)
            paths.Add(path(file));
        EXPECT_EQ(AcceptsPastedPaths(paths, c.scanMode, c.selected), c.accepted);
    }
}

TEST(CanCutScans, RawFilesAndMissingFilesOnlyCopy) {
    KdTest::TempFolder folder{"kd-cut"};
    fs::create_directories(folder.Path("PRJ_Wall"));
    folder.Write("PRJ_Wall/a.zscan", "x");
    LocalProject project(nullptr, wxString::FromUTF8(folder.Path("PRJ_Wall").string()));
    const auto scan = [&](const char* name) {
        auto made = std::make_shared<NamedScan>(name);
        // The scan is made without a project. Setting one gives the bare file name a folder, which
        // decides whether its file is found.
        made->SetProject(&project);
        return made;
    };
    EXPECT_TRUE(CanCutScans({scan("a.zscan")}));
    // One missing file is enough to turn down the whole selection.
    EXPECT_FALSE(CanCutScans({scan("a.zscan"), scan("gone.zscan")}));
    // The raw file is created first, so that its type and not its absence is the reason for the
    // refusal.
    folder.Write("PRJ_Wall/raw.zm", "x");
    EXPECT_FALSE(CanCutScans({scan("a.zscan"), scan("raw.zm")}));
}

} // namespace
