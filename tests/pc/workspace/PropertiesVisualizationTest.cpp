/*
 * Runs the visualization page inside a real page frame against the process-wide model, mostly with
 * simulated clicks, keys and typing. The checks go both ways: a control changes the model or
 * commits a settings version, and a model or settings change moves the control back. The fixture
 * opens the page in the side bar and keeps a pointer to it. The model, the units selector and the
 * module switches outlive a test, so the teardown puts much of that state back. Enabled states
 * come from UI update events, which is why tests refresh the page before reading many of them. A
 * derived fixture covers the EM group and needs a scan with EM data.
 */
#include "pc/workspace/PropertiesVisualization.h"

#include "base/model/Model.h"
#include "pc/workspace/InfoPanel.h"
#include "pc/workspace/VisuControls.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/SliderCtrlDbl.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using KdGuiTest::Pump;
using Page = PropertiesVisualization;

ModelBase& TheModel() { return *Model::GetInstance(); }

// Counts every model change while it lives.
class ChangeLog : public ModelBase::IView {
public:
    // The model holds a pointer to this view from here until the destructor removes it, so a log
    // must stay where it was built and must not be copied. Declare it after any setup whose
    // changes should not be counted.
    ChangeLog() { TheModel().AddView(this); }
    ~ChangeLog() override { TheModel().RemoveView(this); }
    void OnModelUpdated() override {}
    // Counts are kept under the exact value passed in. A type that was not announced reads as 0,
    // because operator[] creates a zero entry.
    void OnModelChanged(int changeType) override { ++counts[changeType]; }
    std::map<int, int> counts;
};

// Availability is set to true even when `enabled` is false, so switching the module off leaves it
// available but disabled.
void SetEMModule(bool enabled) {
    App::Modules& modules = App::Modules::GetInstance();
    modules.SetAvailable(App::ModuleId::KD700_EM_DATA, true);
    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, enabled);
}

// Commits one EM settings version made by `edit`.
void CommitEM(const std::function<void(User::Settings&)>& edit) {
    // Nothing here commits explicitly: the version is made when `transaction` goes out of scope.
    // Read the new settings after CommitEM has returned, not inside `edit`.
    auto transaction = TheModel().BeginSettingsTransaction(1);
    edit(*transaction);
}

// Returns a copy, so values read before a commit do not change with it.
User::Settings CurrentSettings() { return *TheModel().GetCurrentSettings(); }

// Pixels of the picture's black strokes in the image.
int DarkPixels(const wxImage& image) {
    // A pixel counts when its three channels add up to less than 150. Grey 49 (147) counts and
    // grey 50 (150) does not, and neither does a saturated colour with one channel at 255.
    int dark = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 150)
                ++dark;
    return dark;
}

// Where KD_SCREENSHOT_DIR names a folder, the test leaves its pictures there
// for a person to look at.
void KeepScreenshot(const wxImage& image, const char* name) {
    // Without the variable this does nothing, and the result of saving is ignored, so pictures
    // cannot make a test fail.
    if (const char* folder = std::getenv("KD_SCREENSHOT_DIR"))
        image.SaveFile((std::filesystem::path(folder) / name).string(), wxBITMAP_TYPE_PNG);
}

// A test gets its own page frame, while the scan is shared by the suite. A test that needs another
// scan must load it through Open, which makes TearDown bring the shared one back.
class PropertiesVisualizationTest : public ::testing::Test {
protected:
    // Runs once per suite. EMGroupTest inherits it and is a suite of its own, so the scan is
    // opened again before its first test.
    static void SetUpTestSuite() { WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan); }

    void SetUp() override {
        // The module goes on before the page is opened, so tests start with the EM group present.
        // A fatal failure further down skips the test body but not TearDown, which therefore does
        // not touch page_.
        SetEMModule(true);
        KdGuiTest::ClickOn(*SideBar().FindWindow(VisuControls::ID_VISUALIZATION));
        Pump(200);
        page_ = wxDynamicCast(SideBar().FindWindow(Page::ID), Page);
        ASSERT_NE(page_, nullptr);
        ASSERT_TRUE(page_->IsShown());
        Refresh();
    }

    void TearDown() override {
        // Just the values named in this method are put back. Contrast, threshold, thickness,
        // cursor, colour scheme and smoothing are not among them, so a new test should set what it
        // relies on instead of assuming defaults. The frame is destroyed after TearDown, so the
        // page still hears these changes.
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
        ModelBase& model = TheModel();
        model.SetCrossSectionXVisible(false);
        model.SetCrossSectionYVisible(false);
        model.SetCrossSectionZVisible(false);
        // This commits one more version with default EM settings. Tests that count versions must
        // therefore compare with a count taken in the test itself, not with a fixed number.
        CommitEM([](User::Settings& settings) { settings.em = EMSettings(); });
        SetEMModule(false);
        if (scanChanged_)
            WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    }

    VisuControls& SideBar() const { return *frame_.Page().GetSideBar(); }
    VisuViewPanel& View() const { return *frame_.Page().GetViewPanel(); }

    void Open(const std::filesystem::path& scan) {
        // Set before loading, so the shared scan comes back even if the test stops halfway. An
        // empty path leaves the model without a scan.
        scanChanged_ = true;
        WorkspaceTest::OpenScan(scan);
        Refresh();
    }
    void Show3D(bool threeD) {
        // The view needs time to switch, and which controls are enabled depends on the view mode,
        // so the refresh comes last.
        View().SetViewMode(threeD ? ViewMode::view3D : ViewMode::view2D);
        Pump(300);
        Refresh();
    }
    void Refresh() {
        // wxWidgets normally sends update events in idle time. Sending them here, with the recurse
        // flag so that the child controls get them too, makes the enabled states current before a
        // test reads them.
        page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        Pump(50);
    }
    // The cast gives null when no window has the id or when it is of another class. Callers use
    // the result unchecked, so T must match the control.
    template <typename T> T* Get(int id) const { return wxDynamicCast(page_->FindWindow(id), T); }
    wxSliderCtrlDbl* Slider(int id) const { return Get<wxSliderCtrlDbl>(id); }
    wxChoice* Angle() const { return Get<wxChoice>(Page::ID_VIEWING_ANGLE); }
    wxImage View3D() const { return View().GetMixIn()->GrabImage(0).ConvertToImage(); }

    WorkspaceTest::PageFrame frame_;
    // Owned by the window tree of frame_, so it must not be deleted here.
    Page* page_ = nullptr;
    bool scanChanged_ = false;
};

