// Long work reports its steps to the reporter of its own thread only.

#include "common/Progress.h"

#include <gtest/gtest.h>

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

TEST(Progress, WithoutAReporterAStepGoesNowhere) { Progress::Report("Migration…", 0.5); }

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

TEST(Progress, AnotherThreadsWorkDoesNotReachTheReporter) {
    Recorder recorder;
    const Progress::Scope scope(recorder);
    std::thread([] { Progress::Report("Migration…", 0.5); }).join();
    EXPECT_TRUE(recorder.steps.empty());
}
