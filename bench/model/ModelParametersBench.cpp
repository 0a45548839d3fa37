// What a processing parameter costs once the views are up to date: each
// setter followed by the update of what the views show, set against a full
// re-run of the chains (UpdateAll and the same update) in the same run. The
// scan is an 8x8 image scan padded and cut to 168 A-scans of 512 samples; a
// setter late in the chain re-runs only its own stage and those after it.
// The paired runs take a change and a full re-run in turns, so that load
// that comes and goes on a shared machine weighs on both alike.

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"
#include "bench/BenchSupport.h"
#include "bench/model/ModelBenchScan.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <benchmark/benchmark.h>
#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkOutputWindow.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace fs = std::filesystem;

using Bench::ModelBenchScan;

// What a render of the views asks for: the three outputs of both chains, the
// cross sections' pictures the 2D view shows of them and the top view, the
// depth slice through the summed outputs. A change builds the top view and
// the pictures itself; after a full re-run the render rebuilds them.
void UpdateViews(ModelBase& model) {
    for (auto* objects : {model.GetScanObjectsX(), model.GetScanObjectsY()}) {
        PreProcessScan& chain = *objects->chain;
        for (vtkAlgorithmOutput* port :
             {chain.GetOutputPort(), chain.GetStageOutputPort(), chain.GetSummedOutputPort()})
            port->GetProducer()->Update();
        objects->sectionImage->Update();
    }
    model.GetTopView()->GetOutputPort()->GetProducer()->Update();
}

// One model for all runs, its chains up to date before each measurement.
Model& OpenModel() {
    static const std::unique_ptr<Model> model = [] {
        vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
        auto made = std::make_unique<Model>();
        made->SetRenderingEnabled(false, false);
        vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
        made->OpenScan(ModelBenchScan().string(), true);
        return made;
    }();
    UpdateViews(*model);
    return *model;
}

// Leaves the model at the value a run's first change leaves: every
// measured change then changes something.
template <typename Change> Model& ModelBeforeChanges(Change& change) {
    Model& model = OpenModel();
    change(model, false);
    UpdateViews(model);
    return model;
}

template <typename Change> void Measure(benchmark::State& state, Change&& change) {
    Model& model = ModelBeforeChanges(change);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        change(model, flip);
        UpdateViews(model);
    }
}

// The change's time is the run's; the counter holds it over the full
// re-runs' in between.
template <typename Change> void MeasurePaired(benchmark::State& state, Change&& change) {
    using Clock = std::chrono::steady_clock;
    Model& model = ModelBeforeChanges(change);
    bool flip = false;
    Clock::duration changes{}, fullRuns{};
    for (auto _ : state) {
        flip = !flip;
        const Clock::time_point start = Clock::now();
        change(model, flip);
        UpdateViews(model);
        const Clock::time_point changed = Clock::now();
        model.UpdateAll();
        UpdateViews(model);
        const Clock::time_point rerun = Clock::now();
        changes += changed - start;
        fullRuns += rerun - changed;
        state.SetIterationTime(std::chrono::duration<double>(changed - start).count());
    }
    if (fullRuns.count() > 0)
        state.counters["per_full_rerun"] = std::chrono::duration<double>(changes) / fullRuns;
}

void FullRerun(benchmark::State& state) {
    Measure(state, [](Model& model, bool) { model.UpdateAll(); });
}
void TimeZero(benchmark::State& state) {
    Measure(state, [](Model& model, bool flip) { model.SetTimeZero(flip ? 2 : 1); });
}
void Permittivity(benchmark::State& state) {
    Measure(state, [](Model& model, bool flip) { model.SetPermittivity(flip ? 6.5f : 6.3f); });
}
void SumUpThickness(benchmark::State& state) {
    Measure(state, [](Model& model, bool flip) { model.SetSumUpThickness(flip ? 20.0 : 10.0); });
}

void PairedTimeZero(benchmark::State& state) {
    MeasurePaired(state, [](Model& model, bool flip) { model.SetTimeZero(flip ? 2 : 1); });
}
void PairedPermittivity(benchmark::State& state) {
    MeasurePaired(state, [](Model& model, bool flip) { model.SetPermittivity(flip ? 6.5f : 6.3f); });
}

BENCHMARK(FullRerun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(TimeZero)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Permittivity)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(SumUpThickness)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PairedTimeZero)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(PairedPermittivity)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

class RatioReporter : public Bench::TimesReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        TimesReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (const auto found = run.counters.find("per_full_rerun"); found != run.counters.end())
                paired_.emplace_back(run.run_name.function_name, found->second.value);
    }

    void PrintRatios() {
        const double full = TimeOf("FullRerun");
        if (full > 0.0)
            for (const char* name : {"TimeZero", "Permittivity", "SumUpThickness"})
                std::printf("%s and update / full re-run = %.2f\n", name, TimeOf(name) / full);
        for (const auto& [name, ratio] : paired_)
            std::printf("%s, taken in turns with full re-runs: change and update / full re-run = %.2f\n",
                        name.c_str(), ratio);
        fs::remove_all(ModelBenchScan().parent_path());
    }

private:
    std::vector<std::pair<std::string, double>> paired_;
};
} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