TEST_F(PropertiesVisualizationTest, ControlsSetTheModelAndTheModelMovesThemBack) {
    ModelBase& model = TheModel();
    Show3D(true);
    // Contrast and transparency are enabled in 3D only with a cut plane shown, and depth and
    // thickness need the Z plane. Without these calls the check for enabled sliders below would
    // stop the test.
    model.SetCrossSectionXVisible(true);
    model.SetCrossSectionZVisible(true);
    Refresh();
    // A case makes a round trip: type into the slider, read the model through `stored`, then
    // change the model through `fromModel` and read the slider.
    struct Case {
        const char* name;
        int id;
        const char* typed;
        std::function<double()> stored;
        double expected;
        double typedShown;               // what the slider shows after the model's notification
        std::function<void()> fromModel; // a model change, then what the slider shows
        double shown;
    };
    // Transparency is the complement of the stored opacity: typing 30 stores 100 - 30 = 70, and an
    // opacity of 100 shows as 0. The other sliders use the model's own scale.
    const Case cases[] = {
        // The model reads a contrast of 0 as 1, and says so.
        {"contrast", Page::ID_CONTRAST, "0", [&] { return model.GetCrossSectionContrast(); }, 1.0, 1.0,
         [&] { model.SetCrossSectionContrast(40); }, 40.0},
        {"transparency", Page::ID_TRANSPARENCY, "30", [&] { return model.GetCrossSectionOpacity(); }, 70.0,
         30.0, [&] { model.SetCrossSectionOpacity(100); }, 0.0},
        {"threshold", Page::ID_THRESHOLD, "70", [&] { return model.GetSurfaceThreshold(); }, 70.0, 70.0,
         [&] { model.SetSurfaceThreshold(55); }, 55.0},
        {"thickness", Page::ID_THICKNESS, "20", [&] { return model.GetSumUpThickness(); }, 20.0, 20.0,
         [&] { model.SetSumUpThickness(10.0); }, 10.0},
        {"depth", Page::ID_Z, "40", [&] { return model.GetCursorZ(); }, 40.0, 40.0,
         [&] { model.SetCursorZ(30.0); }, 30.0},
    };
    for (const Case& c : cases) {
        wxSliderCtrlDbl* slider = Slider(c.id);
        ASSERT_TRUE(slider->IsEnabled()) << c.name;
        WorkspaceTest::TypeInto(*slider, c.typed);
        EXPECT_NEAR(c.stored(), c.expected, 1e-6) << c.name;
        EXPECT_NEAR(slider->GetValue(), c.typedShown, 1e-6) << c.name;
        // No events are pumped before the slider is read, so the page has to follow within the
        // model's notification.
        c.fromModel();
        EXPECT_NEAR(slider->GetValue(), c.shown, 1e-6) << c.name;
    }

    // Choices and boxes with real clicks and keys.
    auto* scheme = Get<wxChoice>(Page::ID_COLOR_SCHEME);
    // Home goes to entry 0 and two Downs to entry 2, whatever was selected before.
    WorkspaceTest::PressKeysIn(*scheme, {WXK_HOME, WXK_DOWN, WXK_DOWN});
    EXPECT_EQ(model.GetColorScheme(), 2);
    model.SetColorScheme(0);
    EXPECT_EQ(scheme->GetSelection(), 0);
    // Smoothing is not reset between tests, so the check is that a click inverts it, not that it
    // reaches a fixed value.
    const bool smoothing = model.GetObjectSmoothing();
    KdGuiTest::ClickOn(*Get<wxCheckBox>(Page::ID_SMOOTHING));
    Pump(100);
    EXPECT_EQ(model.GetObjectSmoothing(), !smoothing);
    KdGuiTest::ClickOn(*Get<wxCheckBox>(Page::ID_SECTION_Y));
    Pump(100);
    EXPECT_TRUE(model.IsCrossSectionYVisible());
    model.SetCrossSectionYVisible(false);
    EXPECT_FALSE(Get<wxCheckBox>(Page::ID_SECTION_Y)->GetValue());
}

