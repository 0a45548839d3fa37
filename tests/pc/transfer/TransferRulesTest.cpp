#include "pc/transfer/TransferRules.h"

#include "base/project/LocalProject.h"
#include "base/project/Scan.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// A scan whose texts the test gives; it reads nothing from disk.
class GivenScan : public Scan {
public:
    // The base gets a null second argument, so this scan belongs to no project. An invalid
    // wxDateTime is allowed and stands for a scan without a date.
    GivenScan(const wxString& file, const wxString& name, const wxDateTime& date, const wxString& text)
        : Scan(file, nullptr, date) {
        // Name and comment go straight into the inherited fields, which the two read overrides
        // below hand back.
        displayName = name;
        comment = text;
    }
    wxString ReadScanName() override { return displayName; }
    // The write, store and delete overrides report failure, so a rule that tried to change a scan
    // would get false and the given texts would stay as they are.
    bool WriteScanName(const wxString&) override { return false; }
    wxString ReadComment() override { return comment; }
    bool WriteComment(const wxString&) override { return false; }
    bool StoreAudioCommentInHDF() override { return false; }
    bool ReadAudioCommentFromHDF() override { return false; }
    bool DeleteAudioComment() override { return false; }
    void Refresh() override {}
    void ReadInfo() override {}
};

// A project with a given name, object and number of scans. The scans are identical fillers, since
// the comparison needs how many there are and not what they hold.
class GivenProject : public LocalProject {
public:
    GivenProject(const wxString& folder, const wxString& name, const wxString& object, int scans)
        : LocalProject(nullptr, folder) {
        ProjectInfo info;
        info.SetProjectname(name);
        info.SetObject(object);
        SetInfo(info);
        for (int i = 0; i < scans; ++i)
            scans_.push_back(std::make_shared<GivenScan>("s.zscan", "s", wxDateTime(), ""));
    }
};

std::shared_ptr<Scan> MakeScan(const char* file, const char* name, const wxDateTime& date, const char* text) {
    return std::make_shared<GivenScan>(file, name, date, text);
}

// Reduces a comparison result to -1, 0 or 1, because the tables fix the direction and not the
// size: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(CompareScans, ColumnsAndUndatedScans) {
    // The later day has the earlier clock time, so a comparison that looked at the time of day
    // alone would get the date rows wrong.
    const wxDateTime early(1, wxDateTime::Mar, 2020, 10, 0, 0);
    const wxDateTime late(2, wxDateTime::Mar, 2020, 9, 0, 0);
    // The capitals are chosen to matter: by character code "BETA" comes before "alpha" and "Zebra"
    // before "apple", the reverse of what the name and comment rows expect.
    const auto a = MakeScan("b.zscan", "alpha", early, "Zebra");
    const auto b = MakeScan("A.zscan", "BETA", late, "apple");
    const auto undated = MakeScan("c.zscan", "Alpha", wxDateTime(), "");
    const auto undated2 = MakeScan("d.zscan", "x", wxDateTime(), "");
    // Columns 0 to 3 are name, date, file name and comment. A column without a rule, such as 7,
    // and a missing scan both compare as equal.
    const struct {
        const char* name;
        std::shared_ptr<Scan> x, y;
        int column, sign;
    } cases[] = {
        {"name without case", a, b, 0, -1},
        {"same name in other case", a, undated, 0, 0},
        {"earlier first", a, b, 1, -1},
        {"later after", b, a, 1, 1},
        {"undated before dated", undated, a, 1, -1},
        {"dated after undated", a, undated, 1, 1},
        {"undated against undated is smaller", undated, undated2, 1, -1},
        {"file name without case", a, b, 2, 1},
        {"comment without case", b, a, 3, -1},
        {"other column equal", a, b, 7, 0},
        {"missing item equal", a, nullptr, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sign(CompareScans(c.x, c.y, c.column)), c.sign) << c.name;
}

