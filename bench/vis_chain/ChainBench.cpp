// The whole processing chain of both directions of a full-size 8x8 image scan
// (per direction 40 B-scans of 288 traces of 512 samples) with the default
// settings and F-K migration, set against what its stages cannot beat, measured
// in the same run: one memory copy of the volume per stage pass, plus the
// forward and inverse 2-D FFT of every B-scan that the F-K migration needs,
// each on the same threads as the chain it limits. After the runs it prints
// each stage's time (chain stages, then each output's own stages) as a ratio
// to one memory copy of the volume, on all cores and on one.

#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"
#include "bench/BenchSupport.h"
#include "bench/FftwPlan.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <omp.h>
#include <vtkAlgorithmOutput.h>
#include <vtkImageData.h>
#include <vtkMultiThreader.h>
#include <vtkOutputWindow.h>
#include <vtkTrivialProducer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int samples = 512;
constexpr int traces = 288;
constexpr int bscans = 40;
// Volume passes of one direction: the 12 chain stages, and the display
// values of the three outputs plus the sum-up (the Y outputs exchange their
// axes in the same pass).
constexpr int passesX = 12 + 3 + 1;
constexpr int passesY = passesX;

// Every thread pool the stages use held to threads.
void UseThreads(int threads) {
    omp_set_num_threads(threads);
    vtkMultiThreader::SetGlobalMaximumNumberOfThreads(threads);
}

const int allThreads = omp_get_max_threads();

// The benchmark's argument: 1 for one thread, 0 for all.
struct ThreadsOf {
    explicit ThreadsOf(const benchmark::State& state) { UseThreads(state.range(0) == 1 ? 1 : allThreads); }
    ~ThreadsOf() { UseThreads(allThreads); }
};

constexpr std::size_t Voxels() { return static_cast<std::size_t>(samples) * traces * bscans; }

// A/D counts with the direct wave near sample 30 and a few diffraction
// hyperbolas, so that every stage takes its real path.
vtkSmartPointer<vtkImageData> Volume() {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(samples, traces, bscans);
    image->AllocateScalars(VTK_SHORT, 1);
    auto* v = static_cast<short*>(image->GetScalarPointer());
    for (int b = 0; b < bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < samples; ++s) {
                const float d = static_cast<float>(s - 30 - b % 5);
                const float apex = static_cast<float>(t % 96 - 48);
                const float r = static_cast<float>(s) - std::sqrt(200.0f * 200.0f + 25.0f * apex * apex);
                *v++ = static_cast<short>(-9000.0f * std::exp(-0.3f * d * d) +
                                          800.0f * std::sin(0.4f * r) * std::exp(-0.02f * r * r) +
                                          static_cast<float>((s * 7 + t * 13) % 50));
            }
    return image;
}

struct Chains {
    Chains() {
        x.SetInput(Volume(), nullptr, nullptr);
        y.SetInput(Volume(), nullptr, nullptr);
    }
    PreProcessScan x{false};
    PreProcessScan y{true};
};

void BothDirections(benchmark::State& state) {
    const ThreadsOf threads(state);
    vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
    Chains chains;
    // Transform plans are made once per shape and process; the first run
    // also finds the stages' buffers unallocated.
    chains.x.Update();
    chains.y.Update();
    for (auto _ : state) {
        for (PreProcessScan* chain : {&chains.x, &chains.y}) {
            chain->Modified();
            chain->Update();
        }
    }
}

// A setting of the summed output's sum-up, the last stage before the top
// view's slices, changed between runs: only that output runs again.
void RerunAfterSumUpChange(benchmark::State& state) {
    vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
    Chains chains;
    chains.x.Update();
    chains.y.Update();
    bool thick = false;
    for (auto _ : state) {
        thick = !thick;
        for (PreProcessScan* chain : {&chains.x, &chains.y}) {
            chain->SetSumUpThickness(thick ? 5 : 1);
            chain->Update();
        }
    }
}

// One memory copy of the volume on the threads the row it limits runs on,
// each thread copying an equal part, as the stages share out a volume.
void MemoryCopy(benchmark::State& state) {
    const ThreadsOf threads(state);
    const std::vector<float> in(Voxels(), 1.0f);
    std::vector<float> out(in.size());
    for (auto _ : state) {
#pragma omp parallel
        {
            const auto parts = static_cast<std::size_t>(omp_get_num_threads());
            const std::size_t part = (in.size() + parts - 1) / parts;
            const std::size_t begin =
                std::min(in.size(), part * static_cast<std::size_t>(omp_get_thread_num()));
            const std::size_t end = std::min(in.size(), begin + part);
            std::memcpy(out.data() + begin, in.data() + begin, (end - begin) * sizeof(float));
        }
        benchmark::ClobberMemory();
    }
    Bench::SetVolumeBytes(state, in.size());
}

using Plan = Bench::FftwPlan;