TEST_F(PropertiesVisualizationTest, SlidersApplyEveryChangeWhileDragged) {
    ChangeLog log;
    int seenDuringDrag = 0;
    // The callback overwrites the count while the drag is going on, so what remains is the number
    // of changes before the slider was let go. Two or more show that the page does not wait for
    // the release.
    WorkspaceTest::DragSlider(*Slider(Page::ID_CONTRAST), 0.1, 0.7,
                              [&] { seenDuringDrag = log.counts[ModelBase::Contrast]; });
    EXPECT_GE(seenDuringDrag, 2);
    // The model keeps whole contrast values, so a slider at 42.9 is expected to match 42.
    EXPECT_EQ(TheModel().GetCrossSectionContrast(), static_cast<int>(Slider(Page::ID_CONTRAST)->GetValue()));
}

TEST_F(PropertiesVisualizationTest, ImperialLengthsInTenthsOfAnInch) {
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
    for (int id : {Page::ID_X_UNIT, Page::ID_Y_UNIT, Page::ID_Z_UNIT, Page::ID_THICKNESS_UNIT})
        EXPECT_EQ(Get<wxStaticText>(id)->GetLabel(), "[in]") << id;
    for (int id : {Page::ID_X, Page::ID_Y, Page::ID_Z})
        EXPECT_DOUBLE_EQ(Slider(id)->GetIncrement(), 0.1) << id;
    // Thickness moves in steps twice as large as the three positions.
    EXPECT_DOUBLE_EQ(Slider(Page::ID_THICKNESS)->GetIncrement(), 0.2);
    WorkspaceTest::TypeInto(*Slider(Page::ID_X), "1.0");
    // The model stays in millimetres whatever the units: 1.0 inch typed is 25.4 mm stored.
    EXPECT_NEAR(TheModel().GetCursorX(), 25.4, 1e-6);
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
    EXPECT_EQ(Get<wxStaticText>(Page::ID_X_UNIT)->GetLabel(), "[mm]");
    // The slider may be off by half a millimetre after the change of units, but the model's cursor
    // may not move at all, as the last check of this test demands.
    EXPECT_NEAR(Slider(Page::ID_X)->GetValue(), 25.4, 0.5);
    // The other pages follow the change too (the marker list selects its
    // row again): the field typed into keeps the keyboard, and its text is
    // not taken once more in the new unit.
    EXPECT_EQ(wxWindow::FindFocus(), Slider(Page::ID_X)->GetTextCtrl());
    EXPECT_NEAR(TheModel().GetCursorX(), 25.4, 1e-6);
}