TEST(CompareProjects, ColumnsWithoutCaseAndCountsAsNumbers) {
    const auto wall = std::make_shared<GivenProject>("/p/PRJ_1", "wall", "Bridge", 10);
    const auto floor = std::make_shared<GivenProject>("/p/PRJ_2", "Floor", "bridge", 9);
    const auto unnamed = std::make_shared<GivenProject>("/p/PRJ_3", "", "", 0);
    EXPECT_GT(CompareProjects(wall, floor, 0), 0);
    EXPECT_EQ(CompareProjects(wall, floor, 1), 0);
    // As text "10" would come before "9", so this fails if the scan count is compared as a string.
    EXPECT_GT(CompareProjects(wall, floor, 5), 0) << "10 scans after 9, not as text";
    // A project without a name sorts by its folder name.
    EXPECT_LT(CompareProjects(unnamed, wall, 0), 0);
    // A missing project compares as equal, like a missing scan.
    EXPECT_EQ(CompareProjects(nullptr, wall, 0), 0);
}

// Lets a table row spell its drive list inline. A row that writes {} instead gets an empty array.
wxArrayString Roots(std::initializer_list<const char*> roots) {
    wxArrayString array;
    for (const char* root : roots)
        array.Add(root);
    return array;
}

TEST(PlanDeviceChoice, RebuildRule) {
    // Gives a volume label to one drive, so both entry forms occur: "/media/g (STICK)" with a
    // label and plain "/media/e" without.
    const auto label = [](const wxString& root) {
        return root == "/media/g" ? wxString("STICK") : wxString();
    };
    // Here previous and roots are the drives before and after the change, while selected and
    // select are entry texts, label included. A drive in roots but not in previous counts as new
    // and gets selected: from {e} to {e, g} the choice moves to g. With an empty selection the
    // plan selects nothing, even when a drive is new. An empty optional means no entry is to be
    // selected.
    const struct {
        const char* name;
        wxArrayString previous, roots;
        const char* selected;
        std::optional<wxString> select;
    } cases[] = {
        {"first fill selects nothing", {}, Roots({"/media/e"}), "", std::nullopt},
        {"new drive while dash shown", {}, Roots({"/media/e"}), "-", wxString("/media/e")},
        {"new drive replaces another", Roots({"/media/e"}), Roots({"/media/e", "/media/g"}), "/media/e",
         wxString("/media/g (STICK)")},
        {"unchanged keeps selection", Roots({"/media/e"}), Roots({"/media/e"}), "/media/e",
         wxString("/media/e")},
        {"drive gone keeps dash", Roots({"/media/e"}), {}, "-", wxString("-")},
        {"chosen drive pulled, the other stays chosen", Roots({"/media/e", "/media/g"}), Roots({"/media/g"}),
         "/media/e", wxString("/media/g (STICK)")},
        {"other drive pulled, the chosen one stays", Roots({"/media/e", "/media/g"}), Roots({"/media/g"}),
         "/media/g (STICK)", wxString("/media/g (STICK)")},
        {"chosen drive pulled, none left", Roots({"/media/e"}), {}, "/media/e", wxString("/media/e")},
        {"nothing selected, nothing new", Roots({"/media/e"}), Roots({"/media/e"}), "", std::nullopt},
    };
    for (const auto& c : cases) {
        const DeviceChoicePlan plan =
            PlanDeviceChoice(c.previous, c.roots, c.selected, "prepare new device...", label);
        EXPECT_EQ(plan.select, c.select) << c.name;
        // The plan holds the drives in order, then the dash, then the entry for preparing a
        // device: two drives give four entries with the dash at index 2. This must be an ASSERT,
        // because the lines below index into entries and would read past the end of a shorter
        // list; a failure ends the whole test, so later cases do not run.
        ASSERT_EQ(plan.entries.size(), c.roots.size() + 2) << c.name;
        EXPECT_EQ(plan.dashIndex, static_cast<int>(c.roots.size())) << c.name;
        EXPECT_EQ(plan.entries[plan.dashIndex].text, "-");
        // The last entry stands for no drive and therefore carries no root.
        EXPECT_FALSE(plan.entries.back().root);
        for (size_t i = 0; i < c.roots.size(); ++i)
            EXPECT_EQ(plan.entries[i].root, c.roots[i]) << c.name;
    }
}

