/*
 * Drives the parameter page of the side bar with simulated keys, clicks and slider drags, and
 * checks both directions: what the user does must reach the model, and what the model announces
 * must show on the page. The fixture builds a new page frame for each test, but the scan is opened
 * once for the suite and the model is one shared instance. State therefore carries over between
 * tests, and what TearDown does not reset, such as the choices and the time zero, the tests set
 * back themselves. ChangeLog listens to the model beside the page and records which changes came,
 * how often, and in which state a control was.
 */
#include "pc/workspace/PropertiesParam.h"

#include "base/model/Model.h"
#include "pc/workspace/InfoPanel.h"
#include "pc/workspace/VisuControls.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/wx/SliderCtrlDbl.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

using KdGuiTest::Pump;

ModelBase& TheModel() { return *Model::GetInstance(); }

// Hears every model change and, for each of the watched type, whether the
// watched window was enabled at that moment.
class ChangeLog : public ModelBase::IView {
public:
    // With the default arguments the log only counts, as no enabled state is sampled without a
    // window to watch.
    explicit ChangeLog(wxWindow* watched = nullptr, int watchedType = -1)
        : watched_(watched), watchedType_(watchedType) {
        // The model outlives the log, so the destructor has to take the view out again. Only
        // changes between construction and destruction are counted, which is why tests create the
        // log after their own setup calls.
        TheModel().AddView(this);
    }
    ~ChangeLog() override { TheModel().RemoveView(this); }
    void OnModelUpdated() override {}
    // The enabled state has to be sampled here, during the notification. Once control is back in
    // the test, the page has already enabled the window again.
    void OnModelChanged(int changeType) override {
        ++counts[changeType];
        if (watched_ && changeType == watchedType_)
            watchedEnabled.push_back(watched_->IsEnabled());
    }
    // Keyed by change type. Reading a type that was never heard inserts a 0, so tests can compare
    // a count with 0 without looking the key up first.
    std::map<int, int> counts;
    std::vector<bool> watchedEnabled;

private:
    wxWindow* watched_;
    int watchedType_;
};

class PropertiesParamTest : public ::testing::Test {
protected:
    // Runs before the first fixture object exists, so the scan is already open when any frame_ is
    // built.
    static void SetUpTestSuite() { WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan); }
    // A valid depth calibration disables the permittivity and focus rows, so it is cleared first.
    // A failed assertion here skips the test body but not TearDown.
    void SetUp() override {
        TheModel().ClearDepthCalibration();
        page_ = wxDynamicCast(frame_.Page().GetSideBar()->FindWindow(PropertiesParam::ID), PropertiesParam);
        ASSERT_NE(page_, nullptr);
        ASSERT_TRUE(page_->IsShown()); // the page shown at start
        Refresh();
    }
    // Also runs when an assertion ended the test early, for example in the imperial round of the
    // overlay test. It does not touch page_, which may be null if SetUp failed.
    void TearDown() override {
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
        TheModel().ClearDepthCalibration();
        TheModel().SetOverlayEnabled(false);
    }
    // Sends the update-UI events to the page and its children at once instead of waiting for idle
    // time, so the enabled states are current when a test reads them.
    void Refresh() {
        page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        Pump(50);
    }
    // Gives null if the id is not on the page or the control has another class. Callers
    // dereference the result unchecked, so id and T must match.
    template <typename T> T* Get(int id) const { return wxDynamicCast(page_->FindWindow(id), T); }
    wxSliderCtrlDbl* Slider(int id) const { return Get<wxSliderCtrlDbl>(id); }

    // Unchecks "Lock Depth" with a click and answers the question with the
    // button's mnemonic, pressed in the real message box.
    void UncheckLockDepthAnswering(char key) {
        // A modal message box runs its own event loop until it is answered, so the answer must be
        // scheduled before the click that opens it. The timer event is then handled inside that
        // loop.
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [key](wxTimerEvent&) {
            wxUIActionSimulator input;
            input.MouseMove(wxGetDisplaySize().x / 2, wxGetDisplaySize().y / 2);
            wxMilliSleep(100);
            input.Char(key, wxMOD_ALT);
        });
        // The key goes to whichever window has the focus after 700 ms, so the box must be open by
        // then. The timer is local, and leaving the function would cancel an answer still pending.
        answer.StartOnce(700);
        KdGuiTest::ClickOn(*Get<wxCheckBox>(PropertiesParam::ID_LOCK_DEPTH));
        Pump(100);
    }

    WorkspaceTest::PageFrame frame_;
    // Not owned: it points into the window tree of frame_ and is valid only as long as that frame.
    PropertiesParam* page_ = nullptr;
};