// Forward and inverse complex 2-D FFT of every B-scan, B-scans spread over
// the threads as the migration does.
void BscanFfts(benchmark::State& state) {
    const ThreadsOf threads(state);
    const int n[2] = {traces, samples};
    const std::size_t size = static_cast<std::size_t>(samples) * traces;
    std::vector<fftwf_complex> data(size * static_cast<std::size_t>(bscans));
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i][0] = static_cast<float>(i % 17);
        data[i][1] = 0.0f;
    }
    const Plan forward(fftwf_plan_dft(2, n, data.data(), data.data(), FFTW_FORWARD, FFTW_ESTIMATE));
    const Plan inverse(fftwf_plan_dft(2, n, data.data(), data.data(), FFTW_BACKWARD, FFTW_ESTIMATE));
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (int b = 0; b < bscans; ++b) {
            fftwf_complex* bscan = data.data() + static_cast<std::size_t>(b) * size;
            fftwf_execute_dft(forward.get(), bscan, bscan);
            fftwf_execute_dft(inverse.get(), bscan, bscan);
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(MemoryCopy)->Arg(0)->Arg(1)->ArgName("one")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BscanFfts)->Arg(0)->Arg(1)->ArgName("one")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BothDirections)->Arg(0)->Arg(1)->ArgName("one")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RerunAfterSumUpChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The producers upstream of port, nearest first, up to (without) stop or the
// chain's input.
std::vector<vtkAlgorithm*> ProducersUpstream(vtkAlgorithmOutput* port, vtkAlgorithm* stop) {
    std::vector<vtkAlgorithm*> producers;
    while (port) {
        vtkAlgorithm* producer = port->GetProducer();
        if (producer == stop || vtkTrivialProducer::SafeDownCast(producer))
            break;
        producers.push_back(producer);
        port = producer->GetNumberOfInputConnections(0) > 0 ? producer->GetInputConnection(0, 0) : nullptr;
    }
    return producers;
}

// Milliseconds of one stage run alone, its inputs already up to date; the
// best of a few runs.
double StageMilliseconds(vtkAlgorithm* stage) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        stage->Modified();
        const auto start = std::chrono::steady_clock::now();
        stage->Update();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// The X direction's chain stages and then the stages of its three outputs,
// each timed alone.
void PrintStageBreakdown(double copy) {
    vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
    Chains chains;
    PreProcessScan& chain = chains.x;
    chain.Update();
    vtkAlgorithm* chainEnd = chain.GetMainOutput().GetInputConnection()->GetProducer();
    std::vector<vtkAlgorithm*> stages =
        ProducersUpstream(chain.GetMainOutput().GetInputConnection(), nullptr);
    std::reverse(stages.begin(), stages.end());
    std::vector<std::string> labels(stages.size());
    for (auto* out : {&chain.GetMainOutput(), &chain.GetStageOutput(),
                      static_cast<PreProcessScan::Out*>(&chain.GetSummedOutput())}) {
        const char* which = out == &chain.GetMainOutput()    ? "main"
                            : out == &chain.GetStageOutput() ? "stage"
                                                             : "summed";
        std::vector<vtkAlgorithm*> own = ProducersUpstream(out->GetOutputPort(), chainEnd);
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            stages.push_back(*it);
            labels.push_back(which);
        }
    }
    double total = 0.0;
    std::printf("%d threads, X direction, each stage alone (ms, ratio to one volume copy):\n",
                omp_get_max_threads());
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const double ms = StageMilliseconds(stages[i]);
        total += ms;
        const std::string name = labels[i].empty() ? stages[i]->GetClassName()
                                                   : labels[i] + " output: " + stages[i]->GetClassName();
        std::printf("  %-45s %8.1f ms %7.1f copies\n", name.c_str(), ms, ms / copy);
    }
    std::printf("  %-45s %8.1f ms %7.1f copies\n", "sum", total, total / copy);
}

class LimitReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double copyAll = TimeOf("MemoryCopy/one:0");
        const double copyOne = TimeOf("MemoryCopy/one:1");
        if (copyAll <= 0.0 || copyOne <= 0.0)
            return;
        std::printf("\n");
        double chain = 0.0;
        for (const char* arg : {"/one:0", "/one:1"}) {
            const double ffts = TimeOf(std::string("BscanFfts") + arg);
            const double whole = TimeOf(std::string("BothDirections") + arg);
            if (ffts <= 0.0 || whole <= 0.0)
                continue;
            chain = chain > 0.0 ? chain : whole;
            const bool one = arg[5] == '1';
            const double copy = one ? copyOne : copyAll;
            const double limit = (passesX + passesY) * copy + 2 * ffts;
            std::printf("%d threads; both directions %.0f ms; sum of the stages' copy and FFT limits %.0f ms "
                        "(%d volume copies of %.1f ms on the same threads, 2 x B-scan FFTs of %.1f ms); "
                        "chain / limit = %.2f\n",
                        one ? 1 : allThreads, whole, limit, passesX + passesY, copy, ffts, whole / limit);
            if (!one)
                std::printf("  with the copies on one thread (%.1f ms each) instead: chain / limit = %.2f\n",
                            copyOne, whole / ((passesX + passesY) * copyOne + 2 * ffts));
        }
        const double rerun = TimeOf("RerunAfterSumUpChange");
        if (rerun > 0.0 && chain > 0.0)
            std::printf("re-run after a sum-up change %.0f ms; re-run / full run = %.2f\n", rerun,
                        rerun / chain);
        std::printf("\n");
        PrintStageBreakdown(copyAll);
        UseThreads(1);
        std::printf("\n");
        PrintStageBreakdown(copyOne);
        UseThreads(allThreads);
    }
};

} // namespace

int main(int argc, char** argv) {
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    return Bench::RunAndPrintRatios<LimitReporter>(argc, argv);
}
