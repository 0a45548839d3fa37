/*
 * The model's change and render notifications are checked with views that record what they
 * receive. NotifyChange passes a type to the registered views and then to the settings, unless a
 * change batch is open, in which case the types are collected and delivered when the outermost
 * guard goes away. RequestRender works in a similar way with render batches. The remaining cases
 * cover what views may do from inside a callback: ask for a render, remove another view, or try to
 * open a batch.
 */
#include "tests/base/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using ModelTest::CountingModel;
using ModelTest::CountingView;

namespace {
class ModelNotify : public ::testing::Test {
protected:
    void SetUp() override {
        // Construction colours the ground-truth actors; start counting after.
        model.renders = 0;
        model.stored.clear();
        journal.clear();
    }
    // Shared by the model and the views so that the order between them can be seen. It is declared
    // before the model, which receives its address, and therefore also outlives it.
    std::vector<std::string> journal;
    CountingModel model{&journal};
};
} // namespace

TEST_F(ModelNotify, ColoursReachEveryViewAndThenTheSettings) {
    CountingView a("a", &journal), b("b", &journal);
    model.AddView(&a);
    model.AddView(&b);
    model.NotifyChange(ModelBase::Colors);
    // Two view entries and one from the settings. Just the last is checked by text, because the
    // views are told in pointer order and either may come first.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal.back(), "store 7");
    EXPECT_EQ(a.changes, std::vector<int>{7});
    EXPECT_EQ(b.changes, std::vector<int>{7});
}

TEST_F(ModelNotify, ColoursReachTheSettingsWithoutAnyView) {
    model.NotifyChange(ModelBase::Colors);
    EXPECT_EQ(model.stored, std::vector<int>{7});
}

TEST_F(ModelNotify, BatchDeliversEachTypeOnceInAscendingOrder) {
    CountingView view("v", &journal);
    model.AddView(&view);
    {
        auto guard = model.GuardChanges();
        // The types arrive as 3, 1, 3 and are delivered as 1, 3: the repeat is dropped and the
        // order is by number, not by arrival.
        for (int type : {3, 1, 3})
            model.NotifyChange(type);
        EXPECT_TRUE(view.changes.empty());
        EXPECT_TRUE(model.stored.empty());
    }
    EXPECT_EQ(view.changes, (std::vector<int>{1, 3}));
    EXPECT_EQ(model.stored, (std::vector<int>{1, 3}));
}

TEST_F(ModelNotify, AllCollapsesTheBatch) {
    CountingView view("v", &journal);
    model.AddView(&view);
    {
        auto guard = model.GuardChanges();
        // Type 23 stands for everything, so 3 and 5 are not delivered separately, whether they
        // came before or after it.
        for (int type : {3, 23, 5})
            model.NotifyChange(type);
    }
    EXPECT_EQ(view.changes, std::vector<int>{23});
}

TEST_F(ModelNotify, NestedBatchesDeliverWhenTheOutermostEnds) {
    CountingView view("v", &journal);
    model.AddView(&view);
    {
        ModelBase::ChangesGuard outer(&model);
        {
            // The end of the inner guard must leave type 4 pending, since the outer batch is still
            // open.
            auto inner = model.GuardChanges();
            model.NotifyChange(4);
        }
        EXPECT_TRUE(view.changes.empty());
    }
    EXPECT_EQ(view.changes, std::vector<int>{4});
}

TEST_F(ModelNotify, RenderRequestsInABatchRenderOnceAndAnEmptyBatchNever) {
    {
        auto batch = model.GuardRenderBatch();
        // Three requests are remembered as one, and the render runs when the guard is destroyed.
        for (int i = 0; i < 3; ++i)
            model.RequestRender();
        EXPECT_EQ(model.renders, 0);
    }
    EXPECT_EQ(model.renders, 1);
    { auto empty = model.GuardRenderBatch(); }
    EXPECT_EQ(model.renders, 1);
}

TEST_F(ModelNotify, RenderOutsideABatchRendersAndRefreshesTheViews) {
    CountingView view("v", &journal);
    model.AddView(&view);
    model.RequestRender();
    EXPECT_EQ(model.renders, 1);
    EXPECT_EQ(view.updates, 1);
}

// The view asks for a render from its own refresh callback. If the model honoured that, the render
// would refresh the views again and the two would call each other without end.
TEST_F(ModelNotify, RenderRequestedWhileViewsRefreshDoesNotRenderAgain) {
    CountingView view("v", &journal);
    view.onUpdated = [this] { model.RequestRender(); };
    model.AddView(&view);
    model.RequestRender();
    EXPECT_EQ(model.renders, 1);
    EXPECT_EQ(view.updates, 1);
}

TEST_F(ModelNotify, ViewRegisteredTwiceIsNotifiedOnce) {
    CountingView view("v", &journal);
    model.AddView(&view);
    model.AddView(&view);
    model.NotifyChange(2);
    EXPECT_EQ(view.changes, std::vector<int>{2});
}

TEST_F(ModelNotify, ViewThatLeavesDuringDeliveryIsNotCalled) {
    // Views are told in pointer order: the first one removes the second.
    CountingView views[2] = {{"a", &journal}, {"b", &journal}};
    // Both views are elements of one array, so comparing their addresses is well defined and tells
    // which is called first.
    CountingView* first = std::min(&views[0], &views[1]);
    CountingView* second = std::max(&views[0], &views[1]);
    // The delivery loop must cope with its set of views shrinking, and must not call a view that
    // it had still ahead of it.
    first->onChanged = [&](int) { model.RemoveView(second); };
    model.AddView(first);
    model.AddView(second);
    model.NotifyChange(6);
    EXPECT_EQ(first->changes, std::vector<int>{6});
    EXPECT_TRUE(second->changes.empty());
}

TEST_F(ModelNotify, BatchingFromAViewDuringDeliveryDoesNothing) {
    CountingView view("v", &journal);
    view.onChanged = [&](int type) {
        // Type 9, sent below, comes back to this callback; without the check it would notify
        // itself forever.
        if (type != 1)
            return;
        model.BeginChanges(); // ignored: the model is delivering
        model.NotifyChange(9);
    };
    model.AddView(&view);
    {
        auto guard = model.GuardChanges();
        model.NotifyChange(1);
    }
    // Type 9 arrives straight away instead of being collected, because the BeginChanges call took
    // no effect.
    EXPECT_EQ(view.changes, (std::vector<int>{1, 9}));
    model.NotifyChange(2); // no batch was left open
    EXPECT_EQ(view.changes, (std::vector<int>{1, 9, 2}));
}

TEST_F(ModelNotify, CursorReportIsLoggedRoundedAndAnnounced) {
    auto writer = ModelTest::RecordingWriter::Install();
    CountingView view("v", &journal);
    model.AddView(&view);
    // The values show rounding to the nearest millimetre, not truncation: 12.4 becomes 12 and 7.6
    // becomes 8.
    model.PlaceCursor(12.4, 7.6, 30.0);
    model.ReportCursorPosition();
    ASSERT_FALSE(writer->records.empty());
    const auto& record = writer->records.back();
    EXPECT_EQ(record.text, "Cursor Position [mm]  -  X: 12, Y: 8, Depth: 30");
    EXPECT_EQ(record.tag, "ModelBase");
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(view.changes, std::vector<int>{5});
    // The log is global, so the recorder is taken out before the next case.
    Log::ResetWriter();
}