TEST_F(PropertiesVisualizationTest, EnablingFollowsTheViewAndTheCutPlanes) {
    ModelBase& model = TheModel();
    model.SetSurfaceXVisible(true);
    // Controls that must be enabled and disabled together. A case names the groups it expects
    // enabled, and the controls of the groups it leaves out must be disabled.
    const std::map<std::string, std::vector<int>> groups = {
        {"scheme",
         {Page::ID_COLOR_SCHEME_LABEL, Page::ID_COLOR_SCHEME, Page::ID_CONTRAST_LABEL, Page::ID_CONTRAST}},
        {"threshold", {Page::ID_THRESHOLD_LABEL, Page::ID_THRESHOLD}},
        {"transparency", {Page::ID_TRANSPARENCY_LABEL, Page::ID_TRANSPARENCY}},
        {"angle",
         {Page::ID_VIEWING_ANGLE_LABEL, Page::ID_VIEWING_ANGLE, Page::ID_SECTION_X, Page::ID_SECTION_Z}},
        {"box Y", {Page::ID_SECTION_Y}},
        {"X", {Page::ID_X_LABEL, Page::ID_X, Page::ID_X_UNIT}},
        {"Y", {Page::ID_Y_LABEL, Page::ID_Y, Page::ID_Y_UNIT}},
        {"Z",
         {Page::ID_Z_LABEL, Page::ID_Z, Page::ID_Z_UNIT, Page::ID_THICKNESS_LABEL, Page::ID_THICKNESS,
          Page::ID_THICKNESS_UNIT}},
    };
    struct Case {
        const char* name;
        bool threeD;
        bool x, y, z; // cut planes shown
        std::set<std::string> enabled;
    };
    // In 2D the three positions are free. In 3D a position needs a cut plane, and the pairing is
    // crossed: the X plane enables the Y slider, the Y plane enables the X slider, and the Z plane
    // enables Z together with thickness. Any plane also brings in the colour scheme, contrast and
    // transparency.
    const Case cases[] = {
        {"2D", false, false, false, false, {"scheme", "X", "Y", "Z"}},
        {"3D", true, false, false, false, {"threshold", "angle", "box Y"}},
        {"3D with X",
         true,
         true,
         false,
         false,
         {"scheme", "threshold", "transparency", "angle", "box Y", "Y"}},
        {"3D with Y",
         true,
         false,
         true,
         false,
         {"scheme", "threshold", "transparency", "angle", "box Y", "X"}},
        {"3D with Z",
         true,
         false,
         false,
         true,
         {"scheme", "threshold", "transparency", "angle", "box Y", "Z"}},
    };
    for (const Case& c : cases) {
        model.SetCrossSectionXVisible(c.x);
        model.SetCrossSectionYVisible(c.y);
        model.SetCrossSectionZVisible(c.z);
        // Comes after the planes are set, because it ends with the refresh that works out the
        // enabled states.
        Show3D(c.threeD);
        for (const auto& [group, ids] : groups)
            for (int id : ids)
                EXPECT_EQ(page_->FindWindow(id)->IsEnabled(), c.enabled.count(group) == 1)
                    << c.name << ": " << group << " " << id;
    }
    Show3D(false);
}

TEST_F(PropertiesVisualizationTest, QuickScanLimitsYAndMovesOnlyTheCrosshairWithX) {
    Open(WorkspaceTest::GetFiles().quickScan);
    ASSERT_TRUE(TheModel().IsQuickScan());
    EXPECT_DOUBLE_EQ(Slider(Page::ID_Y)->GetMin(), 15.0);
    EXPECT_DOUBLE_EQ(Slider(Page::ID_Y)->GetMax(), 135.0);
    // Created after the scan is open, so changes announced while loading are not counted.
    ChangeLog log;
    WorkspaceTest::TypeInto(*Slider(Page::ID_X), "30");
    EXPECT_NEAR(TheModel().GetCursorX(), 30.0, 1e-6);
    // Typing into X must move the cursor without announcing new section positions.
    EXPECT_EQ(log.counts[ModelBase::SectionPositions], 0);
    Show3D(true);
    EXPECT_FALSE(Get<wxCheckBox>(Page::ID_SECTION_Y)->IsEnabled());
    EXPECT_TRUE(Get<wxCheckBox>(Page::ID_SECTION_X)->IsEnabled());
    Show3D(false);

    // The EM group offers only "Standard", and a filtered mode matches nothing.
    for (int id : {Page::ID_EM_MODE, Page::ID_EM_DATA}) {
        EXPECT_EQ(Get<wxChoice>(id)->GetCount(), 1u) << id;
        EXPECT_EQ(Get<wxChoice>(id)->GetString(0), "Standard") << id;
    }
    // Visible is on, so a disabled choice below cannot be put down to the group being switched
    // off.
    CommitEM([](User::Settings& settings) {
        settings.em.visu.visible = true;
        settings.em.proc.mode = EMSettings::Mode::filtered;
        settings.em.proc.data = EMSettings::Data::standard;
    });
    // "filtered" has no entry in the one-item list, so nothing is selected, while the standard
    // data setting still finds entry 0.
    EXPECT_EQ(Get<wxChoice>(Page::ID_EM_MODE)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Get<wxChoice>(Page::ID_EM_DATA)->GetSelection(), 0);
    // The box and the contrast slider depend on the scan having EM data. The two choices must be
    // disabled either way, so they are checked outside this condition.
    if (TheModel().HasEMData()) {
        EXPECT_TRUE(Get<wxCheckBox>(Page::ID_EM_VISIBLE)->GetValue());
        EXPECT_TRUE(Slider(Page::ID_EM_CONTRAST)->IsEnabled());
    }
    EXPECT_FALSE(Get<wxChoice>(Page::ID_EM_MODE)->IsEnabled());
    EXPECT_FALSE(Get<wxChoice>(Page::ID_EM_DATA)->IsEnabled());
}