TEST_F(PropertiesParamTest, ChoicesSetTheModelUnderABusyScopeAndFollowIt) {
    struct Case {
        int id;
        const char* item;
        // Serves three purposes: the item's position in the choice, the value the model must hold
        // afterwards, and the number of Down presses needed from item 0.
        int index;
        ModelBase::ChangeType change;
        std::function<int()> get;
        // Changes the model without going through the choice, to test the way back and to leave
        // the value at 0 for later tests.
        std::function<void(int)> set;
    };
    ModelBase& model = TheModel();
    const Case cases[] = {
        {PropertiesParam::ID_FILTER_TYPE, "High pass", 2, ModelBase::BgRemovalMode,
         [&] { return model.GetBgRemovalMode(); }, [&](int v) { model.SetBgRemovalMode(v); }},
        {PropertiesParam::ID_AUTOGAIN_MODE, "Deep", 1, ModelBase::AutoGainMode,
         [&] { return model.GetAutoGainMode(); }, [&](int v) { model.SetAutoGainMode(v); }},
        {PropertiesParam::ID_FOCUS_TYPE, "Advanced", 1, ModelBase::MigrationAlgorithm,
         [&] { return model.GetMigrationAlgorithm(); }, [&](int v) { model.SetMigrationAlgorithm(v); }},
        {PropertiesParam::ID_DISPLAYED_DATA, "3 Gained", 2, ModelBase::CrossSectionData,
         [&] { return model.GetCrossSectionData(); }, [&](int v) { model.SetCrossSectionData(v, false); }},
        {PropertiesParam::ID_SUMMATION, "Mean", 1, ModelBase::SumUpType, [&] { return model.GetSumUpType(); },
         [&](int v) { model.SetSumUpType(v); }},
    };
    for (const Case& c : cases) {
        auto* choice = Get<wxChoice>(c.id);
        ASSERT_TRUE(choice->IsEnabled()) << c.item;
        ChangeLog log(choice, c.change);
        // The key count is right only from item 0: for "High pass" two presses go from 0 over 1 to
        // 2.
        ASSERT_EQ(choice->GetSelection(), 0);
        // Down once a step.
        WorkspaceTest::PressKeysIn(*choice, std::vector<int>(static_cast<std::size_t>(c.index), WXK_DOWN));
        ASSERT_EQ(choice->GetStringSelection(), c.item);
        EXPECT_EQ(c.get(), c.index) << c.item;
        // At least one and not exactly one, because reaching index 2 takes two presses and each
        // may set the model.
        EXPECT_GE(log.counts[c.change], 1) << c.item;
        ASSERT_FALSE(log.watchedEnabled.empty()) << c.item;
        // The setter's own notification comes while the choice is disabled;
        // others may follow from the chain's results. The two choices with
        // update-UI rules are not yet seen disabled here.
        if (c.id != PropertiesParam::ID_DISPLAYED_DATA && c.id != PropertiesParam::ID_SUMMATION) {
            EXPECT_NE(std::find(log.watchedEnabled.begin(), log.watchedEnabled.end(), false),
                      log.watchedEnabled.end())
                << c.item << ": the choice stays disabled while the model works";
        }
        EXPECT_TRUE(choice->IsEnabled()) << c.item;
        // A window can lose the keyboard focus when it is disabled. The user must be able to go on
        // with the arrow keys after the busy time.
        EXPECT_EQ(wxWindow::FindFocus(), choice) << c.item;
        // The model's change type refreshes the choice.
        c.set(0);
        // No events are pumped after the set, so the page has to update the choice within the
        // model's notification.
        EXPECT_EQ(choice->GetSelection(), 0) << c.item;
    }
    // A filter the choice does not list leaves no item selected.
    model.SetBgRemovalMode(4);
    EXPECT_EQ(Get<wxChoice>(PropertiesParam::ID_FILTER_TYPE)->GetSelection(), wxNOT_FOUND);
    // TearDown does not reset the filter, and the next test shares this model.
    model.SetBgRemovalMode(0);
}

