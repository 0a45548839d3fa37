// The log grid in a shown frame, with real keys from the X server.

#include "pc/wx/WxLogView.h"
#include "common/LogMsg.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

using KdGuiTest::Pump;
using KdGuiTest::TestFrame;

// Sends a message through LogRow::FromMsg to get a row. The levels are registered here because
// this fixture, unlike FrameTest, doesn't do so in SetUp.
LogRow Row(int level, const std::string& tag, const std::string& text) {
    Log::RegisterLevels();
    return LogRow::FromMsg(Log::Msg("file.cpp", 1, "f", Log::Level(level), tag, text));
}

class WxLogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = new WxLogView(frame_.Get(), 11085);
        // With proportion 1 and wxEXPAND the grid takes the whole client area of the frame.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view_, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Layout();
        Pump();
    }

    // Real key presses on the focused grid.
    void Keys(const std::vector<std::pair<int, int>>& keys) {
        // Simulated keys go to the window that has the focus, so the grid takes it and the event
        // loop runs before the first key is sent.
        view_->SetFocus();
        KdGuiTest::PointAt(*view_);
        Pump();
        wxUIActionSimulator input;
        for (const auto& [key, modifiers] : keys) {
            input.Char(key, modifiers);
            // Each key is given time to be handled before the next one: Ctrl+A must have selected
            // the rows by the time Ctrl+C copies them.
            Pump(100);
        }
    }

    TestFrame frame_;
    // Belongs to the frame, which deletes its child windows; the tests don't delete it.
    WxLogView* view_ = nullptr;
};

TEST_F(WxLogViewTest, RowsCarryTheColourOfTheirLevel) {
    // Error and fatal share one red, and level 9, which has no name, gets the same white as debug.
    view_->AppendRows({Row(1, "A", "debug"), Row(2, "B", "info"), Row(3, "C", "warning"),
                       Row(4, "D", "error"), Row(5, "E", "fatal"), Row(9, "F", "unnamed level")});
    ASSERT_EQ(view_->GetNumberRows(), 6);
    const wxColour expected[] = {wxColour(255, 255, 255), wxColour(0, 255, 64),  wxColour(255, 255, 0),
                                 wxColour(255, 64, 48),   wxColour(255, 64, 48), wxColour(255, 255, 255)};
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(view_->GetCellBackgroundColour(row, column), expected[row]) << row << "," << column;
    // The columns are time, level, thread, tag and text, counted from 0, so column 1 is the level
    // name and column 4 the text.
    EXPECT_EQ(view_->GetCellValue(1, 1), "info");
    EXPECT_EQ(view_->GetCellValue(5, 1), "<invalid>");
    EXPECT_EQ(view_->GetCellValue(3, 3), "D");
    EXPECT_EQ(view_->GetCellValue(4, 4), "fatal");
    EXPECT_EQ(view_->GetColLabelValue(2), "threadID");
}

TEST_F(WxLogViewTest, BatchesWidenTheColumnsAsOneFitOverAllRowsWould) {
    // The longest text stands in the middle batch: the columns have to grow for it and must not
    // shrink again when the shorter third batch arrives.
    const std::vector<LogRow> batches[] = {
        {Row(2, "Lua", "short")},
        {Row(4, "MainFrame", "a much longer text than the first one")},
        {Row(3, "x", "mid length text")},
    };
    std::vector<LogRow> all;
    for (const auto& batch : batches) {
        view_->AppendRows(batch);
        all.insert(all.end(), batch.begin(), batch.end());
    }
    // A second grid gets the same rows in a single call, so its widths are what the three separate
    // calls must add up to.
    auto* whole = new WxLogView(frame_.Get(), wxID_ANY);
    whole->AppendRows(all);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(view_->GetColSize(column), whole->GetColSize(column)) << column;
    // This makes wxGrid measure every row itself, which checks both grids against a full fit. The
    // argument false keeps the fitted widths from becoming the minimum widths.
    whole->AutoSizeColumns(false);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(view_->GetColSize(column), whole->GetColSize(column)) << column;
    whole->Destroy();
}

TEST_F(WxLogViewTest, CtrlAThenCtrlCCopiesEveryRowTabSeparated) {
    const std::vector<LogRow> rows = {Row(2, "Lua", "first"), Row(4, "MainFrame", "second")};
    view_->AppendRows(rows);
    Keys({{'A', wxMOD_CONTROL}, {'C', wxMOD_CONTROL}});
    // The clipboard can be read only while it is open, and it must be closed again before others
    // can use it.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    // Rows are joined by a newline with none after the last, so a single row would give just its
    // five fields with four tabs between them.
    std::string expected;
    for (const LogRow& row : rows)
        expected += (expected.empty() ? "" : "\n") + row.time + "\t" + row.level + "\t" + row.thread + "\t" +
                    row.tag + "\t" + row.text;
    EXPECT_EQ(data.GetText().utf8_string(), expected);
}

TEST_F(WxLogViewTest, CopyWithNothingSelectedGivesEmptyText) {
    view_->AppendRows({Row(2, "Lua", "first")});
    view_->ClearSelection();
    view_->CopySelection();
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    // Success here shows that the copy did put a text on the clipboard, though an empty one,
    // rather than leaving it without text.
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "");
}

TEST_F(WxLogViewTest, KeysNeitherMoveNorEdit) {
    // Three rows give Down and Page Down somewhere to go from row 0; in a grid with one row the
    // cursor would stay put anyway.
    view_->AppendRows({Row(2, "a", "one"), Row(2, "b", "two"), Row(2, "c", "three")});
    view_->SetGridCursor(0, 0);
    // In an editable wxGrid, typing a letter such as x opens the cell editor, so this key covers
    // the editing half of the test.
    Keys({{WXK_DOWN, wxMOD_NONE}, {WXK_RIGHT, wxMOD_NONE}, {WXK_PAGEDOWN, wxMOD_NONE}, {'x', wxMOD_NONE}});
    EXPECT_EQ(view_->GetGridCursorRow(), 0);
    EXPECT_EQ(view_->GetGridCursorCol(), 0);
    EXPECT_FALSE(view_->IsEditable());
    EXPECT_FALSE(view_->IsCellEditControlEnabled());
    EXPECT_EQ(view_->GetCellValue(0, 4), "one");
}

TEST_F(WxLogViewTest, ClearEmptiesTheView) {
    view_->AppendRows({Row(2, "a", "one"), Row(3, "b", "two")});
    view_->Clear();
    EXPECT_EQ(view_->GetNumberRows(), 0);
}

} // namespace
