/*
 * Tests the annotation page and the drillhole page with one set of tests, run once for each kind.
 * Every test works on its own copy of a sample scan, opened in a frame with the side bar and
 * cleared of its markers. Input comes from simulated mouse and keyboard or from direct model
 * calls, and results are read from the list, the toolbar and the model. Positions are given as
 * offsets in millimetres from the lower end of each axis, so the tests do not depend on where the
 * scan lies. Pumps between steps let the page catch up with the model.
 */
#include "pc/workspace/PropertiesMarkers.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "common/UnitsSelector.h"
#include "pc/workspace/MarkerEditDialog.h"
#include "pc/workspace/VisuControls.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/SpinCtrlDbl.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using KdGuiTest::Pump;

// The ids and model operations of one page, as the tests reach them.
struct PageKind {
    const char* name;
    int page, button, add, remove, removeAll, edit, list;
    // Chooses between the annotation and drillhole calls of the model; it also means that the
    // markers have a depth and the list a column for it.
    bool annotations;
};

// The values follow the order of the fields in PageKind: page, button, add, remove, removeAll,
// edit, list.
const PageKind Annotations{"annotations",
                           PropertiesAnnotations::ID,
                           VisuControls::ID_ANNOTATIONS,
                           PropertiesAnnotations::ID_ADD,
                           PropertiesAnnotations::ID_DELETE,
                           PropertiesAnnotations::ID_DELETE_ALL,
                           PropertiesAnnotations::ID_EDIT,
                           PropertiesAnnotations::ID_LIST,
                           true};
const PageKind Drillholes{"drillholes",
                          PropertiesDrillHoles::ID,
                          VisuControls::ID_DRILLHOLES,
                          PropertiesDrillHoles::ID_ADD,
                          PropertiesDrillHoles::ID_DELETE,
                          PropertiesDrillHoles::ID_DELETE_ALL,
                          PropertiesDrillHoles::ID_EDIT,
                          PropertiesDrillHoles::ID_LIST,
                          false};

// Runs `input` in the next marker edit dialog once its loop runs; the
// dialog still open five seconds later ends with Cancel.
class EditDialogDriver : public wxModalDialogHook {
public:
    // Registered from construction to destruction, so a driver that is a local variable covers the
    // dialogs opened in the rest of its scope.
    explicit EditDialogDriver(std::function<void(MarkerEditDialog&)> input) : input_(std::move(input)) {
        Register();
    }
    ~EditDialogDriver() override { Unregister(); }
    EditDialogDriver(const EditDialogDriver&) = delete;
    EditDialogDriver& operator=(const EditDialogDriver&) = delete;

    // Counts marker edit dialogs only, so a test can also prove that none was opened.
    int opened = 0;

protected:
    // Called before a dialog's modal loop starts, so nothing can be typed yet; the timers fire
    // once the loop runs. Returning wxID_NONE lets the dialog open as usual, while another value
    // would become its result without showing it.
    int Enter(wxDialog* dialog) override {
        auto* edit = dynamic_cast<MarkerEditDialog*>(dialog);
        if (!edit)
            return wxID_NONE;
        ++opened;
        start_.Bind(wxEVT_TIMER, [this, edit](wxTimerEvent&) { input_(*edit); });
        // Keeps a test from hanging when its input fails to close the dialog. EndModal may be
        // called only while the dialog is modal, hence the check.
        stop_.Bind(wxEVT_TIMER, [edit](wxTimerEvent&) {
            if (edit->IsModal())
                edit->EndModal(wxID_CANCEL);
        });
        start_.StartOnce(300);
        stop_.StartOnce(5000);
        return wxID_NONE;
    }
    // Once the dialog ends its pointer may no longer be used, so neither timer may fire after
    // this.
    void Exit(wxDialog*) override {
        start_.Stop();
        stop_.Stop();
    }

private:
    std::function<void(MarkerEditDialog&)> input_;
    wxTimer start_;
    wxTimer stop_;
};

