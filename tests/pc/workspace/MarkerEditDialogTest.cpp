/*
 * Checks how the marker dialog carries positions and texts from a record into its fields and back.
 * A test fills the dialog with SetAnnotation or SetDrillhole, works it with simulated mouse and
 * keyboard input, and then calls the matching Apply method, which writes the result into the
 * record. The main concern is precision: fields show rounded values in the current unit, yet the
 * record must change only where the user changed something. Model and unit system are shared, so
 * the fixture reloads the scan and restores metric units for each test.
 */
#include "pc/workspace/MarkerEditDialog.h"

#include "base/model/Model.h"
#include "base/scan/AnnotationItem.h"
#include "base/scan/DrillHole.h"
#include "common/UnitsSelector.h"
#include "pc/wx/SpinCtrlDbl.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using KdGuiTest::Pump;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class MarkerEditDialogTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so the frame already exists when the scan
    // is loaded.
    MarkerEditDialogTest() { WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan); }
    ~MarkerEditDialogTest() override { UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric); }

    // Shows the dialog, runs `input` in it, then presses OK for real.
    int Edit(
        MarkerEditDialog& dialog, const std::function<void()>& input = [] {}) {
        // The modal loop runs the lambda, so input finishes before OK is clicked. The result is
        // the dialog's end code, which lets tests assert that OK was accepted.
        return KdGuiTest::ShowModalWith(dialog, [&] {
            input();
            KdGuiTest::ClickOn(*dialog.FindWindow(wxID_OK));
        });
    }
    // Selecting the old text makes the typed text replace it, and Return hands the value over to
    // the spin control. The keys go to whichever window has the focus, hence the click first, and
    // take effect only once Pump has processed them.
    static void TypeInto(wxSpinCtrlDbl& spin, const char* text) {
        KdGuiTest::ClickOn(*spin.GetTextCtrl());
        spin.GetTextCtrl()->SelectAll();
        wxUIActionSimulator keys;
        keys.Text(text);
        keys.Char(WXK_RETURN);
        Pump();
    }

    KdGuiTest::TestFrame frame_;
};

