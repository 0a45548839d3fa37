// A top-view rebuild at a new depth index, as a depth-slider drag makes it,
// with both directions' chains already up to date (per direction 60 B-scans
// of 168 traces of 512 samples), set against the least such a rebuild must
// do, measured in the same run: one direction's slice cut from its summed
// output and coloured by a bare vtkExtractVOI -> vtkImageMapToColors.

#include "base/vis/LookupTable.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"
#include "base/vis/TopView.h"
#include "bench/BenchSupport.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <benchmark/benchmark.h>
#include <vtkExtractVOI.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkOutputWindow.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int samples = 512;
constexpr int traces = 168;
constexpr int bscans = 60;

// A/D counts with the direct wave near sample 30 and diffraction hyperbolas.
vtkSmartPointer<vtkImageData> Volume(int seed) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(samples, traces, bscans);
    image->AllocateScalars(VTK_SHORT, 1);
    auto* v = static_cast<short*>(image->GetScalarPointer());
    for (int b = 0; b < bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < samples; ++s) {
                const float d = static_cast<float>(s - 30 - b % 5);
                const float apex = static_cast<float>((t + seed) % 56 - 28);
                const float r = static_cast<float>(s) - std::sqrt(150.0f * 150.0f + 25.0f * apex * apex);
                *v++ = static_cast<short>(-9000.0f * std::exp(-0.3f * d * d) +
                                          800.0f * std::sin(0.4f * r) * std::exp(-0.02f * r * r) +
                                          static_cast<float>((s * 7 + t * 13) % 50));
            }
    return image;
}

// Both chains, processed once for all runs.
struct Chains {
    Chains() {
        vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
        x.SetInput(Volume(0), nullptr, nullptr);
        y.SetInput(Volume(17), nullptr, nullptr);
        x.Update();
        y.Update();
        x.GetSummedOutput().Update();
        y.GetSummedOutput().Update();
    }
    PreProcessScan x{false};
    PreProcessScan y{true};
    JetLUT jet;
};

Chains& Shared() {
    static Chains chains;
    return chains;
}

// Each iteration moves to the next depth, as a drag does.
int NextDepth(int& depth) {
    depth = (depth + 7) % samples;
    return depth;
}

void TopViewRebuild(benchmark::State& state) {
    Chains& chains = Shared();
    vtkSmartPointer<TopView> view;
    view.TakeReference(TopView::New(0));
    int depth = 0;
    for (auto _ : state) {
        view->SetDepthIndex(NextDepth(depth));
        view->Build(chains.x, chains.y, &chains.jet);
        benchmark::DoNotOptimize(view->GetOutput()->GetScalarPointer());
    }
}

void ExtractAndColour(benchmark::State& state) {
    Chains& chains = Shared();
    vtkNew<vtkExtractVOI> extract;
    extract->SetInputConnection(chains.x.GetSummedOutputPort());
    vtkNew<vtkImageMapToColors> colours;
    colours->SetInputConnection(extract->GetOutputPort());
    colours->SetLookupTable(chains.jet.table);
    int extent[6];
    chains.x.GetExtent(extent);
    int depth = 0;
    for (auto _ : state) {
        const int d = NextDepth(depth);
        extract->SetVOI(d, d, extent[2], extent[3], extent[4], extent[5]);
        colours->Update();
        benchmark::DoNotOptimize(colours->GetOutput()->GetScalarPointer());
    }
}

BENCHMARK(ExtractAndColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TopViewRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

class RebuildReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double bare = TimeOf("ExtractAndColour");
        const double rebuild = TimeOf("TopViewRebuild");
        if (bare <= 0.0 || rebuild <= 0.0)
            return;
        std::printf("\ntop-view rebuild %.3f ms; bare extract and colour of one direction %.3f ms; "
                    "rebuild / bare = %.1f\n",
                    rebuild, bare, rebuild / bare);
    }
};

} // namespace

int main(int argc, char** argv) {
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    return Bench::RunAndPrintRatios<RebuildReporter>(argc, argv);
}