// Holds the copied scan, the frame with the side bar and the page under test, and offers helpers
// that place the cursor, add markers, click tools and rows, and read the list. The destructor puts
// back the units and closes the scan, because both live in objects shared with other tests.
class PropertiesMarkersTest : public ::testing::TestWithParam<PageKind> {
protected:
    PropertiesMarkersTest() {
        // The tests change markers and one of them writes them to the file, so they work on a copy
        // and leave the shared sample as it is.
        std::filesystem::copy_file(WorkspaceTest::GetFiles().scan, scan_);
        // The page is built before the scan opens, as in the program.
        page_ = wxDynamicCast(frame_.Page().FindWindow(Kind().page), PropertiesMarkers);
        Open(scan_);
        // With no page the list stays null, and the first test reports the missing page.
        list_ = page_ ? page_->GetList() : nullptr;
    }
    ~PropertiesMarkersTest() override {
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
        WorkspaceTest::OpenScan({});
    }

    // Opens the scan without its own markers and notes where the cursor can go.
    void Open(const std::filesystem::path& scan) {
        WorkspaceTest::OpenScan(scan);
        model_->RemoveAllAnnotations();
        model_->RemoveAllDrillholes();
        // Setter and getter of each axis, in the order X, Y, depth that bounds_ and At use.
        const std::pair<void (ModelBase::*)(double), double (ModelBase::*)() const> axes[] = {
            {&ModelBase::SetCursorX, &ModelBase::GetCursorX},
            {&ModelBase::SetCursorY, &ModelBase::GetCursorY},
            {&ModelBase::SetCursorZ, &ModelBase::GetCursorZ}};
        // Asks for a position far outside the scan and reads back where the cursor stopped, which
        // relies on the model limiting it to the scan. The lower end goes to an even index and the
        // upper end to the odd one after it: axis 1, end 1 is bounds_[3], the largest Y.
        for (int axis = 0; axis < 3; ++axis)
            for (int end = 0; end < 2; ++end) {
                (model_->*axes[axis].first)(end == 0 ? -1e6 : 1e6);
                bounds_[2 * axis + end] = (model_->*axes[axis].second)();
            }
        Pump(30);
    }
    static const PageKind& Kind() { return GetParam(); }
    bool WithZ() const { return Kind().annotations; }

    // Opens the page with a real click on its side-bar button.
    void OpenPage() {
        // The page starts hidden, and its tools and rows can be clicked only after this.
        KdGuiTest::ClickOn(*frame_.Page().FindWindow(Kind().button));
        Pump(100);
    }

    // Includes slots freed by deleting single markers: after 20 were added and 2 deleted, Count is
    // still 20 while Placed is 18.
    int Count() const { return WithZ() ? model_->GetAnnotationCount() : model_->GetDrillholeCount(); }
    int Placed() const {
        return WithZ() ? model_->GetPlacedAnnotationCount() : model_->GetPlacedDrillholeCount();
    }
    int AtCursor() const {
        return WithZ() ? model_->FindAnnotationAtCursor() : model_->FindDrillholeAtCursor();
    }
    // A place inside the scan on whole millimetres, as the edit dialog
    // stores it: the offset in mm from the lower end of the axis (0 X, 1 Y,
    // 2 depth).
    double At(int axis, double offset) const { return std::round(bounds_[2 * axis] + offset); }
    // Takes offsets, not positions: with a lower end of -5.4, an offset of 100 puts the cursor at
    // 95. An offset beyond the scan ends at its edge.
    void PlaceCursor(double x, double y, double z = 20.0) {
        model_->SetCursorX(At(0, x));
        model_->SetCursorY(At(1, y));
        model_->SetCursorZ(At(2, z));
        Pump(30);
    }
    // Adds through the model without the toolbar, so it needs no open page and takes no notice of
    // whether the add tool is enabled.
    void AddAt(double x, double y, double z = 20.0) {
        PlaceCursor(x, y, z);
        if (WithZ())
            model_->AddAnnotationAtCursor();
        else
            model_->AddDrillholeAtCursor();
        Pump(30);
    }
    // Markers at the scan's nearest and farthest corners.
    void AddAtBothEnds() {
        AddAt(0, 0, 0);
        PlaceCursor(1e6, 1e6, 1e6);
        // Offsets count from the lower end, so the length of an axis leads to its upper end: from
        // -10 to 990 the offset is 1000, and At gives 990.
        AddAt(bounds_[1] - bounds_[0], bounds_[3] - bounds_[2], bounds_[5] - bounds_[4]);
        ASSERT_EQ(list_->GetItemCount(), 2);
    }
    // Drillholes have no depth, so their third value stays 0.
    std::array<double, 3> Position(int index) const {
        std::array<double, 3> p{};
        if (WithZ())
            model_->GetAnnotation(index)->GetPosition(p[0], p[1], p[2]);
        else
            model_->GetDrillhole(index)->GetPosition(p[0], p[1]);
        return p;
    }