// The fields show the position rounded to the unit's grid; only what the
// user changes is taken from them, on that grid, and an untouched field keeps
// the record's exact millimetres.
TEST_F(MarkerEditDialogTest, OkKeepsUntouchedFieldsAndStoresEditsOnTheIncrementGrid) {
    // Each row gives the unit, the text first shown for 123.4 mm, the user's action and the
    // millimetres expected afterwards. Typing "5" in inches, for example, stores 5 * 25.4 = 127.0.
    const struct {
        int unitSystem;
        const char* shown;
        std::function<void(MarkerEditDialog&)> input;
        double storedX;
    } cases[] = {
        {UnitsSelector::Metric, "123", [](MarkerEditDialog&) {}, 123.4},
        {UnitsSelector::Imperial, "4.9", [](MarkerEditDialog&) {}, 123.4},
        {UnitsSelector::Metric, "123", [](MarkerEditDialog& d) { TypeInto(*d.GetSpinCtrl(0), "124"); },
         124.0},
        {UnitsSelector::Imperial, "4.9", [](MarkerEditDialog& d) { TypeInto(*d.GetSpinCtrl(0), "5"); },
         127.0},
        // Typing the shown text again changes nothing; a step by the arrow
        // key counts from the shown value.
        {UnitsSelector::Imperial, "4.9", [](MarkerEditDialog& d) { TypeInto(*d.GetSpinCtrl(0), "4.9"); },
         123.4},
        {UnitsSelector::Imperial, "4.9",
         [](MarkerEditDialog& d) {
             KdGuiTest::ClickOn(*d.GetSpinCtrl(0)->GetTextCtrl());
             wxUIActionSimulator keys;
             // One step down from the shown 4.9 in gives 4.8 in, which is 121.92 mm. Counting from
             // the exact 4.858 in would end elsewhere.
             keys.Char(WXK_DOWN);
             Pump();
         },
         121.92},
    };
    for (const auto& c : cases) {
        UnitsSelector::GetInstance().SetUnitSystem(c.unitSystem);
        AnnotationItem annotation(123.4, 50.3, 20.7);
        MarkerEditDialog dialog(frame_.Get());
        dialog.SetAnnotation("Annotation #2", annotation);
        wxString shown;
        ASSERT_EQ(Edit(dialog,
                       [&] {
                           // Read before the input runs, as the input may change the text.
                           shown = dialog.GetSpinCtrl(0)->GetTextCtrl()->GetValue();
                           c.input(dialog);
                       }),
                  wxID_OK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(dialog.GetTitle(), "Annotation #2");
        dialog.ApplyToAnnotation(annotation);
        double x, y, z;
        annotation.GetPosition(x, y, z);
        // x may have gone through a unit conversion, so it gets a tiny tolerance. y and z were not
        // touched and must match exactly, although 50.3 and 20.7 don't lie on the whole-millimetre
        // grid.
        EXPECT_NEAR(x, c.storedX, 1e-9) << c.shown;
        EXPECT_EQ(y, 50.3) << c.shown;
        EXPECT_EQ(z, 20.7) << c.shown;
    }
}

// Text typed into a field and not yet handed over when OK is pressed from
// the keyboard still counts.
TEST_F(MarkerEditDialogTest, OkTakesTextStillBeingTyped) {
    AnnotationItem annotation(10.0, 10.0, 10.0);
    MarkerEditDialog dialog(frame_.Get());
    dialog.SetAnnotation("Annotation #1", annotation);
    // Edit is not used here, because its mouse click on OK could take the focus from the field and
    // so hand the text over early.
    ASSERT_EQ(KdGuiTest::ShowModalWith(dialog,
                                       [&] {
                                           wxTextCtrl& field = *dialog.GetSpinCtrl(1)->GetTextCtrl();
                                           KdGuiTest::ClickOn(field);
                                           field.SelectAll();
                                           wxUIActionSimulator keys;
                                           keys.Text("42");
                                           Pump();
                                           // Sending the button event directly leaves the focus in
                                           // the field, with "42" typed but not confirmed by
                                           // Return.
                                           wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                                           ok.SetEventObject(dialog.FindWindow(wxID_OK));
                                           dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
                                       }),
              wxID_OK);
    dialog.ApplyToAnnotation(annotation);
    double x, y, z;
    annotation.GetPosition(x, y, z);
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(y, 42.0);
}

// The dialog opens over the main window, not over the side-bar page that
// owns it at the screen's left edge.
TEST_F(MarkerEditDialogTest, OpensCentredOverTheMainWindow) {
    // The frame is placed away from the screen's corner and made much larger than the page, so
    // centring over the page would miss the frame's centre by hundreds of pixels.
    frame_->SetSize(wxRect(200, 150, 1000, 700));
    Pump();
    wxWindow* page = new wxWindow(frame_.Get(), wxID_ANY, wxPoint(0, 0), wxSize(120, 400));
    AnnotationItem annotation(10.0, 10.0, 10.0);
    MarkerEditDialog dialog(page);
    dialog.SetAnnotation("Annotation #1", annotation);
    const wxRect main = frame_.Get()->GetScreenRect();
    const wxPoint centre = dialog.GetScreenRect().GetPosition() + dialog.GetSize() / 2;
    const wxPoint mainCentre = main.GetPosition() + main.GetSize() / 2;
    // Halving odd sizes in whole pixels loses a little, hence the allowance of two.
    EXPECT_LE(std::abs(centre.x - mainCentre.x), 2) << centre.x << " " << mainCentre.x;
    EXPECT_LE(std::abs(centre.y - mainCentre.y), 2) << centre.y << " " << mainCentre.y;
}

TEST_F(MarkerEditDialogTest, TypedValuesAreLimitedToTheVisibleBounds) {
    double bounds[6];
    Model::GetInstance()->GetVisibleBounds(bounds);
    AnnotationItem annotation(10.0, 10.0, 10.0);
    MarkerEditDialog dialog(frame_.Get());
    dialog.SetAnnotation("Annotation #1", annotation);
    ASSERT_EQ(Edit(dialog,
                   [&] {
                       // Far beyond the scan, so the field has to cut the value to the upper x
                       // bound, bounds[1]. The check rounds that bound and allows 1 mm, as the
                       // field works in whole millimetres. The 42 in the next field shows that a
                       // value within bounds passes unchanged.
                       TypeInto(*dialog.GetSpinCtrl(0), "99999");
                       TypeInto(*dialog.GetSpinCtrl(1), "42");
                   }),
              wxID_OK);
    dialog.ApplyToAnnotation(annotation);
    double x, y, z;
    annotation.GetPosition(x, y, z);
    EXPECT_NEAR(x, std::round(bounds[1]), 1.0);
    EXPECT_EQ(y, 42.0);
}

TEST_F(MarkerEditDialogTest, DrillHoleHasNoZ) {
    DrillHole hole(30.0, 40.0);
    // The bytes are a dash in UTF-8; the same bytes must come back after passing through the text
    // control.
    hole.SetAnnotation("Pipe \xE2\x80\x93 keep clear");
    MarkerEditDialog dialog(frame_.Get());
    dialog.SetDrillhole("Drillhole #1", hole);
    ASSERT_EQ(Edit(dialog,
                   [&] {
                       EXPECT_FALSE(dialog.GetSpinCtrl(2)->IsEnabled());
                       EXPECT_TRUE(dialog.GetSpinCtrl(1)->IsEnabled());
                       // The unused third field reads zero instead of keeping some stale or
                       // undefined value.
                       EXPECT_EQ(dialog.GetSpinCtrl(2)->GetValue(), 0.0);
                   }),
              wxID_OK);
    dialog.ApplyToDrillhole(hole);
    EXPECT_EQ(hole.GetAnnotation(), "Pipe \xE2\x80\x93 keep clear");
    double x, y;
    hole.GetPosition(x, y);
    EXPECT_EQ(x, 30.0);
    EXPECT_EQ(y, 40.0);
}

TEST_F(MarkerEditDialogTest, RecordWithoutPositionKeepsNoneAtZero) {
    // NaN coordinates stand for a record without a position. Applying untouched fields must not
    // turn them into a real position at the origin.
    AnnotationItem annotation(NaN, NaN, NaN);
    MarkerEditDialog dialog(frame_.Get());
    dialog.SetAnnotation("Annotation #3", annotation);
    ASSERT_EQ(Edit(dialog, [&] { dialog.GetTextCtrl()->SetValue("new"); }), wxID_OK);
    dialog.ApplyToAnnotation(annotation);
    EXPECT_FALSE(annotation.HasPosition());
    EXPECT_EQ(annotation.GetAnnotation(), "new");
}

TEST_F(MarkerEditDialogTest, WithoutScanDataOnlyTheTextIsWritten) {
    // An empty path leaves the model without scan data, so there are no bounds to edit a position
    // in.
    WorkspaceTest::OpenScan({});
    AnnotationItem annotation(100.0, 200.0, 30.0);
    MarkerEditDialog dialog(frame_.Get());
    dialog.SetAnnotation("Annotation #1", annotation);
    ASSERT_EQ(Edit(dialog,
                   [&] {
                       EXPECT_FALSE(dialog.GetSpinCtrl(0)->IsEnabled());
                       dialog.GetTextCtrl()->SetValue("only text");
                   }),
              wxID_OK);
    dialog.ApplyToAnnotation(annotation);
    double x, y, z;
    annotation.GetPosition(x, y, z);
    // Exact comparison: the disabled fields must not write anything back, not even a rounded or
    // limited copy.
    EXPECT_EQ(x, 100.0);
    EXPECT_EQ(y, 200.0);
    EXPECT_EQ(z, 30.0);
    EXPECT_EQ(annotation.GetAnnotation(), "only text");
}

TEST_F(MarkerEditDialogTest, CtrlASelectsTheWholeText) {
    AnnotationItem annotation(10.0, 10.0, 10.0);
    annotation.SetAnnotation("first line\nsecond line");
    MarkerEditDialog dialog(frame_.Get());
    dialog.SetAnnotation("Annotation #1", annotation);
    wxString selected;
    Edit(dialog, [&] {
        KdGuiTest::ClickOn(*dialog.GetTextCtrl());
        wxUIActionSimulator keys;
        keys.Char('a', wxMOD_CONTROL);
        Pump();
        // Fetched while the dialog is still open, before Edit goes on to click OK. The expected
        // text spans both lines, so selecting just the current line would fail.
        selected = dialog.GetTextCtrl()->GetStringSelection();
    });
    EXPECT_EQ(selected, "first line\nsecond line");
}

} // namespace
