#include "src/Imaging/AlgoAscanOffsetRemoval.h"
#include "src/Imaging/AlgoDepthGaining.h"
#include "src/Imaging/AlgoNormalizationCscan.h"
#include "src/Imaging/AlgoParamBorderClearing.h"
#include "src/Imaging/AlgoParamDepthGaining.h"
#include "src/Imaging/AlgoParamNormalizationCscan.h"

#include <gtest/gtest.h>

namespace {

struct CountingListener : TPX::AlgoParamBase::Listener {
    void OnParameterChanged() override { ++calls; }
    int calls = 0;
};

// Removes itself from the record it is told by, as a filter does when it dies.
struct LeavingListener : TPX::AlgoParamBase::Listener {
    explicit LeavingListener(TPX::AlgoParamBase& record) : record(record) {}
    void OnParameterChanged() override {
        ++calls;
        record.listeners.erase(this);
    }
    TPX::AlgoParamBase& record;
    int calls = 0;
};

TEST(AlgoParam, NotificationCounts) {
    struct Case {
        const char* behaviour;
        void (*change)(TPX::AlgoParamNormalizationCscan&);
        int expected;
    } cases[] = {
        {"a changed value notifies once", [](auto& r) { r.Max.Set(65535.0f); }, 1},
        {"setting the current value notifies nobody", [](auto& r) { r.Max.Set(1.0f); }, 0},
        {"two changed values notify twice", [](auto& r) { r.Min.Set(-1.0f), r.Max.Set(2.0f); }, 2},
        {"the logging flags notify nobody", [](auto& r) { r.EnableLogging = false, r.LoggingLevel = 4; }, 0},
    };
    for (const auto& c : cases) {
        TPX::AlgoParamNormalizationCscan record;
        CountingListener listener;
        record.listeners.insert(&listener);
        c.change(record);
        EXPECT_EQ(listener.calls, c.expected) << c.behaviour;
    }
}

TEST(AlgoParam, SetupWithAnIdenticalRecordNotifiesOncePerValue) {
    TPX::AlgoDepthGaining algo;
    CountingListener listener;
    algo.GetParams().listeners.insert(&listener);
    TPX::AlgoParamDepthGaining same = algo.GetParams();
    algo.Setup(same);
    EXPECT_EQ(listener.calls, 6);
}

TEST(AlgoParam, SetupTakesTheSourcesListeners) {
    TPX::AlgoNormalizationCscan algo;
    CountingListener old, first, second;
    algo.GetParams().listeners.insert(&old);
    TPX::AlgoParamNormalizationCscan other(true, 1, 0.0f, 65535.0f);
    other.listeners = {&first, &second};

    algo.Setup(other);
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 2);
    EXPECT_EQ(old.calls, 0);
    EXPECT_EQ(algo.GetParams().Max.Get(), 65535.0f);

    algo.GetParams().Min.Set(-5.0f);
    EXPECT_EQ(first.calls, 3);
    EXPECT_EQ(second.calls, 3);
    EXPECT_EQ(old.calls, 0);
    // The source keeps its own wiring: its values still reach its listeners.
    other.Max.Set(1.0f);
    EXPECT_EQ(first.calls, 4);
}

TEST(AlgoParam, SelfAssignmentKeepsTheListeners) {
    TPX::AlgoParamNormalizationCscan record;
    CountingListener listener;
    record.listeners.insert(&listener);
    const auto& self = record;
    record = self;
    EXPECT_EQ(record.listeners.size(), 1u);
    EXPECT_EQ(listener.calls, 2);
}

TEST(AlgoParam, CopyConstructedRecordKeepsListenersButItsValuesNotifyNobody) {
    TPX::AlgoParamNormalizationCscan record;
    CountingListener listener;
    record.listeners.insert(&listener);
    TPX::AlgoParamNormalizationCscan copy(record);
    EXPECT_EQ(copy.listeners.count(&listener), 1u);
    copy.Max.Set(7.0f);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(copy.Max.Get(), 7.0f);
    EXPECT_EQ(record.Max.Get(), 1.0f);
}