    // The enabled state is set by update handlers that normally wait for idle time. Running them
    // first makes the answer fit the cursor and markers of this moment.
    bool ToolEnabled(int id) {
        page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return page_->GetToolBar()->GetToolEnabled(id);
    }
    // Clicks the middle of a tool. The toolkit's tools are no windows of
    // their own and the toolbar cannot say where they are, so the pointer
    // walks along it once and notes where it enters each tool.
    void ClickTool(int id) {
        page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxToolBar& bar = *page_->GetToolBar();
        const int y = bar.GetClientSize().GetHeight() / 2;
        wxUIActionSimulator input;
        // The walk is made once for each test; later clicks use the noted spans.
        if (toolSpans_.empty()) {
            int x = 0;
            int inside = -1;
            // Entering a tool gives its id, leaving it -1.
            auto entered = [&](wxCommandEvent& event) {
                // Reads x by reference, so it sees the position of the latest move. Entering a
                // tool at 12 notes 12 to 12, and leaving it at 39 turns that into 12 to 39.
                if (event.GetInt() >= 0)
                    toolSpans_[event.GetInt()] = {x, x};
                else if (inside >= 0)
                    toolSpans_[inside].second = x;
                // The leave event carries -1 and not the tool's id, so the tool last entered has
                // to be remembered here.
                inside = event.GetInt();
            };
            // A disabled tool hears no pointer: all are enabled for the walk,
            // and idle time does not change that meanwhile.
            wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
            for (const int tool : {Kind().add, Kind().remove, Kind().removeAll, Kind().edit})
                bar.EnableTool(tool, true);
            bar.Bind(wxEVT_TOOL_ENTER, entered);
            // Steps of 3 pixels, at most 100 of them. The pump after each move delivers the enter
            // event before x goes on, or the span would get a later position.
            for (; x < std::min(bar.GetClientSize().GetWidth(), 300); x += 3) {
                input.MouseMove(bar.ClientToScreen(wxPoint(x, y)));
                Pump(5);
            }
            // Lets the last events arrive while the handler is still bound, as it uses local
            // variables of this block.
            Pump(50);
            bar.Unbind(wxEVT_TOOL_ENTER, entered);
            wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
            // Gives the tools back their true state, so a click on a tool that should be disabled
            // does nothing.
            page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        }
        // A tool the pointer never entered has no span, for instance one that lies beyond the
        // width walked.
        const auto span = toolSpans_.find(id);
        ASSERT_NE(span, toolSpans_.end()) << "no tool " << id;
        // Leaving is noticed at the first step outside, so one step is taken off the end: a span
        // of 12 to 39 gives (12 + 36) / 2 = 24. When the leaving was not noted, both ends are
        // equal, and the larger value keeps the point at the place of entry.
        input.MouseMove(bar.ClientToScreen(
            wxPoint((span->second.first + std::max(span->second.first, span->second.second - 3)) / 2, y)));
        // The tool has to notice the pointer before the button goes down.
        Pump(50);
        input.MouseClick();
        Pump();
    }
    // The middle of the row's first cell on the screen. The rows lie in a
    // window of their own below the column headings, in whose coordinates
    // the list's hit test works.
    wxPoint RowPoint(long row) const {
        // Tries each height of the child window and notes the first and last that hit the row:
        // with hits from 24 to 47 the click goes to 35.
        for (wxWindow* rows : list_->GetChildren()) {
            int first = -1, last = -1;
            for (int y = 0; y < rows->GetClientSize().GetHeight(); ++y) {
                int flags = 0;
                if (list_->HitTest(wxPoint(8, y), flags) == row) {
                    if (first < 0)
                        first = y;
                    last = y;
                }
            }
            // The hit test asks the list and not the child, so the headings' window could match as
            // well. It lies at the top, and the position above 0 rules it out.
            if (first >= 0 && rows->GetPosition().y > 0)
                return rows->ClientToScreen(wxPoint(8, (first + last) / 2));
        }
        // Marks the test as failed but lets it go on with the screen's origin as the point.
        ADD_FAILURE() << "no row " << row;
        return {};
    }
    void ClickRow(long row) {
        wxUIActionSimulator input;
        input.MouseMove(RowPoint(row));
        Pump(50);
        input.MouseClick();
        Pump();
    }
    wxString Cell(long row, int column) const { return list_->GetItemText(row, column); }
    wxString Heading(int column) const {
        wxListItem item;
        // GetColumn fills in only the fields named in the mask; without this the text would stay
        // empty.
        item.SetMask(wxLIST_MASK_TEXT);
        list_->GetColumn(column, item);
        return item.GetText();
    }
    // Gives the first selected row, or -1 when none is selected.
    long Selected() const { return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

    // Runs one of the scripts in tools/ to write a scan to the given path. The options go into the
    // command as they are, so several can be passed in one string.
    static void Generate(const char* generator, const std::filesystem::path& out, const char* options) {
        const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/") + generator +
                                    " scan '" + out.string() + "' " + options + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Saves the screen around the frame for a look by eye.
    void Screenshot(const std::string& name) {
        const wxRect rect = frame_.Page().GetScreenRect();
        const std::string path = KdTest::BuildPath("tests/pc/workspace/") + name + ".png";
        // The crop area is written as width x height + x + y, for example 600x900+10+20. It needs
        // the import command and an X display, and the test fails without them.
        const std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                                    std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                                    std::to_string(rect.y) + " +repage '" + path + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Declared first because scan_ is built from it. It is also destroyed last, so the files go
    // only after the frame is gone.
    KdTest::TempFolder folder_{"kd-markers"};
    const std::filesystem::path scan_ = folder_.Path("markers.zscan");
    WorkspaceTest::PageFrame frame_;
    ModelBase* model_ = Model::GetInstance();
    PropertiesMarkers* page_ = nullptr;
    wxListCtrl* list_ = nullptr;
    double bounds_[6] = {}; // where the cursor can go, mm
    // Where the pointer is over each tool: first and last x, by tool id.
    std::map<int, std::pair<int, int>> toolSpans_;
};

TEST_P(PropertiesMarkersTest, PageJoinsTheSideBarAndIsEmptyUntilTheScanOpens) {
    ASSERT_NE(page_, nullptr);
    const PopupContainerPanel* bar = nullptr;
    // Climbs from the page to the container that holds the side bar's buttons and pages; the
    // search ends with null when there is none.
    for (wxWindow* parent = page_->GetParent(); parent && !bar; parent = parent->GetParent())
        bar = dynamic_cast<const PopupContainerPanel*>(parent);
    ASSERT_NE(bar, nullptr);
    const auto& popups = bar->GetPopups();
    // The page must be registered together with its own button, not merely exist in the container.
    bool paired = false;
    for (const auto& [button, page] : popups)
        paired = paired || (button->GetId() == Kind().button && page == page_);
    EXPECT_TRUE(paired);
    EXPECT_FALSE(page_->IsShown());
    OpenPage();
    EXPECT_TRUE(page_->IsShown());
    // Number, X, Y and text make four columns; annotations have the depth as a fifth.
    EXPECT_EQ(list_->GetColumnCount(), WithZ() ? 5 : 4);
    EXPECT_EQ(Heading(1), "X [mm]");
    EXPECT_EQ(Heading(list_->GetColumnCount() - 1), "Annotation");
}

TEST_P(PropertiesMarkersTest, ToolsAddDeleteAndDeleteAllAtTheCursor) {
    OpenPage();
    PlaceCursor(100, 60);
    ASSERT_TRUE(ToolEnabled(Kind().add));
    // The list is empty, so there is nothing to delete, neither at the cursor nor as a whole.
    EXPECT_FALSE(ToolEnabled(Kind().remove));
    EXPECT_FALSE(ToolEnabled(Kind().removeAll));
    ClickTool(Kind().add);
    ASSERT_EQ(list_->GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(0, 1), wxString::Format("%.0f", At(0, 100)));
    // A marker just added has its row selected.
    EXPECT_EQ(Selected(), 0);
    // The marker now lies at the cursor.
    EXPECT_FALSE(ToolEnabled(Kind().add));
    EXPECT_TRUE(ToolEnabled(Kind().remove));
    EXPECT_TRUE(ToolEnabled(Kind().edit));

    PlaceCursor(160, 60);
    ClickTool(Kind().add);
    PlaceCursor(220, 60);
    ClickTool(Kind().add);
    ASSERT_EQ(list_->GetItemCount(), 3);
    // Gives the page time to paint before the picture is taken.
    Pump(300);
    Screenshot(std::string("markers_") + Kind().name);

    // Deletes the middle one of three, so the next check can tell that the last marker moved up
    // into the second row.
    PlaceCursor(160, 60);
    ClickTool(Kind().remove);
    ASSERT_EQ(list_->GetItemCount(), 2);
    EXPECT_EQ(Placed(), 2);
    EXPECT_EQ(Cell(1, 1), wxString::Format("%.0f", At(0, 220)));

    ClickTool(Kind().removeAll);
    EXPECT_EQ(list_->GetItemCount(), 0);
    // Unlike deleting single markers, deleting them all leaves no freed slots behind.
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(ToolEnabled(Kind().removeAll));
}

TEST_P(PropertiesMarkersTest, AddIsDisabledAtTwentyPlacedAndNearAMarker) {
    OpenPage();
    // Four rows of five, 15 mm apart: i = 7 gives X 60 and Y 45.
    for (int i = 0; i < 20; ++i)
        AddAt(30 + 15 * (i % 5), 30 + 15 * (i / 5));
    ASSERT_EQ(Placed(), 20);
    // The markers reach only to X 90 and Y 75, so here the add tool is disabled because of their
    // number and not because one is near.
    PlaceCursor(200, 150);
    EXPECT_FALSE(ToolEnabled(Kind().add));
    // Freed slots are no placed markers; the cursor stays where it was.
    PlaceCursor(30, 30);
    ClickTool(Kind().remove);
    EXPECT_DOUBLE_EQ(model_->GetCursorX(), At(0, 30));
    PlaceCursor(45, 30);
    ClickTool(Kind().remove);
    // Two slots are free but still counted; the limit of twenty goes by placed markers, so adding
    // is possible again.
    EXPECT_EQ(Count(), 20);
    EXPECT_EQ(Placed(), 18);
    EXPECT_TRUE(ToolEnabled(Kind().removeAll));
    PlaceCursor(200, 150);
    ASSERT_TRUE(ToolEnabled(Kind().add));
    ClickTool(Kind().add);
    EXPECT_EQ(Placed(), 19);
    // Strictly closer than 10 mm: in X and Y, and for annotations in depth.
    const struct {
        double dx, dy, dz;
        bool enabled;
    } near[] = {{6, 7.9, 0, false}, {6, 8, 0, true}, {0, 15, 0, true}, {0, 5, 20, WithZ()}};
    for (const auto& c : near) {
        // Set directly, because PlaceCursor rounds to whole millimetres and would turn 7.9 into 8.
        // The marker lies at the rounded position, so the differences are exact.
        model_->SetCursorX(At(0, 200) + c.dx);
        model_->SetCursorY(At(1, 150) + c.dy);
        model_->SetCursorZ(At(2, 20) + c.dz);
        EXPECT_EQ(ToolEnabled(Kind().add), c.enabled) << c.dx << " " << c.dy << " " << c.dz;
    }
}

TEST_P(PropertiesMarkersTest, RowAndCursorFollowEachOther) {
    OpenPage();
    AddAt(50, 40, 20);
    AddAt(150, 90, 60);
    PlaceCursor(250, 120, 80);
    // Read back from the model, so the later comparison uses the depth the cursor really has.
    const double z = model_->GetCursorZ();

    // The last added marker's row is selected; a click on the other row
    // brings the cursor to its marker.
    ASSERT_EQ(Selected(), 1);
    ClickRow(0);
    EXPECT_EQ(Selected(), 0);
    EXPECT_DOUBLE_EQ(model_->GetCursorX(), At(0, 50));
    EXPECT_DOUBLE_EQ(model_->GetCursorY(), At(1, 40));
    // An annotation brings the cursor to its own depth; a drillhole has none, so the depth stays
    // as it was.
    EXPECT_DOUBLE_EQ(model_->GetCursorZ(), WithZ() ? At(2, 20) : z);

    // The cursor onto the second marker selects its row; away keeps it.
    PlaceCursor(150 + 3, 90, 60);
    // The cursor is 3 mm beside the marker, which is still near enough to count as being on it.
    EXPECT_EQ(Selected(), 1);
    // The row selected before must have been released.
    EXPECT_EQ(list_->GetSelectedItemCount(), 1);
    PlaceCursor(260, 120);
    EXPECT_EQ(Selected(), 1);
}

TEST_P(PropertiesMarkersTest, DoubleClickEditsAndOkMovesTheCursorInXAndY) {
    OpenPage();
    AddAt(50, 40, 20);
    AddAt(150, 90, 60);
    PlaceCursor(250, 120, 80);
    // The first click of the two selects the row, which brings the cursor
    // onto the marker; OK then moves it in X and Y only, also when an
    // annotation's depth changed.
    double cursorZ = 0.0;
    wxString title;
    // Types as a user would: the click gives the focus, selecting everything makes the digits
    // replace the old value, and Return confirms them. The cast loses nothing, as At gives whole
    // millimetres.
    auto type = [](wxSpinCtrlDbl& spin, double value) {
        KdGuiTest::ClickOn(*spin.GetTextCtrl());
        spin.GetTextCtrl()->SelectAll();
        wxUIActionSimulator keys;
        keys.Text(std::to_string(static_cast<int>(value)).c_str());
        keys.Char(WXK_RETURN);
        Pump(50);
    };
    // Runs from a timer inside the dialog's own loop and writes into the local variables above,
    // which the checks read once the dialog has closed.
    EditDialogDriver driver([&](MarkerEditDialog& dialog) {
        title = dialog.GetTitle();
        // Taken after the first click moved the cursor and before OK, so the final check shows
        // that OK leaves the depth alone.
        cursorZ = model_->GetCursorZ();
        type(*dialog.GetSpinCtrl(0), At(0, 120));
        // A new depth for the annotation, different from the cursor's, so a cursor that wrongly
        // followed it would be noticed.
        if (WithZ())
            type(*dialog.GetSpinCtrl(2), At(2, 10));
        KdGuiTest::ClickOn(*dialog.GetTextCtrl());
        dialog.GetTextCtrl()->SetValue("rebar\nchecked");
        KdGuiTest::ClickOn(*dialog.FindWindow(wxID_OK));
    });
    wxUIActionSimulator input;
    input.MouseMove(RowPoint(1));
    Pump(50);
    input.MouseDblClick();
    Pump(300);
    ASSERT_EQ(driver.opened, 1);
    EXPECT_EQ(title, WithZ() ? "Annotation #2" : "Drillhole #2");
    EXPECT_DOUBLE_EQ(Position(1)[0], At(0, 120));
    // Y was not touched in the dialog and has to survive the edit.
    EXPECT_DOUBLE_EQ(Position(1)[1], At(1, 90));
    if (WithZ()) {
        EXPECT_DOUBLE_EQ(Position(1)[2], At(2, 10));
    }
    EXPECT_DOUBLE_EQ(model_->GetCursorX(), At(0, 120));
    EXPECT_DOUBLE_EQ(model_->GetCursorY(), At(1, 90));
    EXPECT_DOUBLE_EQ(model_->GetCursorZ(), cursorZ);
    EXPECT_EQ(Cell(1, 1), wxString::Format("%.0f", At(0, 120)));
    // The list shows the first line of a text and marks that more follows.
    EXPECT_EQ(Cell(1, list_->GetColumnCount() - 1), "rebar...");

    // Beside the rows: no record, no dialog.
    const wxRect rows = list_->GetScreenRect();
    // Ten pixels above the list's lower edge, well below its two rows.
    input.MouseMove(wxPoint(rows.x + rows.width / 2, rows.GetBottom() - 10));
    Pump(50);
    input.MouseDblClick();
    Pump(300);
    EXPECT_EQ(driver.opened, 1);
}

TEST_P(PropertiesMarkersTest, EditToolEditsTheMarkerAtTheCursorAndCancelKeepsIt) {
    OpenPage();
    // Adding leaves the cursor on the marker, so the edit tool is enabled without a row being
    // clicked.
    AddAt(70, 50, 30);
    EditDialogDriver driver([&](MarkerEditDialog& dialog) {
        dialog.GetTextCtrl()->SetValue("not kept");
        KdGuiTest::ClickOn(*dialog.FindWindow(wxID_CANCEL));
    });
    ClickTool(Kind().edit);
    Pump(300);
    EXPECT_EQ(driver.opened, 1);
    const std::string text =
        WithZ() ? model_->GetAnnotation(0)->GetAnnotation() : model_->GetDrillhole(0)->GetAnnotation();
    // The marker had no text before, so an empty one shows that Cancel dropped the input.
    EXPECT_EQ(text, "");
}

TEST_P(PropertiesMarkersTest, HeadingsAndValuesFollowTheUnitSystemAtOnce) {
    OpenPage();
    AddAt(100, 60, 20);
    // The model keeps millimetres in either unit system, so one value serves for both comparisons.
    const double x = Position(0)[0];
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
    Pump(30);
    EXPECT_EQ(Heading(1), "X [in]");
    EXPECT_EQ(Heading(2), "Y [in]");
    // An inch is 25.4 mm: 100 mm shows as 3.9.
    EXPECT_EQ(Cell(0, 1), wxString::Format("%.1f", x / 25.4));
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
    Pump(30);
    EXPECT_EQ(Heading(1), "X [mm]");
    EXPECT_EQ(Cell(0, 1), wxString::Format("%.0f", x));
}

// The headings carry their unit and the cells the scan's farthest corners:
// each position column holds its heading and its widest cell with the few
// pixels the toolkit draws on either side of a text.
TEST_P(PropertiesMarkersTest, PositionColumnsHoldTheirHeadingsAndWidestValues) {
    OpenPage();
    // The far corner gives the numbers with the most digits, the near one possibly a minus sign.
    AddAtBothEnds();
    for (const auto system : {UnitsSelector::Metric, UnitsSelector::Imperial}) {
        UnitsSelector::GetInstance().SetUnitSystem(system);
        Pump(30);
        constexpr int Margins = 12;
        // Column 0 is the running number and the last one the text, so the loop covers X, Y and,
        // for annotations, the depth.
        for (int column = 1; column <= (WithZ() ? 3 : 2); ++column) {
            const int width = list_->GetColumnWidth(column);
            EXPECT_GE(width, list_->GetTextExtent(Heading(column)).GetWidth() + Margins) << Heading(column);
            for (long row = 0; row < list_->GetItemCount(); ++row)
                EXPECT_GE(width, list_->GetTextExtent(Cell(row, column)).GetWidth() + Margins)
                    << Cell(row, column);
        }
        Screenshot(std::string("markers_") + (WithZ() ? "annotations" : "drillholes") +
                   (system == UnitsSelector::Metric ? "_metric" : "_imperial"));
    }
}

// The side bar's width holds every column: the text column's heading shows
// whole, without scrolling, before the first marker and with markers at both
// ends of the scan.
TEST_P(PropertiesMarkersTest, TextColumnHeadingShowsWholeWithinThePage) {
    OpenPage();
    const auto check = [&](const char* when) {
        const int text = list_->GetColumnCount() - 1;
        constexpr int Margins = 12;
        EXPECT_GE(list_->GetColumnWidth(text), list_->GetTextExtent(Heading(text)).GetWidth() + Margins)
            << when;
        // If the columns together were wider than the client area, the list would have to scroll
        // sideways.
        int sum = 0;
        for (int column = 0; column < list_->GetColumnCount(); ++column)
            sum += list_->GetColumnWidth(column);
        EXPECT_LE(sum, list_->GetClientSize().GetWidth()) << when;
    };
    // An empty list must already have room for the heading, before any value has set a width.
    check("empty");
    AddAtBothEnds();
    for (const auto system : {UnitsSelector::Metric, UnitsSelector::Imperial}) {
        UnitsSelector::GetInstance().SetUnitSystem(system);
        Pump(30);
        check(system == UnitsSelector::Metric ? "metric" : "imperial");
    }
    Screenshot(std::string("markers_heading_") + (WithZ() ? "annotations" : "drillholes"));
}

TEST_P(PropertiesMarkersTest, QuickScanShowsXInMetresOrFeet) {
    const std::filesystem::path quick = folder_.Path("quick.zscan");
    Generate("make_zscan.py", quick, "--kind quick");
    OpenPage();
    // Measures the cursor's range again, as this scan has other dimensions than the one opened by
    // the fixture.
    Open(quick);
    AddAt(100, 0, 20);
    const double x = Position(0)[0];
    EXPECT_EQ(Heading(1), "X [m]");
    EXPECT_EQ(Heading(2), "Y [mm]");
    // Only X changes its unit; 1500 mm shows as 1.500.
    EXPECT_EQ(Cell(0, 1), wxString::Format("%.3f", x / 1000.0));
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
    Pump(30);
    EXPECT_EQ(Heading(1), "X [ft]");
    // A foot is 304.8 mm: 1524 mm shows as 5.00.
    EXPECT_EQ(Cell(0, 1), wxString::Format("%.2f", x / 304.8));
}

TEST_P(PropertiesMarkersTest, ListStopsAtTheFirstRecordWithoutPosition) {
    OpenPage();
    AddAt(30, 30);
    AddAt(60, 30);
    AddAt(90, 30);
    PlaceCursor(60, 30);
    ClickTool(Kind().remove);
    AddAt(200, 100); // fills the freed last slot
    // Changes the scan's stored records directly, because the model's own calls would not put a
    // record without position between placed ones.
    auto& settings = model_->GetCurrentScan()->userSettings.markers;
    if (WithZ())
        settings.annotations.items.insert(settings.annotations.items.begin() + 1,
                                          AnnotationItem(NAN, NAN, NAN));
    else
        settings.drillholes.items.insert(settings.drillholes.items.begin() + 1, DrillHole(NAN, NAN));
    // The direct change tells nobody, so the list is refreshed by hand. The records are now 30,
    // none, 90 and 200 in X, and the list ends after the first although two placed ones follow.
    page_->UpdateList();
    EXPECT_EQ(list_->GetItemCount(), 1);
}

TEST_P(PropertiesMarkersTest, PageIsDisabledIn3DAndForReadOnlyScans) {
    OpenPage();
    auto* model = static_cast<Model*>(model_);
    page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // First shows that the page is enabled for a writable scan in 2D, so each later change has one
    // cause.
    EXPECT_TRUE(page_->IsEnabled());
    model->SetRenderingEnabled(true, false);
    page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page_->IsEnabled());
    // Back to 2D, or the following checks would pass because of the view alone.
    model->SetRenderingEnabled(false, true);
    WorkspaceTest::OpenScan(scan_, true);
    page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page_->IsEnabled());
    const std::filesystem::path raw = folder_.Path("raw.zm");
    Generate("make_zm.py", raw, "--kind 8x8");
    WorkspaceTest::OpenScan(raw);
    // Proves that the raw scan did open; without a scan the page would be disabled as well.
    ASSERT_TRUE(model_->GetCurrentScan());
    page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page_->IsEnabled());
    WorkspaceTest::OpenScan({});
    page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page_->IsEnabled());
}

