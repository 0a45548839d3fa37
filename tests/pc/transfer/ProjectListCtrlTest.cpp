/*
 * Checks the project and scan lists: sorting by header clicks, column widths in the normal and
 * compact view, saving and loading that layout, and the row texts made from projects and scans.
 * The lists are built in a test frame and driven through their methods and hand-made events; they
 * are not deleted here, since a wxWidgets parent window deletes its children. The tests set the
 * columns before they add rows, apply widths or load a layout. After SetCompact, ApplyColumnWidths
 * puts the chosen view's widths on the screen.
 */
#include "pc/transfer/ProjectListCtrl.h"
#include "base/project/LocalProject.h"
#include "pc/shell/SettingsStore.h"
#include "tests/pc/wx/GuiEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <fstream>
#include <sstream>

namespace {

using KdGuiTest::TestFrame;

// A scan whose file is never read: name and comment live in memory.
class MemoryScan : public Scan {
public:
    MemoryScan(const wxString& fileName, Project* project, const wxDateTime& date)
        : Scan(fileName, project, date) {}
    wxString ReadScanName() override { return {}; }
    // The writing calls report success without touching a disk, so setting a name or comment is
    // not turned down for lack of a file.
    bool WriteScanName(const wxString&) override { return true; }
    // Gives back the member the base class keeps, so a comment once set survives being read again.
    wxString ReadComment() override { return comment; }
    bool WriteComment(const wxString&) override { return true; }
    bool StoreAudioCommentInHDF() override { return true; }
    bool ReadAudioCommentFromHDF() override { return true; }
    bool DeleteAudioComment() override { return true; }
    void Refresh() override {}
    void ReadInfo() override {}
};

wxString HeaderText(ListCtrl& list, int column) {
    wxListItem item;
    // GetColumn fills in just the fields the mask names, so without this the text would stay
    // empty.
    item.SetMask(wxLIST_MASK_TEXT);
    list.GetColumn(column, item);
    return item.GetText();
}

// Handles a made-up header click at once, with no pointer or event loop, so the caller can check
// the new order on its next line.
void ClickColumn(ListCtrl& list, int column) {
    wxListEvent click(wxEVT_LIST_COL_CLICK, list.GetId());
    click.m_col = column;
    list.GetEventHandler()->ProcessEvent(click);
}

// The numbers are the widths in the normal and in the compact view; a compact width of 0 hides the
// column there.
const std::vector<ListCtrlColumn> kProjectColumns = {{"Name", 120, 80},   {"Object", 100, 0},
                                                     {"Location", 90, 0}, {"Operator", 90, 0},
                                                     {"Customer", 90, 0}, {"Scans", 50, 40}};

TEST(ListCtrl, SortArrowsFollowTheClickedColumn) {
    TestFrame frame;
    auto* list = new ProjectListCtrl(frame.Get(), wxID_ANY);
    list->SetColumns(kProjectColumns);
    const wxString up = wxString(wxUniChar(0x25B2)) + " ";
    const wxString down = wxString(wxUniChar(0x25BC)) + " ";
    ClickColumn(*list, 1);
    EXPECT_EQ(HeaderText(*list, 1), up + "Object");
    EXPECT_TRUE(list->IsAscending());
    ClickColumn(*list, 1);
    EXPECT_EQ(HeaderText(*list, 1), down + "Object");
    EXPECT_FALSE(list->IsAscending());
    // A newly clicked column starts ascending, whatever direction the last one had, and the old
    // column loses its arrow.
    ClickColumn(*list, 2);
    EXPECT_TRUE(list->IsAscending());
    EXPECT_EQ(HeaderText(*list, 1), "Object");
    EXPECT_EQ(HeaderText(*list, 2), up + "Location");
    EXPECT_EQ(HeaderText(*list, 0), "Name");
}

TEST(ListCtrl, LayoutRoundTripKeepsBothViewsWidths) {
    KdTest::TempFolder folder;
    SettingsStore store(folder.Path("settings.conf"));
    TestFrame frame;
    {
        auto* list = new ProjectListCtrl(frame.Get(), wxID_ANY);
        list->SetSettingsGroup("ListArchiveProjects/");
        list->SetColumns(kProjectColumns);
        // The widths differ from the defaults in both views, 150 instead of 120 and 60 instead of
        // 80, so a layout that falls back to defaults shows up.
        list->SetColumnWidth(0, 150);
        // Takes the widths on screen into the current view's set. It has to run before the switch
        // to compact, or the 150 would be lost to that view's widths.
        list->StoreColumnWidths();
        list->SetCompact(true);
        list->ApplyColumnWidths();
        EXPECT_EQ(list->GetColumnWidth(0), 80);
        list->SetColumnWidth(0, 60);
        list->StoreColumnWidths();
        // The first click sorts column 3 ascending and the second turns it to descending, which is
        // the order expected after loading.
        ClickColumn(*list, 3);
        ClickColumn(*list, 3);
        list->SaveLayout(store.Config());
    }
    std::ifstream in(folder.Path("settings.conf"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[ListArchiveProjects/columns]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Normal-0=150"), std::string::npos);
    EXPECT_NE(text.str().find("Compact-0=60"), std::string::npos);

    SettingsStore reopened(folder.Path("settings.conf"));
    auto* loaded = new ProjectListCtrl(frame.Get(), wxID_ANY);
    loaded->SetSettingsGroup("ListArchiveProjects/");
    loaded->SetColumns(kProjectColumns);
    loaded->LoadLayout(reopened.Config());
    EXPECT_EQ(loaded->GetSortColumn(), 3);
    EXPECT_FALSE(loaded->IsAscending());
    EXPECT_EQ(HeaderText(*loaded, 3), wxString(wxUniChar(0x25BC)) + " Operator");
    // A newly made list is in the normal view, so the 150 shows first and the 60 appears after the
    // switch.
    EXPECT_EQ(loaded->GetColumnWidth(0), 150);
    loaded->SetCompact(true);
    loaded->ApplyColumnWidths();
    EXPECT_EQ(loaded->GetColumnWidth(0), 60);
}

TEST(ListCtrl, ShareColumnWidthsScalesDownOnlyWhatDoesNotFit) {
    struct Case {
        const char* name;
        std::vector<int> widths;
        int available;
        std::vector<int> expected;
    };
    // Worked case: 260 and 150 make 410 for 300 pixels, so the first gets 260 * 300 / 410 = 190
    // and the last shown column takes the remaining 110. Three times 100 in 200 gives 66, 66 and
    // then 68.
    const Case cases[] = {
        {"fits: unchanged", {100, 0, 50}, 200, {100, 0, 50}},
        {"exactly fits", {150, 50}, 200, {150, 50}},
        {"too wide: in proportion, hidden stay hidden", {260, 150, 0, 0}, 300, {190, 110, 0, 0}},
        {"rounding goes to the last shown column", {100, 100, 100}, 200, {66, 66, 68}},
        {"one column", {500}, 120, {120}},
        {"no room at all: unchanged", {100, 100}, 0, {100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareColumnWidths(c.widths, c.available), c.expected) << c.name;
}

// The device side's project list when a stick is chosen on a small screen:
// both compact columns show within the list.
TEST(ListCtrl, CompactColumnsShareANarrowList) {
    TestFrame frame;
    auto* list = new ProjectListCtrl(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(300, 200));
    // The normal widths add up to 560 and the compact ones to 410, both more than the 300 pixel
    // list, yet just the compact view is shrunk to fit.
    list->SetColumns({{"Name", 200, 260}, {"Object", 170, 150}, {"Location", 190, 0}});
    for (const bool compact : {false, true}) {
        list->SetCompact(compact);
        list->ApplyColumnWidths();
        int sum = 0;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            sum += list->GetColumnWidth(column);
        if (!compact) {
            EXPECT_GT(sum, list->GetClientSize().x) << "the normal view scrolls";
            continue;
        }
        EXPECT_LE(sum, list->GetClientSize().x);
        // The shrunken columns must still be wider than their headings, or the titles would be cut
        // off.
        for (int column = 0; column < 2; ++column)
            EXPECT_GT(list->GetColumnWidth(column), list->GetTextExtent(HeaderText(*list, column)).x)
                << column;
        EXPECT_EQ(list->GetColumnWidth(2), 0);
    }
}

TEST(ListCtrl, InvertSelectionAndProjectRows) {
    TestFrame frame;
    auto* list = new ProjectListCtrl(frame.Get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->SetColumns(kProjectColumns);
    // Seven scan files that are never read, so that the project lists seven.
    const KdTest::TempFolder bridge;
    for (int number = 1; number <= 7; ++number)
        bridge.Write(wxString::Format("RS_%d.zscan", number).ToStdString(), "");
    auto named = std::make_shared<LocalProject>(nullptr, bridge.Path().string());
    named->LoadScans(nullptr);
    ProjectInfo info;
    info.SetProjectname("Bridge A  ");
    info.SetObject("Pier 3");
    named->SetInfo(info);
    list->AppendItem(named);
    // Projects without a stored name are shown by the last part of their folder, and an empty path
    // leaves "?".
    list->AppendItem(std::make_shared<LocalProject>(nullptr, "/data/Projects/Tunnel"));
    list->AppendItem(std::make_shared<LocalProject>(nullptr, ""));
    list->AppendItem(std::make_shared<LocalProject>(nullptr, "/data/Projects/D"));
    list->AppendItem(std::make_shared<LocalProject>(nullptr, "/data/Projects/E"));
    EXPECT_EQ(list->GetItemText(0, 0), "Bridge A");
    EXPECT_EQ(list->GetItemText(0, 1), "Pier 3");
    EXPECT_EQ(list->GetItemText(0, 5), "7");
    EXPECT_EQ(list->GetItemText(1, 0), "Tunnel");
    EXPECT_EQ(list->GetItemText(2, 0), "?");

    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Rows 1 and 3 were selected, so afterwards rows 0, 2 and 4 are.
    list->InvertSelection();
    for (long row = 0; row < 5; ++row)
        EXPECT_EQ(list->GetItemState(row, wxLIST_STATE_SELECTED) != 0, row % 2 == 0) << row;

    wxString paths;
    list->AppendPathToText(*list->GetItem(0), paths);
    list->AppendPathToText(*list->GetItem(1), paths);
    // A semicolon separates the paths, with none before the first.
    EXPECT_EQ(paths, wxString(bridge.Path().string()) + ";/data/Projects/Tunnel");
    // Five rows end at index 4, so both -1 and 5 lie outside and give null instead of an item.
    EXPECT_EQ(list->GetItem(-1), nullptr);
    EXPECT_EQ(list->GetItem(5), nullptr);
}

TEST(ListCtrl, ScanRowsShowDateAndOneLineComment) {
    TestFrame frame;
    auto* list = new ScanListCtrl(frame.Get(), wxID_ANY);
    list->SetColumns({{"Name", 120, 80}, {"Date", 140, 80}, {"File", 120, 0}, {"Comment", 200, 0}});
    LocalProject project(nullptr, "/data/Projects/Bridge");
    auto scan = std::make_shared<MemoryScan>("Wall.zscan", &project,
                                             wxDateTime(3, wxDateTime::May, 2012, 14, 22, 10));
    // The line break becomes a blank, since a list row has one line of text.
    scan->SetComment("first line\nsecond line", false);
    list->AppendItem(scan);
    // A default wxDateTime is invalid, which the date column shows as "-".
    list->AppendItem(std::make_shared<MemoryScan>("Floor.zscan", &project, wxDateTime()));
    EXPECT_EQ(list->GetItemText(0, 1), "2012-05-03 14:22:10");
    EXPECT_EQ(list->GetItemText(0, 2), "Wall.zscan");
    EXPECT_EQ(list->GetItemText(0, 3), "first line second line");
    EXPECT_EQ(list->GetItemText(1, 1), "-");
    wxString paths;
    list->AppendPathToText(*list->GetItem(0), paths);
    EXPECT_TRUE(list->HasPath(*list->GetItem(0), paths));
}

TEST(ListCtrl, CreatableByName) {
    // The lookup by name works when the class is registered with wxWidgets' run-time class
    // information and can be made without arguments.
    wxObject* object = wxCreateDynamicObject("ListCtrl");
    ASSERT_NE(object, nullptr);
    delete object;
}

} // namespace
