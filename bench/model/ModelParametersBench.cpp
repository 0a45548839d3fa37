// What a processing parameter costs once the chains are up to date: each
// setter followed by the update of both directions' chains, set against a
// full re-run of the chains (UpdateAll and the update) in the same run. The
// scan is an 8x8 image scan padded and cut to 168 A-scans of 512 samples; a
// setter late in the chain re-runs only its own stage and those after it.

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "bench/BenchSupport.h"
#include "bench/model/ModelBenchScan.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <benchmark/benchmark.h>
#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkOutputWindow.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {
namespace fs = std::filesystem;

using Bench::ModelBenchScan;

// The three outputs of both chains, as a render would ask for them.
void UpdateChains(ModelBase& model) {
    for (auto* objects : {model.GetScanObjectsX(), model.GetScanObjectsY()}) {
        PreProcessScan& chain = *objects->chain;
        for (vtkAlgorithmOutput* port :
             {chain.GetOutputPort(), chain.GetStageOutputPort(), chain.GetSummedOutputPort()})
            port->GetProducer()->Update();
    }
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
    UpdateChains(*model);
    return *model;
}

template <typename Change> void Measure(benchmark::State& state, Change&& change) {
    Model& model = OpenModel();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        change(model, flip);
        UpdateChains(model);
    }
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

BENCHMARK(FullRerun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(TimeZero)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Permittivity)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(SumUpThickness)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() {
        const double full = TimeOf("FullRerun");
        if (full > 0.0)
            for (const char* name : {"TimeZero", "Permittivity", "SumUpThickness"})
                std::printf("%s and update / full re-run = %.2f\n", name, TimeOf(name) / full);
        fs::remove_all(ModelBenchScan().parent_path());
    }
};
} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