// The X slider spans the scan's length as the model places it: a quick scan
// recorded backwards lies at negative X and ends 35 mm past the start. The
// channels' alignment lengthens every scan by 14 A-scans.
TEST_F(PropertiesVisualizationTest, XSliderSpansTheQuickScansLength) {
    struct Case {
        int ascans;
        double distance; // mm between A-scans
        const char* direction;
        double start, end; // the expected X range, mm
        const char* typed;
        double cursor; // where the typed value puts the cursor
    };
    // The length is (A-scans + 14) times the distance, with 35 mm of it before the start. For 60
    // A-scans at 5 mm that is 74 * 5 = 370, giving -35 to 335. For 2000 at 2 mm it is 2014 * 2 =
    // 4028, giving -35 to 3993. The backward directions mirror the range, so the same scan runs
    // from -3993 to 35.
    const Case cases[] = {
        {60, 5.0, "Left-Right", -35.0, 335.0, "300", 300.0},
        {60, 5.0, "Bottom-Up", -335.0, 35.0, "30", 30.0},
        {500, 2.0, "Right-Left", -993.0, 35.0, "-900", -900.0},
        {2000, 2.0, "Left-Right", -35.0, 3993.0, "3900", 3900.0},
        {2000, 2.0, "Bottom-Up", -3993.0, 35.0, "30", 30.0},
        {2000, 2.0, "Bottom-Up", -3993.0, 35.0, "-3900", -3900.0},
    };
    KdTest::TempFolder folder("kd-quick-lengths");
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.ascans) + " A-scans " + c.direction;
        // The name carries the count and the direction but not the distance. The last two cases
        // share one file this way, and a new case with the same count and direction must also have
        // the same distance.
        const auto scan = folder.Path(std::to_string(c.ascans) + c.direction + ".zscan");
        if (!std::filesystem::exists(scan)) {
            const std::string command = std::string(KD_PYTHON) + " " +
                                        KdTest::SourcePath("tools/make_zscan.py") + " scan " + scan.string() +
                                        " --kind quick --samples 128 --ascans " + std::to_string(c.ascans) +
                                        " --sample-distance " + std::to_string(c.distance) + " --start " +
                                        c.direction + " > /dev/null";
            // A fatal check, since nothing after it makes sense without the scan. The command is
            // printed so it can be repeated by hand.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        Open(scan);
        ASSERT_TRUE(TheModel().IsQuickScan()) << name;
        EXPECT_NEAR(Slider(Page::ID_X)->GetMin(), c.start, 0.5) << name;
        EXPECT_NEAR(Slider(Page::ID_X)->GetMax(), c.end, 0.5) << name;
        // The cursor's own range is the A-scans' centres, within a sample of the ends.
        double bounds[6];
        TheModel().GetVisibleBounds(bounds);
        // The first two bounds are the X range. They may differ from the slider's ends by up to
        // one A-scan distance.
        EXPECT_NEAR(bounds[0], c.start, c.distance) << name;
        EXPECT_NEAR(bounds[1], c.end, c.distance) << name;
        WorkspaceTest::TypeInto(*Slider(Page::ID_X), c.typed);
        EXPECT_NEAR(TheModel().GetCursorX(), c.cursor, 1e-6) << name;
        EXPECT_NEAR(Slider(Page::ID_X)->GetValue(), c.cursor, 1e-6) << name;
    }
}

// A quick scan at the reader's cap runs four metres backwards: its X field
// must hold four digits and a sign, and every crosshair field its widest
// value, in the field's own font.
TEST_F(PropertiesVisualizationTest, CrosshairFieldsHoldTheirWidestValue) {
    KdTest::TempFolder folder("kd-wide-fields");
    const auto scan = folder.Path("long.zscan");
    const std::string command =
        std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") + " scan " + scan.string() +
        " --kind quick --samples 128 --ascans 2040 --sample-distance 2 --start Bottom-Up "
        "> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Open(scan);
    // Guards the purpose of the test: with a short scan the fields would hold their values easily.
    // By the length rule above, 2054 * 2 - 35 puts the minimum near -4073.
    ASSERT_LT(Slider(Page::ID_X)->GetMin(), -1000.0);
    for (int id : {Page::ID_X, Page::ID_Y, Page::ID_Z, Page::ID_THICKNESS}) {
        wxSliderCtrlDbl* slider = Slider(id);
        wxTextCtrl* text = slider->GetTextCtrl();
        // Both ends are tried because the longer text may be at either one: a minus sign can make
        // the smaller number wider.
        for (const double bound : {slider->GetMin(), slider->GetMax()}) {
            slider->SetValue(bound);
            const wxString shown = text->GetValue();
            // The text's width is turned into the width of the whole control, borders included, so
            // it can be compared with the control's own size.
            const int needed = text->GetSizeFromTextSize(text->GetTextExtent(shown).x).x;
            EXPECT_GE(text->GetSize().x, needed) << id << ": " << shown;
        }
    }
}

