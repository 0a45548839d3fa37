#include "tests/base/model/SettingsScans.h"

#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/TopView.h"

#include <gtest/gtest.h>
#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

#include <functional>

namespace {
using ModelTest::SettingsScans;

// Counts the events of one kind that an object fires while it lives.
class EventCount {
public:
    EventCount(vtkObject* subject, unsigned long event) : subject_(subject) {
        callback_->SetClientData(&count);
        callback_->SetCallback(
            [](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
        tag_ = subject_->AddObserver(event, callback_);
    }
    ~EventCount() { subject_->RemoveObserver(tag_); }
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    int count = 0;

private:
    vtkObject* subject_;
    vtkNew<vtkCallbackCommand> callback_;
    unsigned long tag_ = 0;
};

// What one open or one change costs the model: its renders, the builds of the
// top view and the runs of each direction's migration (the chain's costliest
// stage; a run of it is a run of the chain from its input or from a changed
// stage before it).
class WorkPerChange : public ::testing::Test {
protected:
    struct Work {
        int renders = 0;
        int topViews = 0;
        int migrationsX = 0;
        int migrationsY = 0;
    };
    Work Measure(const std::function<void()>& step) {
        EventCount topViews(model.GetTopView(), TopView::BuiltEvent);
        EventCount x(model.GetScanObjectsX()->chain->GetMigration(), vtkCommand::EndEvent);
        EventCount y(model.GetScanObjectsY()->chain->GetMigration(), vtkCommand::EndEvent);
        model.renders = 0;
        step();
        return {model.renders, topViews.count, x.count, y.count};
    }

    ModelTest::RecordingModel model;
};
} // namespace

TEST_F(WorkPerChange, AnOpenDrawsOnceAndBuildsTheTopViewOnce) {
    const auto& scans = SettingsScans::Get();
    const Work first = Measure([&] { model.OpenScan(scans.image, true); });
    EXPECT_EQ(first.renders, 1);
    EXPECT_EQ(first.topViews, 1);
    EXPECT_EQ(first.migrationsX, 1);
    EXPECT_EQ(first.migrationsY, 1);
    // The next scan replaces the volumes of chains that already ran.
    const Work second = Measure([&] { model.OpenScan(scans.image, true); });
    EXPECT_EQ(second.renders, 1);
    EXPECT_EQ(second.topViews, 1);
    EXPECT_EQ(second.migrationsX, 1);
    EXPECT_EQ(second.migrationsY, 1);
    const Work quick = Measure([&] { model.OpenScan(scans.quick, true); });
    EXPECT_EQ(quick.renders, 1);
    EXPECT_EQ(quick.topViews, 1);
    EXPECT_EQ(quick.migrationsX, 1);
    EXPECT_EQ(quick.migrationsY, 0);
}

TEST_F(WorkPerChange, AParameterChangeDrawsOnceAndBuildsTheTopViewOnce) {
    model.OpenScan(SettingsScans::Get().image, true);
    // A change of the slab's kind alone keeps the top view's slice; the
    // render brings its pixels up to date.
    const struct {
        const char* change;
        std::function<void(ModelBase&)> apply;
        int topViews;
        int migrations;
    } cases[] = {
        {"permittivity", [](ModelBase& m) { m.SetPermittivity(7.5f); }, 1, 1},
        {"time zero", [](ModelBase& m) { m.SetTimeZero(3); }, 1, 1},
        {"sum-up thickness", [](ModelBase& m) { m.SetSumUpThickness(12.0); }, 1, 0},
        {"sum-up type", [](ModelBase& m) { m.SetSumUpType(1); }, 0, 0},
        {"depth offset", [](ModelBase& m) { m.SetDepthOffset(30.0, -1.0); }, 1, 0},
    };
    for (const auto& c : cases) {
        const Work work = Measure([&] { c.apply(model); });
        EXPECT_EQ(work.renders, 1) << c.change;
        EXPECT_EQ(work.topViews, c.topViews) << c.change;
        EXPECT_EQ(work.migrationsX, c.migrations) << c.change;
        EXPECT_EQ(work.migrationsY, c.migrations) << c.change;
    }
}
