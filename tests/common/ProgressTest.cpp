// Long work reports its steps to the reporter of its own thread only.

#include "common/Progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorder : Progress::Reporter {
    std::vector<std::string> steps;
    void Step(const std::string& step, double fraction) override {
        steps.push_back(step + " " + std::to_string(static_cast<int>(fraction * 100)));
    }
};

} // namespace

TEST(Progress, WithoutAReporterAStepGoesNowhere) {
    Progress::Report("Migration…", 0.5);
    Progress::Report(0.75);
    Progress::Parts(2).Done();
    EXPECT_FALSE(Progress::WorkRunning());
    EXPECT_FALSE(Progress::Cancelled());
    // Nor is it kept for a reporter that comes later: a share reported first
    // in the new scope goes without a name.
    Recorder later;
    const Progress::Scope scope(later);
    Progress::Report(0.25);
    EXPECT_EQ(later.steps, (std::vector<std::string>{" 25"}));
}

TEST(Progress, AStepReachesTheReporterOfTheInnermostScopeAndTheOuterOneComesBack) {
    Recorder outer, inner;
    {
        const Progress::Scope outerScope(outer);
        Progress::Report("Reading scan…", 0.0);
        {
            const Progress::Scope innerScope(inner);
            Progress::Report("Migration…", 0.25);
        }
        Progress::Report("Gain…", 1.0);
    }
    Progress::Report("after", 1.0);
    EXPECT_EQ(outer.steps, (std::vector<std::string>{"Reading scan… 0", "Gain… 100"}));
    EXPECT_EQ(inner.steps, (std::vector<std::string>{"Migration… 25"}));
}

TEST(Progress, ScopesEndingOutOfOrderLeaveNoReporterBehind) {
    // A busy message an object holds across a copy can outlast one opened
    // after it, and one opened before it can end first.
    Recorder first, second;
    auto firstScope = std::make_unique<Progress::Scope>(first);
    auto secondScope = std::make_unique<Progress::Scope>(second);
    firstScope.reset();
    Progress::Report("Copying…", 0.5);
    EXPECT_TRUE(Progress::WorkRunning());
    secondScope.reset();
    EXPECT_FALSE(Progress::WorkRunning());
    Progress::Report("after", 1.0);
    EXPECT_TRUE(first.steps.empty());
    EXPECT_EQ(second.steps, (std::vector<std::string>{"Copying… 50"}));
}

TEST(Progress, AnotherThreadsWorkDoesNotReachTheReporter) {
    Recorder recorder;
    const Progress::Scope scope(recorder);
    std::thread([] { Progress::Report("Migration…", 0.5); }).join();
    EXPECT_TRUE(recorder.steps.empty());
}

TEST(Progress, AShareGoesUnderTheStepReportedLastInItsOwnScope) {
    Recorder outer, inner;
    const Progress::Scope outerScope(outer);
    Progress::Report("Reading scan…", 0.0);
    {
        const Progress::Scope innerScope(inner);
        // No step yet in this scope: the share goes without a name.
        Progress::Report(0.1);
        Progress::Report("Migration…", 0.0);
        Progress::Report(0.5);
    }
    Progress::Report(0.75);
    EXPECT_EQ(outer.steps, (std::vector<std::string>{"Reading scan… 0", "Reading scan… 75"}));
    EXPECT_EQ(inner.steps, (std::vector<std::string>{" 10", "Migration… 0", "Migration… 50"}));
}

TEST(Progress, PartsReportTheirShareAfterEachAndNeverPassTheWhole) {
    struct Case {
        std::size_t count;
        int done;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {4, 4, {"Reading scan… 25", "Reading scan… 50", "Reading scan… 75", "Reading scan… 100"}},
        {1, 2, {"Reading scan… 100", "Reading scan… 100"}},
        {0, 1, {}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        const Progress::Scope scope(recorder);
        Progress::Report("Reading scan…", 0.0);
        recorder.steps.clear();
        Progress::Parts parts(c.count);
        for (int i = 0; i < c.done; ++i)
            parts.Done();
        EXPECT_EQ(recorder.steps, c.expected) << c.count << " parts";
    }
}

namespace {
struct Stopper : Progress::Reporter {
    bool stop = false;
    void Step(const std::string&, double) override {}
    bool Cancelled() override { return stop; }
};
} // namespace

TEST(Progress, WorkHearsTheStopOfItsOwnThreadsReporterOnly) {
    EXPECT_FALSE(Progress::Cancelled());
    Stopper stopper;
    stopper.stop = true;
    const Progress::Scope scope(stopper);
    EXPECT_TRUE(Progress::Cancelled());
    bool elsewhere = true;
    std::thread([&] { elsewhere = Progress::Cancelled(); }).join();
    EXPECT_FALSE(elsewhere);
    // A reporter that says nothing of stops never stops its work.
    Recorder recorder;
    const Progress::Scope inner(recorder);
    EXPECT_FALSE(Progress::Cancelled());
}
