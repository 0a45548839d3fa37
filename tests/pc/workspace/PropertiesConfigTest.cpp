/*
 * Drives a real configuration page in a test frame and compares three places that must agree: the
 * controls, the model and the stored configuration. Some tests click or send an event and read the
 * model, others change the model and read the control after pumping events. The model is one
 * shared instance that outlives each test, so tests that switch the view, the grid or the scan put
 * them back. Controls are reached by their numeric ids.
 */
#include "pc/workspace/PropertiesConfig.h"

#include "base/model/MarkerLabel.h"
#include "base/model/Model.h"
#include "pc/shell/AppConfig.h"
#include "pc/wx/ColourSwatchButton.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <vtkFollower.h>
#include <vtkRenderer.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using KdGuiTest::Pump;

// Puts the page in a panel with a horizontal sizer, as a page that is shown expects one in its
// parent. The frame is tall so that the controls lie inside it and real clicks can reach them; the
// pump at the end lets the layout settle before a test begins.
class PropertiesConfigTest : public ::testing::Test {
protected:
    PropertiesConfigTest() {
        auto* area = new wxPanel(frame_.Get());
        area->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        frame_->SetSize(wxSize(500, 900));
        page_ = new PropertiesConfig(area);
        page_->Show();
        area->SetSize(frame_->GetClientSize());
        area->Layout();
        Pump(200);
    }
    // Null means either that no window has the id or that it is of another type than T.
    template <typename T> T* Find(int id) const { return dynamic_cast<T*>(page_->FindWindow(id)); }
    // Gives an invalid colour when the key is not stored, so a missing entry never compares equal
    // to a real colour.
    static wxColour Stored(const char* key) {
        wxColour colour;
        return GetConfig().ReadColour(key, colour) ? colour : wxColour();
    }

    KdGuiTest::TestFrame frame_;
    PropertiesConfig* page_;
};

TEST_F(PropertiesConfigTest, ClickingTheGridBoxHidesTheGrid) {
    ModelBase* model = Model::GetInstance();
    model->SetGridVisible(true);
    Pump(50);
    auto* grid = Find<wxCheckBox>(12015);
    ASSERT_NE(grid, nullptr);
    KdGuiTest::ClickOn(*grid);
    Pump();
    EXPECT_FALSE(model->IsGridVisible());
    // The other direction: the box has to follow a change made in the model, which it does while
    // events are pumped.
    model->SetGridVisible(true);
    Pump(50);
    EXPECT_TRUE(grid->GetValue());
}

TEST_F(PropertiesConfigTest, MarkerBoxesFollowTheModel) {
    ModelBase* model = Model::GetInstance();
    // Pairs each box id with the model's setter and getter as member pointers, so one loop covers
    // the three kinds of marker.
    const struct {
        int id;
        void (ModelBase::*set)(bool);
        bool (ModelBase::*get)() const;
    } boxes[] = {{12019, &ModelBase::SetDrillholeMarkersVisible, &ModelBase::AreDrillholeMarkersVisible},
                 {12021, &ModelBase::SetAnnotationMarkersVisible, &ModelBase::AreAnnotationMarkersVisible},
                 {12023, &ModelBase::SetQsrMarkersVisible, &ModelBase::AreQsrMarkersVisible}};
    // True, false, true makes the state change both ways whatever it was before, and leaves the
    // markers visible.
    for (const auto& box : boxes)
        for (const bool visible : {true, false, true}) {
            (model->*box.set)(visible);
            Pump(20);
            EXPECT_EQ((model->*box.get)(), visible) << box.id;
            EXPECT_EQ(Find<wxCheckBox>(box.id)->GetValue(), visible) << box.id;
        }
}

// The markers a scan file brings along, as the generator stores them: the
// boxes take their glyphs and numbered labels off the 2D view and back.
TEST_F(PropertiesConfigTest, MarkerBoxesHideAndShowTheStoredMarkers) {
    KdTest::TempFolder folder("config-markers");
    const auto scan = folder.Path("markers.zscan");
    const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") +
                                " scan " + scan.string() + " --kind 4x4 --ascans 100 --markers > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto* model = static_cast<Model*>(Model::GetInstance());
    WorkspaceTest::OpenScan(scan);
    // The arguments are 3D first, then 2D. The drillhole box is disabled in 3D, so the 2D view has
    // to be on, and the update handlers run, before a click can work.
    model->SetRenderingEnabled(false, true);
    page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    Pump(50);
    // Counts the labels whose disc is in the 2D renderer, so a marker counts once however many
    // props belong to it.
    const auto labelsShown = [&](const std::vector<MarkerLabel>& labels) {
        int shown = 0;
        for (const MarkerLabel& label : labels)
            shown += model->GetRenderer2D()->HasViewProp(label.GetDiscFollower()) ? 1 : 0;
        return shown;
    };
    // The counts are the markers the generator's --markers option stores: 2 drillholes and 6
    // annotations.
    const struct {
        int id;
        bool (ModelBase::*visible)() const;
        const std::vector<MarkerLabel>& (ModelBase::*labels)() const;
        int count;
    } boxes[] = {{12019, &ModelBase::AreDrillholeMarkersVisible, &ModelBase::GetDrillholeLabels2D, 2},
                 {12021, &ModelBase::AreAnnotationMarkersVisible, &ModelBase::GetAnnotationLabels2D, 6}};
    for (const auto& box : boxes) {
        auto* check = Find<wxCheckBox>(box.id);
        ASSERT_NE(check, nullptr) << box.id;
        EXPECT_TRUE(check->GetValue()) << box.id;
        EXPECT_TRUE((model->*box.visible)()) << box.id;
        EXPECT_EQ(labelsShown((model->*box.labels)()), box.count) << box.id;
        // The box starts checked, so the first click hides and the second shows. For annotations
        // the labels in view go from 6 to 0 and back to 6.
        for (const bool visible : {false, true}) {
            KdGuiTest::ClickOn(*check);
            Pump();
            EXPECT_EQ((model->*box.visible)(), visible) << box.id;
            EXPECT_EQ(labelsShown((model->*box.labels)()), visible ? box.count : 0) << box.id;
        }
    }
    WorkspaceTest::OpenScan({});
}