TEST_P(PropertiesMarkersTest, SavedMarkersAreReadBackFromTheFile) {
    OpenPage();
    AddAt(50, 40, 20);
    AddAt(150, 90, 60);
    // The two bytes are the letter ü in UTF-8, so the test also covers text beyond ASCII.
    if (WithZ())
        model_->GetAnnotation(1)->SetAnnotation("Leitung \xC3\xBC");
    else
        model_->GetDrillhole(1)->SetAnnotation("Leitung \xC3\xBC");
    ASSERT_TRUE(model_->GetCurrentScan()->WriteUserSettings());
    // A separate script reads the file, so an error shared by the program's own writing and
    // reading would not go unnoticed.
    const std::string command = std::string(KD_PYTHON) + " " +
                                KdTest::SourcePath("tests/pc/workspace/print_markers.py") + " '" +
                                scan_.string() + "' " + (WithZ() ? "Annotations" : "Drillholes");
    std::string out;
    // If the command cannot be started, the output stays empty and the comparison at the end
    // fails.
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        // Waits for the script to finish; a value other than 0 means that it failed.
        EXPECT_EQ(pclose(pipe), 0);
    }
    char expected[200];
    // The first marker has no text, so its line ends with the space after Y. Depth is not part of
    // the expected output, even for annotations.
    std::snprintf(expected, sizeof expected, "%.3f %.3f \n%.3f %.3f Leitung \xC3\xBC\n", At(0, 50), At(1, 40),
                  At(0, 150), At(1, 90));
    EXPECT_EQ(out, std::string(expected));
}

// Each test runs once for each kind. The name becomes the end of the test's name, so it may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PropertiesMarkersTest, ::testing::Values(Annotations, Drillholes),
                         [](const ::testing::TestParamInfo<PageKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