TEST(AlgoParam, ListenerMayLeaveWhileBeingTold) {
    TPX::AlgoParamNormalizationCscan record;
    LeavingListener leaving(record);
    CountingListener staying;
    record.listeners = {&leaving, &staying};
    record.Min.Set(3.0f);
    record.Min.Set(4.0f);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(staying.calls, 2);
}

TEST(AlgoParam, BorderClearingRecordNotifiesOnlyWhenBuiltWithFlags) {
    TPX::AlgoParamBorderClearing::BorderWidths widths;
    widths.BorderUpperZ = 5;
    struct Case {
        const char* behaviour;
        bool builtWithFlags;
        int expected;
    } cases[] = {
        {"the algorithm's default record notifies nobody", false, 0},
        {"the record built with flags notifies once per changed value", true, 2},
    };
    for (const auto& c : cases) {
        TPX::AlgoParamBorderClearing record =
            c.builtWithFlags ? TPX::AlgoParamBorderClearing(true, 1) : TPX::AlgoParamBorderClearing();
        CountingListener listener;
        record.listeners.insert(&listener);
        record.Borders.Set(widths);
        record.Borders.Set(widths);
        record.ClearValue.Set(9.0f);
        EXPECT_EQ(listener.calls, c.expected) << c.behaviour;
        EXPECT_EQ(record.Borders.Get().BorderUpperZ, 5u) << c.behaviour;
    }
}

TEST(AlgoParam, BorderWidthsAssignSwapsReversedPairs) {
    TPX::AlgoParamBorderClearing::BorderWidths widths;
    widths.Assign(5, 2, 1, 1, 0, 7);
    EXPECT_EQ(widths.BorderLowerX, 2u);
    EXPECT_EQ(widths.BorderUpperX, 5u);
    EXPECT_EQ(widths.BorderLowerY, 1u);
    EXPECT_EQ(widths.BorderUpperY, 1u);
    EXPECT_EQ(widths.BorderLowerZ, 0u);
    EXPECT_EQ(widths.BorderUpperZ, 7u);
}

TEST(Algo, NameAndCopies) {
    TPX::AlgoAscanOffsetRemoval builtIn;
    EXPECT_EQ(builtIn.GetLogPrefix(), "OffsetRemoval");
    TPX::AlgoDepthGaining named("MyGain");
    named.GetParams().Start.Set(12);
    TPX::AlgoDepthGaining copy(named);
    EXPECT_EQ(copy.GetLogPrefix(), "MyGain");
    EXPECT_EQ(copy.GetParams().Start.Get(), 12);
    TPX::AlgoDepthGaining assigned;
    assigned = named;
    EXPECT_EQ(assigned.GetLogPrefix(), "MyGain");
    EXPECT_EQ(assigned.GetParams().Start.Get(), 12);
}

TEST(Algo, KeepingTheSizeReturnsTheInputPropsUnchanged) {
    TPX::ImageProps props(64, 10, 5);
    props.bscanInfo[2] = {3, 4};
    const TPX::AlgoNormalizationCscan algo;
    EXPECT_EQ(algo.GetAdjustedImageDimensions(props), props);
}

TEST(ImageProps, EveryTraceValidByDefault) {
    const TPX::ImageProps props(100, 20, 3);
    ASSERT_EQ(props.bscanInfo.size(), 3u);
    for (const auto& info : props.bscanInfo) {
        EXPECT_EQ(info.firstValidTrace, 0);
        EXPECT_EQ(info.numValidTraces, 20);
    }
    EXPECT_EQ(props.NumValues(), 6000);
    EXPECT_EQ(TPX::ImageProps(65536, 65536, 4).NumValues(), 17179869184LL);
}

} // namespace