TEST_F(PropertiesVisualizationTest, SectionPositionsAloneMovesNoSlider) {
    TheModel().SetCursorX(20.0);
    // Puts the slider out of step on purpose: setting its value from code does not write to the
    // model, which stays at 20. The notifications are then handed to the page directly, so
    // whichever one moves the slider back is known.
    Slider(Page::ID_X)->SetValue(60.0);
    page_->OnModelChanged(ModelBase::SectionPositions);
    EXPECT_DOUBLE_EQ(Slider(Page::ID_X)->GetValue(), 60.0);
    page_->OnModelChanged(ModelBase::CursorPosition);
    EXPECT_NEAR(Slider(Page::ID_X)->GetValue(), 20.0, 1e-6);
}

TEST_F(PropertiesVisualizationTest, ControlsAsBuiltBeforeTheFirstRefresh) {
    KdGuiTest::TestFrame frame;
    // Built in a bare frame and never refreshed, so the values are those of the constructor. The
    // parent frame owns and deletes it, and the helpers of the fixture cannot be used because they
    // search page_.
    auto* fresh = new Page(frame.Get(), wxID_ANY);
    auto slider = [&](int id) { return wxDynamicCast(fresh->FindWindow(id), wxSliderCtrlDbl); };
    EXPECT_DOUBLE_EQ(slider(Page::ID_THICKNESS)->GetMin(), 3.0);
    EXPECT_DOUBLE_EQ(slider(Page::ID_THICKNESS)->GetMax(), 300.0);
    EXPECT_DOUBLE_EQ(slider(Page::ID_THICKNESS)->GetValue(), 5.0);
    for (int id : {Page::ID_X, Page::ID_Y, Page::ID_Z}) {
        EXPECT_DOUBLE_EQ(slider(id)->GetMin(), 0.0) << id;
        EXPECT_DOUBLE_EQ(slider(id)->GetMax(), 100.0) << id;
    }
    auto* angle = wxDynamicCast(fresh->FindWindow(Page::ID_VIEWING_ANGLE), wxChoice);
    EXPECT_EQ(angle->GetCount(), GetCameraViewNames().size());
    // The last camera view is the starting choice.
    EXPECT_EQ(angle->GetStringSelection(), GetCameraViewNames().back().first);
    // The EM group: shown, enabled, both choices empty.
    for (int id : {Page::ID_EM_MODE, Page::ID_EM_DATA})
        EXPECT_EQ(wxDynamicCast(fresh->FindWindow(id), wxChoice)->GetCount(), 0u) << id;
    // Walks the whole id range and passes over ids that have no window. IsThisEnabled asks for the
    // control's own flag, so a disabled parent would not change the answer.
    for (int id = Page::ID_EM_VISIBLE; id <= Page::ID_EM_REMOVE_BACKGROUND; ++id)
        if (wxWindow* window = fresh->FindWindow(id)) {
            EXPECT_TRUE(window->IsThisEnabled()) << id;
            EXPECT_TRUE(window->IsShown()) << id;
        }
    EXPECT_EQ(wxDynamicCast(fresh->FindWindow(Page::ID_EM_CONTRAST), wxSliderCtrlDbl)->GetValue(), 60.0);
}

TEST_F(PropertiesVisualizationTest, ViewingAngleFollowsTheMouseIn3DOnly) {
    // The full list ends with the custom view. Picking a named view drops that entry, leaving all
    // - 1. A camera move by mouse brings it back and selects it, at index all - 1.
    const std::size_t all = GetCameraViewNames().size();
    Show3D(true);
    const wxImage before = View3D();
    KeepScreenshot(before, "view3d-custom.png");
    // Each selection refills the list, so each key gets a fresh click.
    WorkspaceTest::PressKeysIn(*Angle(), {WXK_HOME});
    WorkspaceTest::PressKeysIn(*Angle(), {WXK_DOWN});
    EXPECT_EQ(Angle()->GetStringSelection(), "Front");
    EXPECT_EQ(Angle()->GetCount(), all - 1) << "Custom View is dropped";
    const wxImage front = View3D();
    KeepScreenshot(front, "view3d-front.png");
    // Compares the raw pixels, three bytes each, so any visible turn of the camera counts.
    EXPECT_NE(std::vector<unsigned char>(before.GetData(),
                                         before.GetData() + before.GetWidth() * before.GetHeight() * 3),
              std::vector<unsigned char>(front.GetData(),
                                         front.GetData() + front.GetWidth() * front.GetHeight() * 3))
        << "the camera turned";

    const wxRect view = View().GetMixIn()->GetWindow()->GetScreenRect();
    const wxPoint centre(view.x + view.width / 2, view.y + view.height / 2);
    // Moves in four steps to an offset of 60 by 20 pixels and pumps events between them, so that
    // the view gets the moves while the button is down.
    auto drag = [&] {
        wxUIActionSimulator input;
        input.MouseMove(centre);
        Pump(100);
        input.MouseDown();
        Pump(50);
        for (int step = 1; step <= 4; ++step) {
            input.MouseMove(centre + wxSize(15 * step, 5 * step));
            Pump(50);
        }
        input.MouseUp();
        Pump(100);
    };
    drag();
    EXPECT_EQ(Angle()->GetCount(), all);
    EXPECT_EQ(Angle()->GetSelection(), static_cast<int>(all) - 1);

    // A wheel turn brings it back as well.
    WorkspaceTest::PressKeysIn(*Angle(), {WXK_HOME});
    ASSERT_EQ(Angle()->GetCount(), all - 1);
    // The pointer has to be over the view first, since the wheel click goes to whatever is under
    // it. Button 4 is wheel-up under X11, so the test needs xdotool and an X display.
    KdGuiTest::PointAt(*View().GetMixIn()->GetWindow());
    ASSERT_EQ(std::system("xdotool click 4"), 0);
    Pump(200);
    EXPECT_EQ(Angle()->GetSelection(), static_cast<int>(all) - 1);

    // In 2D the camera's moves leave the choice alone.
    WorkspaceTest::PressKeysIn(*Angle(), {WXK_HOME});
    Show3D(false);
    drag();
    EXPECT_EQ(Angle()->GetCount(), all - 1);
    EXPECT_EQ(Angle()->GetStringSelection(), GetCameraViewNames().front().first);

    // A change of everything restores the full list with the custom view selected, even in 2D.
    page_->OnModelChanged(ModelBase::All);
    EXPECT_EQ(Angle()->GetCount(), all);
    EXPECT_EQ(Angle()->GetSelection(), static_cast<int>(all) - 1);
}