TEST(CheckArchiveFolder, NestedProjectsFolderAndSameFolder) {
    KdTest::TempFolder folder("kd-archive");
    const fs::path archive = folder.Path("archive");
    // Both spellings, "Projects" and "PROJECTS", exist on disk, as does a folder that merely
    // contains the word in its name. The "new" and "PRJ_1" paths are not created, so their answers
    // come from the path text without the folder being there.
    fs::create_directories(archive / "Projects");
    fs::create_directories(folder.Path("MyProjectsOld"));
    fs::create_directories(folder.Path("archive2/PROJECTS"));
    const wxString archiveText = wxString::FromUTF8(archive.string());
    const struct {
        const char* name;
        wxString text;
        ArchiveFolderCheck::Result result;
        wxString folder;
    } cases[] = {
        {"same as now", archiveText, ArchiveFolderCheck::Result::Unchanged, ""},
        {"projects folder gives parent", archiveText + "/Projects", ArchiveFolderCheck::Result::Accepted,
         archiveText},
        {"projects folder in other case", archiveText + "2/PROJECTS", ArchiveFolderCheck::Result::Accepted,
         archiveText + "2"},
        {"inside a longer name", wxString::FromUTF8(folder.Path("MyProjectsOld").string()),
         ArchiveFolderCheck::Result::Nested, ""},
        {"below a projects folder", archiveText + "/Projects/PRJ_1", ArchiveFolderCheck::Result::Nested, ""},
        {"a new folder", archiveText + "/new", ArchiveFolderCheck::Result::Accepted, archiveText + "/new"},
    };
    for (const auto& c : cases) {
        // The second argument is the archive folder in use now. It is filled for one case, picked
        // by its name, so renaming that row breaks it. The std::string makes this a comparison of
        // text, not of pointers.
        const ArchiveFolderCheck check =
            CheckArchiveFolder(c.text, c.name == std::string("same as now") ? archiveText : "");
        EXPECT_EQ(check.result, c.result) << c.name;
        // The folder has a meaning just for accepted input; the empty strings in the other rows
        // are fillers and are not compared.
        if (c.result == ArchiveFolderCheck::Result::Accepted) {
            EXPECT_EQ(check.folder, c.folder) << c.name;
        }
    }
    EXPECT_TRUE(IsSameFolder(archiveText, archiveText + "/Projects/.."));
    EXPECT_FALSE(IsSameFolder(archiveText, archiveText + "/Projects"));
    // Two empty paths name no folder, so they do not count as the same one.
    EXPECT_FALSE(IsSameFolder("", ""));
}

