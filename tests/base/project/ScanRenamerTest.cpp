#include "base/project/ScanRenamer.h"

#include "base/project/LocalProject.h"
#include "base/project/Scan.h"
#include "tests/base/project/ProjectFolder.h"

#include <gtest/gtest.h>

// Renaming a scan from its list: a name another scan of the project shows is
// refused, naming it, and leaves the scan and its file as they were.
namespace {
namespace fs = std::filesystem;

TEST(ScanRenamer, AnotherScansNameIsRefusedAndAFreeOrOwnNameIsTaken) {
    const struct {
        const char* behaviour;
        const char* renamed; // file of the scan renamed
        const char* typed;
        ScanRenamer::Outcome outcome;
        const char* name; // the renamer's name
        const char* file; // the scan's file afterwards
    } cases[] = {
        {"another scan's name", "RS_123456789_000012.zscan", "Wall", ScanRenamer::Outcome::Taken, "Wall",
         "RS_123456789_000012.zscan"},
        {"another scan's name in another case with blanks", "RS_123456789_000012.zscan", " wALL\t",
         ScanRenamer::Outcome::Taken, "wALL", "RS_123456789_000012.zscan"},
        {"another scan's file name, which it shows", "RS_123456789_000013_Wall.zscan", "rs_123456789_000012",
         ScanRenamer::Outcome::Taken, "rs_123456789_000012", "RS_123456789_000013_Wall.zscan"},
        {"a free name", "RS_123456789_000012.zscan", " Floor ", ScanRenamer::Outcome::Renamed, "Floor",
         "RS_123456789_000012_Floor.zscan"},
        {"its own name in another case", "RS_123456789_000013_Wall.zscan", "WALL",
         ScanRenamer::Outcome::Renamed, "WALL", "RS_123456789_000013_WALL.zscan"},
    };
    for (const auto& c : cases) {
        const ProjectFolder folder;
        folder.Add("scans/RS_123456789_000012.zscan");
        folder.Add("scans/RS_123456789_000013_Wall.zscan");
        LocalProject project(nullptr, wxString::FromUTF8(folder.Path().string()));
        ASSERT_TRUE(project.LoadScans(nullptr));
        ASSERT_EQ(project.GetScanCount(), 2);
        const auto scan = project.FindScanByBaseName(wxString(c.renamed).BeforeLast('.'));
        ASSERT_TRUE(scan) << c.behaviour;
        const wxString before = scan->GetName();

        ScanRenamer renamer;
        EXPECT_EQ(renamer.Rename(*scan, c.typed), c.outcome) << c.behaviour;
        EXPECT_EQ(renamer.GetName(), c.name) << c.behaviour;
        EXPECT_EQ(scan->GetFileName(), c.file) << c.behaviour;
        EXPECT_TRUE(fs::is_regular_file(folder.Path() / c.file)) << c.behaviour;
        EXPECT_EQ(scan->GetName(), c.outcome == ScanRenamer::Outcome::Taken ? before : wxString(c.name))
            << c.behaviour;
        ASSERT_TRUE(project.LoadScans(nullptr));
        EXPECT_EQ(project.GetScanCount(), 2) << c.behaviour;
    }
}

} // namespace
