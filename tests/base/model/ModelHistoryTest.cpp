/*
 * Checks the undo history of settings, first on a plain value and then inside a model.
 * BeginTransaction hands out a working copy to edit, and the end of the outermost transaction's
 * scope turns the edits into a new version and tells the listeners. In the model, a new version is
 * stored in the open scan and applied to the EM overlage of the top view, provided the EM module
 * is enabled; opening a scan starts the history afresh.
 */
#include "tests/base/model/SettingsScans.h"

#include "base/model/MementoManager.h"
#include "common/AppModules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using ModelTest::SettingsScans;

struct Value {
    int a = 0;
    int b = 0;
    bool operator==(const Value&) const = default;
};

class Recorder : public MementoChangeListener<Value> {
public:
    void OnMementoChanged(const MementoChangeEvent<Value>& event) override {
        // The value is copied out of the event, so later edits cannot alter what was recorded.
        events.push_back({event.type, *event.argument});
    }
    std::vector<std::pair<MementoChange, Value>> events;
};

class History : public ::testing::Test {
protected:
    void SetUp() override { history.AddListener(&recorder); }
    MementoManager<Value> history;
    Recorder recorder;
};

TEST_F(History, NestedTransactionsMakeOneVersion) {
    {
        // Both transactions edit the same working copy. The end of the inner one adds nothing, so
        // the count is still 1, the initial version; the end of the outer one commits a = 1 and b
        // = 2 together, with a single event.
        auto outer = history.BeginTransaction(1);
        outer->a = 1;
        {
            auto inner = history.BeginTransaction(2);
            inner->b = 2;
        }
        EXPECT_EQ(history.GetVersionCount(), 1u);
    }
    EXPECT_EQ(history.GetVersionCount(), 2u);
    EXPECT_EQ(history.GetCurrentVersion(), (Value{1, 2}));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, MementoChange::Committed);
}

TEST_F(History, UnchangedCopiesAndEmptyMasksAddNothing) {
    { auto unchanged = history.BeginTransaction(1); }
    {
        // A mask of 0 marks nothing as changed, so even a real edit makes no version when the
        // scope ends.
        auto unmarked = history.BeginTransaction(0);
        unmarked->a = 5;
    }
    EXPECT_EQ(history.GetVersionCount(), 1u);
    EXPECT_TRUE(recorder.events.empty());
    // The unmarked edit stays in the working copy and joins the next version.
    { auto marked = history.BeginTransaction(4); }
    EXPECT_EQ(history.GetCurrentVersion().a, 5);
}

TEST_F(History, ResetStartsANewHistory) {
    {
        auto edit = history.BeginTransaction(1);
        edit->a = 3;
    }
    // The count falls from 2 back to 1: the committed version is dropped and the given value
    // becomes version 0. Listeners get a Reset event that carries this value, after the earlier
    // Committed one.
    history.Reset(Value{7, 8});
    EXPECT_EQ(history.GetVersionCount(), 1u);
    EXPECT_EQ(history.GetCurrentIndex(), 0u);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].first, MementoChange::Reset);
    EXPECT_EQ(recorder.events[1].second, (Value{7, 8}));
}

TEST_F(History, RollbackRestoresTheCurrentVersion) {
    auto edit = history.BeginTransaction(1);
    edit->a = 9;
    // Rollback writes the current version's values back into the working copy itself, so the open
    // transaction reads 0 again through the same handle.
    history.Rollback(edit.GetCopy());
    EXPECT_EQ(edit->a, 0);
    // This pointer was not handed out by the history. Committing it adds no version, although its
    // value differs and its mask is not 0.
    std::shared_ptr<Value> stranger = std::make_shared<Value>(Value{1, 1});
    history.Commit(stranger, 1);
    EXPECT_EQ(history.GetVersionCount(), 1u);
}

// The model applies every new version to the top view's EM overlay.
class ModelHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // A module must be available before it can be enabled. This one starts out disabled, so
        // that the tests decide when the overlay appears.
        modules.SetAvailable(App::ModuleId::KD700_EM_DATA, true);
        modules.SetEnabled(App::ModuleId::KD700_EM_DATA, false);
        model.VisualizeScan(SettingsScans::Read(SettingsScans::Get().image));
    }
    void TearDown() override {
        // The modules are one instance for the whole process, so their availability is taken back
        // for the tests that follow.
        modules.SetAvailable(App::ModuleId::KD700_EM_DATA, false);
        modules.SetAvailable(App::ModuleId::KD700_FILESYSTEM_OBSERVER, false);
    }
    App::Modules& modules = App::Modules::GetInstance();
    ModelTest::RecordingModel model;
};

TEST_F(ModelHistory, TheModuleDecidesWhetherTheOverlayShows) {
    ASSERT_TRUE(model.HasEMData());
    {
        // The commit happens at the closing brace. The new settings reach the model and its scan
        // even while the module is disabled; only the overlay is held back. Enabling the module
        // later shows it without another transaction.
        auto edit = model.BeginSettingsTransaction(1);
        edit->em.visu.visible = true;
        edit->em.visu.opacity = 0.5f;
    }
    EXPECT_FALSE(model.IsEMOverlayApplied());
    EXPECT_EQ(model.GetEMViewSettings().em.visu.opacity, 0.5f);
    EXPECT_EQ(model.GetCurrentScan()->emViewSettings.em.visu.opacity, 0.5f);
    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, true);
    EXPECT_TRUE(model.IsEMOverlayApplied());
    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, false);
    EXPECT_FALSE(model.IsEMOverlayApplied());
}

TEST_F(ModelHistory, OtherModulesDoNotTouchTheScene) {
    const int renders = model.renders;
    modules.SetAvailable(App::ModuleId::KD700_FILESYSTEM_OBSERVER, true);
    modules.SetEnabled(App::ModuleId::KD700_FILESYSTEM_OBSERVER, true);
    EXPECT_EQ(model.renders, renders);
}

TEST_F(ModelHistory, OpeningResetsTheHistoryToTheScansSettings) {
    {
        auto edit = model.BeginSettingsTransaction(1);
        edit->em.visu.opacity = 0.25f;
    }
    EXPECT_EQ(model.GetSettingsHistory().GetVersionCount(), 2u);
    // The scan is read from its file again, so it does not carry the uncommitted-to-disk opacity
    // of 0.25, and the two versions shrink to one.
    model.VisualizeScan(SettingsScans::Read(SettingsScans::Get().image));
    EXPECT_EQ(model.GetSettingsHistory().GetVersionCount(), 1u);
    // The generator's scan shows its overlay at 0.75.
    EXPECT_EQ(model.GetCurrentSettings()->em.visu.opacity, 0.75f);
}
} // namespace