// Adds a scan check and a full update to the base setup, so the EM controls reflect the current
// settings before a test starts.
class EMGroupTest : public PropertiesVisualizationTest {
protected:
    void SetUp() override {
        // Has to come first, because it finds page_ and switches the module on.
        PropertiesVisualizationTest::SetUp();
        ASSERT_TRUE(TheModel().HasEMData());
        page_->OnModelChanged(ModelBase::All);
        Refresh();
    }
    // Takes the last bitmap among the info panel's direct children, so a bitmap created after the
    // pictogram would be returned in its place. Gives null when there is none.
    wxStaticBitmap* Pictogram() const {
        wxStaticBitmap* last = nullptr;
        for (wxWindow* child : SideBar().GetInfoPanel()->GetChildren())
            if (auto* picture = dynamic_cast<wxStaticBitmap*>(child))
                last = picture;
        return last;
    }
};

TEST_F(EMGroupTest, OnOffCommitsOneVersionAndShowsThePictogram) {
    // Starts from a known state, since the scan may come with the group switched on. It is also
    // done before the versions are counted.
    CommitEM([](User::Settings& settings) { settings.em.visu.visible = false; });
    Refresh();
    // A reference, so later calls see the versions added since.
    const auto& history = TheModel().GetSettingsHistory();
    auto* box = Get<wxCheckBox>(Page::ID_EM_VISIBLE);
    ASSERT_TRUE(box->IsEnabled());
    EXPECT_FALSE(Slider(Page::ID_EM_CONTRAST)->IsEnabled());
    const std::size_t versions = history.GetVersionCount();
    // The pictogram is judged on the real screen: no dark pixels when off, more than ten when on.
    // The panel's own flag is checked as well.
    EXPECT_EQ(DarkPixels(WorkspaceTest::GrabScreen(*Pictogram())), 0);
    KdGuiTest::ClickOn(*box);
    Pump(200);
    EXPECT_EQ(history.GetVersionCount(), versions + 1);
    EXPECT_TRUE(CurrentSettings().em.visu.visible);
    EXPECT_TRUE(SideBar().GetInfoPanel()->IsEMPictogramShown());
    EXPECT_GT(DarkPixels(WorkspaceTest::GrabScreen(*Pictogram())), 10);
    KeepScreenshot(WorkspaceTest::GrabScreen(*frame_.Page().GetSideBar()), "sidebar-em-on.png");
    for (int id : {Page::ID_EM_MODE, Page::ID_EM_DATA, Page::ID_EM_CONTRAST, Page::ID_EM_TRANSPARENCY,
                   Page::ID_EM_REMOVE_BACKGROUND})
        EXPECT_TRUE(page_->FindWindow(id)->IsEnabled()) << id;

    // Applying the same values again commits nothing.
    page_->GetChangeListener()->ApplySettings(CurrentSettings());
    EXPECT_EQ(history.GetVersionCount(), versions + 1);

    KdGuiTest::ClickOn(*box);
    Pump(200);
    EXPECT_EQ(history.GetVersionCount(), versions + 2);
    EXPECT_FALSE(SideBar().GetInfoPanel()->IsEMPictogramShown());
    EXPECT_EQ(DarkPixels(WorkspaceTest::GrabScreen(*Pictogram())), 0);
    EXPECT_FALSE(Slider(Page::ID_EM_CONTRAST)->IsEnabled());
}