TEST_F(PropertiesParamTest, PermittivityDragPreviewsAndTheReleaseSetsItOnce) {
    ModelBase& model = TheModel();
    model.SetCursorZ(100.0);
    model.CalibrateDepthAtCursor();
    model.ClearDepthCalibration();
    // Read after the calibration calls, so that nothing they did to the permittivity is taken for
    // an effect of the drag. The log starts later for the same reason.
    const float before = model.GetPermittivity();
    InfoPanel* info = frame_.Page().GetSideBar()->GetInfoPanel();
    ChangeLog log;
    bool previewed = false;
    WorkspaceTest::DragSlider(*Slider(PropertiesParam::ID_PERMITTIVITY), 0.2, 0.8, [&] {
        EXPECT_EQ(model.GetPermittivity(), before);
        EXPECT_EQ(log.counts[ModelBase::Permittivity], 0);
        // Latched, because one non-empty preview at any point of the drag is enough.
        previewed = previewed || !info->GetPreviewText().empty();
    });
    EXPECT_TRUE(previewed);
    EXPECT_EQ(log.counts[ModelBase::Permittivity], 1);
    EXPECT_NE(model.GetPermittivity(), before);
    EXPECT_NEAR(model.GetPermittivity(), Slider(PropertiesParam::ID_PERMITTIVITY)->GetValue(), 1e-4);
    EXPECT_FALSE(model.IsDepthCalibrationValid());
}

TEST_F(PropertiesParamTest, FocusOffsetAppliesOnlyTheFinalValue) {
    ModelBase& model = TheModel();
    // Set before the log exists, so this change is not counted.
    model.SetTimeZero(0);
    ChangeLog log;
    WorkspaceTest::DragSlider(*Slider(PropertiesParam::ID_FOCUS_OFFSET), 0.1, 0.6,
                              [&] { EXPECT_EQ(log.counts[ModelBase::TimeZero], 0); });
    EXPECT_EQ(log.counts[ModelBase::TimeZero], 1);
    // The model's time zero is compared as a whole number, so the slider's fraction is cut off:
    // 37.6 would count as 37.
    const int shown = static_cast<int>(Slider(PropertiesParam::ID_FOCUS_OFFSET)->GetValue());
    // At 0 the next check would pass even if the drag had done nothing, since the model started
    // there.
    EXPECT_GT(shown, 0);
    EXPECT_EQ(model.GetTimeZero(), shown);
    // A time zero past the slider's end leaves the slider where it was.
    model.SetTimeZero(120);
    EXPECT_EQ(static_cast<int>(Slider(PropertiesParam::ID_FOCUS_OFFSET)->GetValue()), shown);
    model.SetTimeZero(0);
}

TEST_F(PropertiesParamTest, LockDepthCalibratesAndTheQuestionGuardsTheUnlock) {
    ModelBase& model = TheModel();
    model.SetCursorZ(50.0);
    auto* lock = Get<wxCheckBox>(PropertiesParam::ID_LOCK_DEPTH);
    ASSERT_TRUE(lock->IsEnabled());
    KdGuiTest::ClickOn(*lock);
    Refresh();
    ASSERT_TRUE(model.IsDepthCalibrationValid());
    EXPECT_TRUE(lock->GetValue());
    // Relies on the ids from the first label to the focus offset being consecutive and each having
    // a window on the page, because the result of FindWindow is used unchecked.
    for (int id = PropertiesParam::ID_PERMITTIVITY_LABEL; id <= PropertiesParam::ID_FOCUS_OFFSET; ++id)
        EXPECT_FALSE(page_->FindWindow(id)->IsEnabled()) << id;

    UncheckLockDepthAnswering('n');
    // The click itself already cleared the check mark, so after a "no" the page has to set it
    // again.
    EXPECT_TRUE(lock->GetValue());
    EXPECT_TRUE(model.IsDepthCalibrationValid());

    UncheckLockDepthAnswering('y');
    Refresh();
    EXPECT_FALSE(lock->GetValue());
    EXPECT_FALSE(model.IsDepthCalibrationValid());
    for (int id = PropertiesParam::ID_PERMITTIVITY_LABEL; id <= PropertiesParam::ID_FOCUS_OFFSET; ++id)
        EXPECT_TRUE(page_->FindWindow(id)->IsEnabled()) << id;
}