TEST(ScanToolTip, ReportViewCutsLongCommentsLargePreviewsAddTheDate) {
    const wxString fifty(50, 'c');
    const wxString fiftyOne = fifty + "d";
    // Day, month, hour, minute and second are single digits, so the expected tips also prove the
    // padding with zeros.
    const wxDateTime date(5, wxDateTime::Jan, 2026, 9, 7, 3);
    // The limit is 50 characters with the dots counted in: 51 become 47 plus "...", which is 50
    // again. The large view does not cut, and puts the date directly before the comment with no
    // separator. An invalid date adds nothing.
    const struct {
        const char* name;
        wxString comment;
        wxDateTime date;
        bool large;
        wxString tip;
    } cases[] = {
        {"empty", "", date, false, ""},
        {"fifty stay", fifty, date, false, fifty},
        {"fifty-one are cut", fiftyOne, date, false, wxString(47, 'c') + "..."},
        {"large with date", "Wall", date, true, "2026-01-05 09:07:03Wall"},
        {"large keeps a long comment", fiftyOne, date, true, "2026-01-05 09:07:03" + fiftyOne},
        {"large without date", "Wall", wxDateTime(), true, "Wall"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanToolTip(c.comment, c.date, c.large), c.tip) << c.name;
}

TEST(DropAnswer, MovesBetweenSidesNeedShiftAndOnlyThePanelsOwnDragsAreTaken) {
    // Builds a drag of scans with the two flags that decide between copy and move. The variants
    // below start from such a drag and change what their case is about, leaving the other fields
    // at DragOver's defaults.
    const auto scans = [](bool otherSide, bool shift) {
        DragOver drag;
        drag.scans = true;
        drag.otherSide = otherSide;
        drag.shift = shift;
        return drag;
    };
    // Differs from the first table row in panelDrag alone, so the refusal must come from that
    // flag.
    DragOver fromFileManager = scans(true, false);
    fromFileManager.panelDrag = false;
    DragOver ontoItself = scans(false, false);
    ontoItself.ontoSourceList = true;
    DragOver ontoProjectRow = scans(true, false);
    ontoProjectRow.ontoProjects = true;
    DragOver ontoOwnProject = ontoProjectRow;
    ontoOwnProject.otherSide = false;
    ontoOwnProject.ontoOwnProject = true;
    DragOver ontoNoRow = ontoProjectRow;
    ontoNoRow.rowUnderMouse = false;
    // With scans left unset, the drag carries projects.
    DragOver projects;
    projects.ontoProjects = true;
    projects.otherSide = true;
    DragOver projectsOntoScans;
    // The proposed value is what the drag would do by itself. Between the sides a move is lowered
    // to a copy unless Shift is held, but Shift does not raise a proposed copy to a move.
    // wxDragNone refuses the drop.
    const struct {
        const char* name;
        DragOver drag;
        wxDragResult proposed;
        wxDragResult answer;
    } cases[] = {
        {"device to archive copies a proposed move", scans(true, false), wxDragMove, wxDragCopy},
        {"with Shift it moves", scans(true, true), wxDragMove, wxDragMove},
        {"a proposed copy stays one with Shift", scans(true, true), wxDragCopy, wxDragCopy},
        {"within a side the proposal stands", scans(false, false), wxDragMove, wxDragMove},
        {"within a side a copy stands", scans(false, false), wxDragCopy, wxDragCopy},
        {"not from this panel", fromFileManager, wxDragCopy, wxDragNone},
        {"onto the list it came from", ontoItself, wxDragMove, wxDragNone},
        {"scans onto another project", ontoProjectRow, wxDragMove, wxDragCopy},
        {"scans onto their own project", ontoOwnProject, wxDragMove, wxDragNone},
        {"scans onto no project row", ontoNoRow, wxDragCopy, wxDragNone},
        {"projects onto a project list", projects, wxDragMove, wxDragCopy},
        {"projects onto a scan list", projectsOntoScans, wxDragCopy, wxDragNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropAnswer(c.drag, c.proposed), c.answer) << c.name;
}

} // namespace

TEST(NextInTabCycle, SkipsWhatCannotBeReachedAndGoesRoundTheEnds) {
    // Positions 0, 2 and 3 can be reached. Forward from 3, position 4 is skipped and the search
    // wraps to 0. A current of -1 means outside the cycle: forward then starts at 0, and backward
    // starts at the end, skips 4 and gives 3.
    const std::vector<bool> reachable = {true, false, true, true, false};
    const struct {
        int current;
        bool forward;
        int next;
    } cases[] = {
        {0, true, 2},  {2, true, 3},   {3, true, 0},  // round the end, past the unreachable last
        {0, false, 3}, {3, false, 2},  {2, false, 0}, // backwards, round the start
        {-1, true, 0}, {-1, false, 3}, {1, true, 2},  // from outside the cycle or from a hidden one
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextInTabCycle(reachable, c.current, c.forward), c.next) << c.current << " " << c.forward;
    // With nothing reachable the answer is -1, so the search has to stop after one round. An empty
    // list must give -1 too, without a remainder by its zero size. A lone reachable position leads
    // back to itself.
    EXPECT_EQ(NextInTabCycle({false, false}, 0, true), -1);
    EXPECT_EQ(NextInTabCycle({}, -1, false), -1);
    EXPECT_EQ(NextInTabCycle({true}, 0, true), 0);
}