TEST_F(EMGroupTest, ControlsAndSettingsConvertBothWays) {
    CommitEM([](User::Settings& settings) { settings.em.visu.visible = true; });
    Refresh();
    // The settings hold fractions and the sliders percentages: 70 becomes 0.7, and a transparency
    // of 100 becomes an opacity of 0.
    WorkspaceTest::TypeInto(*Slider(Page::ID_EM_CONTRAST), "70");
    EXPECT_FLOAT_EQ(CurrentSettings().em.proc.contrast, 0.7f);
    WorkspaceTest::TypeInto(*Slider(Page::ID_EM_TRANSPARENCY), "100");
    EXPECT_FLOAT_EQ(CurrentSettings().em.visu.opacity, 0.0f);

    struct Case {
        float contrast, opacity;
        double contrastShown, transparencyShown;
    };
    // A contrast of 0.65 shows as 60, not 65 or 70. Opacity is turned round: 0.7 shows as a
    // transparency of 30, and 0 as 100.
    for (const Case& c :
         {Case{0.65f, 0.7f, 60.0, 30.0}, Case{1.0f, 1.0f, 100.0, 0.0}, Case{0.6f, 0.0f, 60.0, 100.0}}) {
        CommitEM([&](User::Settings& settings) {
            settings.em.proc.contrast = c.contrast;
            settings.em.visu.opacity = c.opacity;
        });
        EXPECT_DOUBLE_EQ(Slider(Page::ID_EM_CONTRAST)->GetValue(), c.contrastShown) << c.contrast;
        EXPECT_DOUBLE_EQ(Slider(Page::ID_EM_TRANSPARENCY)->GetValue(), c.transparencyShown) << c.opacity;
    }

    // Down keys count from the current entry, so this relies on mode and data both starting at
    // their first one.
    WorkspaceTest::PressKeysIn(*Get<wxChoice>(Page::ID_EM_MODE), {WXK_DOWN});
    EXPECT_EQ(CurrentSettings().em.proc.mode, EMSettings::Mode::filtered);
    WorkspaceTest::PressKeysIn(*Get<wxChoice>(Page::ID_EM_DATA), {WXK_DOWN, WXK_DOWN});
    EXPECT_EQ(CurrentSettings().em.proc.data, EMSettings::Data::y);
    EXPECT_EQ(Get<wxChoice>(Page::ID_EM_DATA)->GetStringSelection(), ".EM data Y");
    // The scan's own setting decides where the box starts.
    const bool removed = CurrentSettings().em.visu.removeBackground;
    ASSERT_EQ(Get<wxCheckBox>(Page::ID_EM_REMOVE_BACKGROUND)->GetValue(), removed);
    KdGuiTest::ClickOn(*Get<wxCheckBox>(Page::ID_EM_REMOVE_BACKGROUND));
    Pump(100);
    EXPECT_EQ(CurrentSettings().em.visu.removeBackground, !removed);
    KeepScreenshot(WorkspaceTest::GrabScreen(*page_), "visualization-page-em.png");
}

TEST_F(EMGroupTest, TheModuleShowsAndHidesTheGroupWithoutAModelChange) {
    ChangeLog log;
    SetEMModule(false);
    // The group is shown or hidden after events are pumped, without Refresh. The log at the end
    // confirms that no change of everything was announced on the way.
    Pump(50);
    for (int id : {Page::ID_EM_VISIBLE, Page::ID_EM_CONTRAST, Page::ID_EM_REMOVE_BACKGROUND})
        EXPECT_FALSE(page_->FindWindow(id)->IsShown()) << id;
    SetEMModule(true);
    Pump(50);
    for (int id : {Page::ID_EM_VISIBLE, Page::ID_EM_CONTRAST, Page::ID_EM_REMOVE_BACKGROUND})
        EXPECT_TRUE(page_->FindWindow(id)->IsShown()) << id;
    EXPECT_TRUE(Get<wxCheckBox>(Page::ID_EM_VISIBLE)->IsEnabled());
    EXPECT_EQ(log.counts[ModelBase::All], 0);
}

TEST_F(EMGroupTest, WithoutAScanTheGroupIsUncheckedAndDisabled) {
    // Visible is committed while the scan is still open, before the group is tested without one.
    CommitEM([](User::Settings& settings) { settings.em.visu.visible = true; });
    Open({});
    // Hands the settings to the page directly, so the group has to stay unchecked and disabled
    // when it is told to update, not just after closing the scan.
    page_->GetChangeListener()->ApplySettings(CurrentSettings());
    EXPECT_FALSE(Get<wxCheckBox>(Page::ID_EM_VISIBLE)->GetValue());
    for (int id = Page::ID_EM_VISIBLE; id <= Page::ID_EM_REMOVE_BACKGROUND; ++id) {
        if (wxWindow* window = page_->FindWindow(id)) {
            EXPECT_FALSE(window->IsEnabled()) << id;
        }
    }
    EXPECT_FALSE(SideBar().GetInfoPanel()->IsEMPictogramShown());
}

} // namespace