TEST_F(PropertiesParamTest, OverlayThicknessInBothUnitSystems) {
    struct Case {
        int units;
        const char* label;
        // In the displayed unit, while the two stored values below are in millimetres.
        double min, max;
        const char* typed;
        // 150 mm is stored as it is. 8 in would be 203.2 mm, but 200 mm is expected, the same as
        // the metric maximum.
        float storedMm;
        float firstMm; // stored when the overlay is first checked
    };
    ModelBase& model = TheModel();
    for (const Case& c : {Case{UnitsSelector::Metric, "[mm]", 1, 200, "150", 150.0f, 1.0f},
                          Case{UnitsSelector::Imperial, "[in]", 0.1, 8, "8", 200.0f, 2.54f}}) {
        // Empties the overlays for each round, so that checking the box stores a first thickness
        // again: 1 mm, or 0.1 in, which is 2.54 mm.
        model.SetOverlays("[]");
        model.SetOverlayEnabled(false);
        UnitsSelector::GetInstance().SetUnitSystem(c.units);
        // Label and range are read without pumping events, so the page must follow within
        // SetUnitSystem.
        EXPECT_EQ(Get<wxStaticText>(PropertiesParam::ID_OVERLAY_UNIT)->GetLabel(), c.label);
        wxSliderCtrlDbl* thickness = Slider(PropertiesParam::ID_OVERLAY_THICKNESS);
        EXPECT_DOUBLE_EQ(thickness->GetMin(), c.min);
        EXPECT_DOUBLE_EQ(thickness->GetMax(), c.max);

        auto* overlay = Get<wxCheckBox>(PropertiesParam::ID_OVERLAY);
        KdGuiTest::ClickOn(*overlay);
        Pump(100);
        ASSERT_TRUE(model.IsOverlayEnabled()) << c.label;
        EXPECT_TRUE(thickness->IsEnabled());
        EXPECT_DOUBLE_EQ(Slider(PropertiesParam::ID_OVERLAY_PERMITTIVITY)->GetValue(), 1.0);
        EXPECT_DOUBLE_EQ(thickness->GetValue(), c.min);
        EXPECT_NEAR(model.GetOverlayThickness(), c.firstMm, 1e-4) << c.label;

        WorkspaceTest::TypeInto(*thickness, c.typed);
        EXPECT_NEAR(model.GetOverlayThickness(), c.storedMm, 1e-4) << c.label;

        // A thickness of 0 shows as the slider's minimum.
        model.SetOverlayThickness(0.0f);
        EXPECT_DOUBLE_EQ(thickness->GetValue(), c.min);

        KdGuiTest::ClickOn(*overlay);
        Pump(100);
        EXPECT_FALSE(model.IsOverlayEnabled());
        EXPECT_FALSE(thickness->IsEnabled());
    }
}

TEST_F(PropertiesParamTest, AllRefreshesEveryRow) {
    ModelBase& model = TheModel();
    model.SetSumUpType(1);
    model.SetAutoGainMode(1);
    // SetSelection sends no event, so the model keeps 1 while the choice shows 0. This mismatch is
    // what the refresh has to repair.
    Get<wxChoice>(PropertiesParam::ID_SUMMATION)->SetSelection(0);
    Get<wxChoice>(PropertiesParam::ID_AUTOGAIN_MODE)->SetSelection(0);
    // Must differ clearly from the model's permittivity, or the check below would pass without a
    // refresh.
    Slider(PropertiesParam::ID_PERMITTIVITY)->SetValue(11.0);
    // Called on the page directly, so the refresh is tested without the model notifying its other
    // views.
    page_->OnModelChanged(ModelBase::All);
    EXPECT_EQ(Get<wxChoice>(PropertiesParam::ID_SUMMATION)->GetSelection(), 1);
    EXPECT_EQ(Get<wxChoice>(PropertiesParam::ID_AUTOGAIN_MODE)->GetSelection(), 1);
    EXPECT_NEAR(Slider(PropertiesParam::ID_PERMITTIVITY)->GetValue(), model.GetPermittivity(), 0.05);
    model.SetSumUpType(0);
    model.SetAutoGainMode(0);
}

} // namespace
