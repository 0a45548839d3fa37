// The whole processing chain of both directions of a full-size 8x8 image scan
// (per direction 40 B-scans of 288 traces of 512 samples) with the default
// settings and F-K migration, set against what its stages cannot beat, measured
// in the same run: one memory copy of the volume per stage pass, the volumes
// out of the caches as the stages find them, plus the forward and inverse 2-D
// FFT of every B-scan that the F-K migration needs, each on the same threads
// as the chain it limits. After the runs it prints each stage's time (chain
// stages, then each output's own stages) as a ratio to one memory copy of the
// volume and, for a stage bound by more than memory, to its own floor, on all
// cores and on one.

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

#include <unistd.h>

namespace {

constexpr int samples = 512;
constexpr int traces = 288;
constexpr int bscans = 40;
// Volume passes of one direction: the 12 chain stages and the display values
// of the three outputs (the Y outputs exchange their axes in the same pass).
// The sum-up of the default thickness passes the chain's result on.
constexpr int passesX = 12 + 3;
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

// The bytes of the last-level cache; 32 MiB where the system does not say.
std::size_t LastLevelCacheBytes() {
    const long bytes = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return bytes > 0 ? static_cast<std::size_t>(bytes) : std::size_t{32} << 20;
}

// One memory copy of the volume on the threads the row it limits runs on,
// each thread copying an equal part, as the stages share out a volume. No
// stage finds its volume in the caches, so each iteration copies the next of
// enough volume pairs to fill the last-level cache twice over.
void MemoryCopy(benchmark::State& state) {
    const ThreadsOf threads(state);
    const std::size_t pairBytes = 2 * Voxels() * sizeof(float);
    const std::size_t pairs = std::max<std::size_t>(2, (2 * LastLevelCacheBytes()) / pairBytes + 1);
    std::vector<std::vector<float>> ins(pairs, std::vector<float>(Voxels(), 1.0f));
    std::vector<std::vector<float>> outs(pairs, std::vector<float>(Voxels(), 0.0f));
    std::size_t next = 0;
    for (auto _ : state) {
        const float* in = ins[next].data();
        float* out = outs[next].data();
        next = (next + 1) % pairs;
#pragma omp parallel
        {
            const auto parts = static_cast<std::size_t>(omp_get_num_threads());
            const std::size_t part = (Voxels() + parts - 1) / parts;
            const std::size_t begin =
                std::min(Voxels(), part * static_cast<std::size_t>(omp_get_thread_num()));
            const std::size_t end = std::min(Voxels(), begin + part);
            std::memcpy(out + begin, in + begin, (end - begin) * sizeof(float));
        }
        benchmark::ClobberMemory();
    }
    Bench::SetVolumeBytes(state, Voxels());
}

using Plan = Bench::FftwPlan;

// The 2-D transform the migration needs, forward and back, for every B-scan,
// B-scans spread over the threads as the migration does: the traces padded
// to a power of two with zero traces, so only the real traces take a real
// transform along time and the padding only the complex one across traces.
void BscanFfts(benchmark::State& state) {
    const ThreadsOf threads(state);
    int padded = 1;
    while (padded < traces)
        padded *= 2;
    const int bins = samples / 2 + 1;
    const std::size_t sectionSize = static_cast<std::size_t>(samples) * traces;
    const std::size_t spectrumSize = static_cast<std::size_t>(bins) * padded;
    const std::unique_ptr<float, Bench::FftwFree> sections(
        fftwf_alloc_real(sectionSize * static_cast<std::size_t>(bscans)));
    const std::unique_ptr<fftwf_complex, Bench::FftwFree> spectra(
        fftwf_alloc_complex(spectrumSize * static_cast<std::size_t>(bscans)));
    const int n[1] = {samples};
    const int across[1] = {padded};
    fftwf_complex* spectrum0 = spectra.get();
    const Plan timeForward(fftwf_plan_many_dft_r2c(1, n, traces, sections.get(), nullptr, 1, samples,
                                                   spectrum0, nullptr, 1, bins, FFTW_MEASURE));
    const Plan acrossForward(fftwf_plan_many_dft(1, across, bins, spectrum0, nullptr, bins, 1, spectrum0,
                                                 nullptr, bins, 1, FFTW_FORWARD, FFTW_MEASURE));
    const Plan acrossInverse(fftwf_plan_many_dft(1, across, bins, spectrum0, nullptr, bins, 1, spectrum0,
                                                 nullptr, bins, 1, FFTW_BACKWARD, FFTW_MEASURE));
    const Plan timeInverse(fftwf_plan_many_dft_c2r(1, n, traces, spectrum0, nullptr, 1, bins, sections.get(),
                                                   nullptr, 1, samples, FFTW_MEASURE));
    // Measured plans, as the migration's own: planning overwrites the buffers.
    for (std::size_t i = 0; i < sectionSize * static_cast<std::size_t>(bscans); ++i)
        sections.get()[i] = static_cast<float>(i % 17);
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (int b = 0; b < bscans; ++b) {
            float* section = sections.get() + static_cast<std::size_t>(b) * sectionSize;
            fftwf_complex* spectrum = spectra.get() + static_cast<std::size_t>(b) * spectrumSize;
            fftwf_execute_dft_r2c(timeForward.get(), section, spectrum);
            std::memset(spectrum + static_cast<std::size_t>(bins) * traces, 0,
                        static_cast<std::size_t>(bins) * (padded - traces) * sizeof(fftwf_complex));
            fftwf_execute_dft(acrossForward.get(), spectrum, spectrum);
            fftwf_execute_dft(acrossInverse.get(), spectrum, spectrum);
            fftwf_execute_dft_c2r(timeInverse.get(), spectrum, section);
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

// The best of a few runs of run, in milliseconds.
template <class Run> double BestMilliseconds(Run run) {
    double best = 1e30;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Milliseconds of one stage run alone, its inputs already up to date.
double StageMilliseconds(vtkAlgorithm* stage) {
    return BestMilliseconds([stage] {
        stage->Modified();
        stage->Update();
    });
}

// The volume a stage ran on, as the chain left it: the time zero's cut and
// the migration change the sample count.
struct StageVolume {
    const float* data;
    int samples;
    int traces;
    int bscans;

    std::size_t PerBscan() const { return static_cast<std::size_t>(samples) * traces; }
    std::size_t Size() const { return PerBscan() * bscans; }
};

StageVolume StageInput(vtkAlgorithm* stage) {
    auto* image = vtkImageData::SafeDownCast(stage->GetInputDataObject(0, 0));
    int dims[3];
    image->GetDimensions(dims);
    return {static_cast<const float*>(image->GetScalarPointer()), dims[0], dims[1], dims[2]};
}

template <class T> using FftwArray = std::unique_ptr<T[], Bench::FftwFree>;
template <class T> FftwArray<T> FftwAllocate(std::size_t count) {
    return FftwArray<T>(static_cast<T*>(fftwf_malloc(count * sizeof(T))));
}

// The traces of each B-scan, zero-padded to length, through one batched real
// FFTW transform and its inverse, on aligned arrays, the B-scans spread over
// the threads.
double RealTransformPairs(const StageVolume& volume, int length) {
    const int bins = length / 2 + 1;
    const auto threads = static_cast<std::size_t>(omp_get_max_threads());
    const std::size_t bscanSize = static_cast<std::size_t>(length) * volume.traces;
    const std::size_t spectrumSize = static_cast<std::size_t>(bins) * volume.traces;
    auto in = FftwAllocate<float>(bscanSize * volume.bscans);
    auto spectra = FftwAllocate<fftwf_complex>(threads * spectrumSize);
    auto out = FftwAllocate<float>(threads * bscanSize);
    const int n[1] = {length};
    // Measuring overwrites the arrays; the input is copied in afterwards.
    const Plan forward(fftwf_plan_many_dft_r2c(1, n, volume.traces, out.get(), nullptr, 1, length,
                                               spectra.get(), nullptr, 1, bins, FFTW_MEASURE));
    const Plan inverse(fftwf_plan_many_dft_c2r(1, n, volume.traces, spectra.get(), nullptr, 1, bins,
                                               out.get(), nullptr, 1, length, FFTW_MEASURE));
    std::fill_n(in.get(), bscanSize * volume.bscans, 0.0f);
    for (std::size_t trace = 0; trace < static_cast<std::size_t>(volume.traces) * volume.bscans; ++trace)
        std::copy_n(volume.data + trace * volume.samples, volume.samples, in.get() + trace * length);
    return BestMilliseconds([&] {
#pragma omp parallel for schedule(static)
        for (int b = 0; b < volume.bscans; ++b) {
            const auto thread = static_cast<std::size_t>(omp_get_thread_num());
            fftwf_complex* spectrum = spectra.get() + thread * spectrumSize;
            fftwf_execute_dft_r2c(forward.get(), in.get() + b * bscanSize, spectrum);
            fftwf_execute_dft_c2r(inverse.get(), spectrum, out.get() + thread * bscanSize);
        }
        benchmark::ClobberMemory();
    });
}

// What an envelope of every trace cannot beat: a real transform pair of
// each trace, at its own length or, where FFTW is slower at that, at the
// power of two that holds its circular convolution with a kernel.
double EnvelopeFloor(const StageVolume& volume) {
    int padded = 1;
    while (padded < 2 * volume.samples - 1)
        padded *= 2;
    return std::min(RealTransformPairs(volume, volume.samples), RealTransformPairs(volume, padded));
}

// What a median over the traces at every depth cannot beat: a plain
// nth_element over a copy of each depth row of every B-scan, the B-scans
// held as depth rows beforehand and spread over the threads.
double MedianFloor(const StageVolume& volume) {
    const int traces = volume.traces;
    const std::size_t perBscan = volume.PerBscan();
    std::vector<float> rows(volume.Size());
    for (int b = 0; b < volume.bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < volume.samples; ++s)
                rows[b * perBscan + static_cast<std::size_t>(s) * traces + t] =
                    volume.data[b * perBscan + static_cast<std::size_t>(t) * volume.samples + s];
    std::vector<float> medians(static_cast<std::size_t>(volume.bscans) * volume.samples);
    return BestMilliseconds([&] {
#pragma omp parallel
        {
            std::vector<float> copy(traces);
#pragma omp for schedule(static)
            for (int b = 0; b < volume.bscans; ++b)
                for (int s = 0; s < volume.samples; ++s) {
                    const float* row = rows.data() + b * perBscan + static_cast<std::size_t>(s) * traces;
                    std::copy_n(row, traces, copy.begin());
                    std::nth_element(copy.begin(), copy.begin() + traces / 2, copy.end());
                    medians[static_cast<std::size_t>(b) * volume.samples + s] = copy[traces / 2];
                }
        }
        benchmark::DoNotOptimize(medians.data());
    });
}

// The stage's own floor in milliseconds, on the input it ran on; 0 for a
// stage that has none but the copy.
double FloorOf(vtkAlgorithm* stage, double bscanFfts) {
    const std::string name = stage->GetClassName();
    if (name == "Mig2Post" || name == "AutoGain")
        return EnvelopeFloor(StageInput(stage));
    if (name == "BgRemoval")
        return MedianFloor(StageInput(stage));
    if (name == "FkMigration")
        return bscanFfts;
    return 0.0;
}

// The X direction's chain stages and then the stages of its three outputs,
// each timed alone. Returns by how much the stages' own floors beyond the
// migration's transforms exceed the copy each of them counts for in the
// limit.
double PrintStageBreakdown(double copy, double bscanFfts) {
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
    double beyondCopies = 0.0;
    std::printf("%d threads, X direction, each stage alone (ms, ratio to one volume copy, "
                "ratio to the stage's own floor):\n",
                omp_get_max_threads());
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const double ms = StageMilliseconds(stages[i]);
        total += ms;
        const std::string name = labels[i].empty() ? stages[i]->GetClassName()
                                                   : labels[i] + " output: " + stages[i]->GetClassName();
        const double floor = FloorOf(stages[i], bscanFfts);
        std::printf("  %-45s %8.1f ms %7.1f copies", name.c_str(), ms, ms / copy);
        if (labels[i].empty())
            std::printf(" (%d samples in)", StageInput(stages[i]).samples);
        if (floor > 0.0)
            std::printf(" %6.2f x its floor of %.1f ms", ms / floor, floor);
        if (floor > 0.0 && std::string(stages[i]->GetClassName()) != "FkMigration")
            beyondCopies += std::max(0.0, floor - copy);
        std::printf("\n");
    }
    std::printf("  %-45s %8.1f ms %7.1f copies\n", "sum", total, total / copy);
    return beyondCopies;
}

class LimitReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double copyAll = TimeOf("MemoryCopy/one:0");
        const double fftsAll = TimeOf("BscanFfts/one:0");
        const double fftsOne = TimeOf("BscanFfts/one:1");
        const double copyOne = TimeOf("MemoryCopy/one:1");
        if (copyAll <= 0.0 || copyOne <= 0.0)
            return;
        const double volumeBytes = static_cast<double>(Voxels() * sizeof(float));
        std::printf("\n");
        for (const char* arg : {"/one:0", "/one:1"}) {
            const double ffts = TimeOf(std::string("BscanFfts") + arg);
            const double whole = TimeOf(std::string("BothDirections") + arg);
            if (ffts <= 0.0 || whole <= 0.0)
                continue;
            const bool one = arg[5] == '1';
            const double copy = one ? copyOne : copyAll;
            const double limit = (passesX + passesY) * copy + 2 * ffts;
            std::printf("%d threads; both directions %.0f ms; sum of the stages' copy and FFT limits %.0f ms "
                        "(%d volume copies of %.1f ms out of the caches, %.1f GB/s read and written, "
                        "2 x B-scan FFTs of %.1f ms); chain / limit = %.2f\n",
                        one ? 1 : allThreads, whole, limit, passesX + passesY, copy,
                        2 * volumeBytes / copy / 1e6, ffts, whole / limit);
        }
        const double chainAll = TimeOf("BothDirections/one:0");
        const double chainOne = TimeOf("BothDirections/one:1");
        if (chainAll > 0.0 && chainOne > 0.0)
            std::printf("chain on %d threads %.1f x as fast as on one; B-scan FFTs %.1f x\n", allThreads,
                        chainOne / chainAll,
                        TimeOf("BscanFfts/one:1") / std::max(TimeOf("BscanFfts/one:0"), 1e-9));
        const double rerun = TimeOf("RerunAfterSumUpChange");
        if (rerun > 0.0 && chainAll > 0.0)
            std::printf("re-run after a sum-up change %.0f ms; re-run / full run = %.2f\n", rerun,
                        rerun / chainAll);
        std::printf("\n");
        const double beyondAll = PrintStageBreakdown(copyAll, fftsAll);
        UseThreads(1);
        std::printf("\n");
        const double beyondOne = PrintStageBreakdown(copyOne, fftsOne);
        UseThreads(allThreads);
        // Both directions run stages of the same sizes.
        std::printf("\n");
        for (const bool one : {false, true}) {
            const double whole = TimeOf(one ? "BothDirections/one:1" : "BothDirections/one:0");
            const double limit =
                (passesX + passesY) * (one ? copyOne : copyAll) + 2 * (one ? fftsOne : fftsAll);
            const double floors = limit + 2 * (one ? beyondOne : beyondAll);
            if (whole > 0.0)
                std::printf(
                    "%d threads; with the envelopes' and the median's own floors in place of their copies "
                    "the limit is %.0f ms; chain / floors = %.2f\n",
                    one ? 1 : allThreads, floors, whole / floors);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    return Bench::RunAndPrintRatios<LimitReporter>(argc, argv);
}
