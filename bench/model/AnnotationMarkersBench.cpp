// Rebuilding the annotation markers of 500 annotations set against the same
// rebuild with 50 in the same run: every annotation makes three points and
// three labels, so the ratio stays near 10 while the rebuild is linear.

#include "base/model/Model.h"
#include "base/scan/ScanUserSettings.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <vtkOutputWindow.h>

#include <cstdio>

namespace {
ScanUserSettings WithAnnotations(int count) {
    ScanUserSettings settings;
    for (int i = 0; i < count; ++i)
        settings.markers.annotations.items.emplace_back(10.0 * i, 20.0 + i % 7, 5.0 + i % 11);
    return settings;
}

void Rebuild(benchmark::State& state) {
    Model model;
    model.SetRenderingEnabled(false, false);
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    const ScanUserSettings settings = WithAnnotations(static_cast<int>(state.range(0)));
    for (auto _ : state)
        model.RebuildAnnotationMarkers(settings, true);
}

BENCHMARK(Rebuild)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() {
        const double small = TimeOf("Rebuild/50");
        const double large = TimeOf("Rebuild/500");
        if (small > 0.0 && large > 0.0)
            std::printf("500 annotations %.1f ms; 50 annotations %.1f ms; 500 / 50 = %.1f\n", large, small,
                        large / small);
    }
};
} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