TEST_F(PropertiesConfigTest, PickedColourIsStoredThenSet) {
    auto* picker = Find<ColourSwatchButton>(12034);
    ASSERT_NE(picker, nullptr);
    const wxColour picked(0x12, 0x34, 0x56);
    // Building the event by hand avoids opening a colour dialog. It is processed before the call
    // returns, so the checks need no pump.
    wxColourPickerEvent changed(picker, picker->GetId(), picked);
    picker->ProcessWindowEvent(changed);
    EXPECT_EQ(Model::GetInstance()->GetCursorColor(), picked);
    EXPECT_EQ(Stored("Cursor"), picked);
    EXPECT_EQ(picker->GetColour(), picked);
}

TEST_F(PropertiesConfigTest, DefaultColoursChangeTheModelNotTheStore) {
    ModelBase* model = Model::GetInstance();
    // Read before the click and compared afterwards. This also works when nothing is stored, as
    // both reads then give an invalid colour.
    const wxColour stored = Stored("Grid");
    // A colour other than the default, so that the reset to 180, 180, 180 is a visible change.
    model->SetGridColor(wxColour(1, 1, 1));
    KdGuiTest::ClickOn(*Find<wxButton>(PropertiesConfig::ID_DEFAULT_COLOURS));
    Pump();
    EXPECT_EQ(model->GetGridColor(), wxColour(180, 180, 180));
    EXPECT_EQ(model->GetDrillholeMarkersColor(), wxColour(255, 255, 0));
    EXPECT_EQ(Find<ColourSwatchButton>(12030)->GetColour(), wxColour(180, 180, 180));
    EXPECT_EQ(Stored("Grid"), stored);
}

TEST_F(PropertiesConfigTest, BackgroundChoice) {
    ModelBase* model = Model::GetInstance();
    auto* choice = Find<wxChoice>(PropertiesConfig::ID_BACKGROUND);
    // SetSelection sends no event, so the choice event a user would cause is built and sent by
    // hand. Index 1 is black and index 0 white.
    choice->SetSelection(1);
    wxCommandEvent selected(wxEVT_CHOICE, choice->GetId());
    selected.SetInt(1);
    selected.SetEventObject(choice);
    choice->ProcessWindowEvent(selected);
    EXPECT_EQ(model->GetBackgroundColor(), *wxBLACK);
    EXPECT_EQ(Stored("Background"), *wxBLACK);

    // This grey is none of the offered backgrounds, so the control must show no selection instead
    // of keeping the old one.
    model->SetBackgroundColor(wxColour(90, 90, 90));
    Pump(50);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    model->SetBackgroundColor(*wxWHITE);
    Pump(50);
    EXPECT_EQ(choice->GetSelection(), 0);
}

TEST_F(PropertiesConfigTest, EnabledStateFollowsViewAndScan) {
    auto* model = static_cast<Model*>(Model::GetInstance());
    struct Case {
        // Ids listed with both views show the dependence: 12013 is off in 2D and on in 3D, 12019
        // the other way round.
        bool view2D;
        int id;
        bool enabled;
    };
    // No scan open: not quick, no scan data.
    const Case cases[] = {{true, 12011, true},   {true, 12013, false},  {false, 12013, true},
                          {true, 12015, true},   {false, 12019, false}, {true, 12019, true},
                          {true, 12023, false},  {true, 12026, false},  {false, 12026, true},
                          {false, 12034, false}, {true, 12038, true},   {true, 12036, true}};
    WorkspaceTest::OpenScan({});
    for (const Case& c : cases) {
        // A 2D case turns into (false, true), a 3D case into (true, false).
        model->SetRenderingEnabled(!c.view2D, c.view2D);
        // Runs the update handlers now, since otherwise the enabled state would change only in
        // idle time.
        page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(page_->FindWindow(c.id)->IsEnabled(), c.enabled) << c.id << (c.view2D ? " 2D" : " 3D");
    }
    // Later tests share this model and expect the 2D view.
    model->SetRenderingEnabled(false, true);
}

} // namespace
