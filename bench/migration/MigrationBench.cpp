// The migrations on one scan direction of an 8x8 image scan (8 sweeps of 5
// channels = 40 B-scans of 288 traces of 512 samples) with 1, 2 and all
// threads. The F-K migration is set against its floor measured in the same
// run: a forward and an inverse plain FFTW 2-D transform of the padded size
// (512 x 512) per B-scan, spread over the same threads. Kirchhoff and Gazdag
// report their throughput in B-scans per second.

#include "bench/BenchSupport.h"
#include "bench/FftwPlan.h"
#include "src/Imaging/AlgoFkMigration.h"
#include "src/Imaging/AlgoGazdagMigration.h"
#include "src/Imaging/AlgoKirchhoffMigration.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int samples = 512;
constexpr int traces = 1440 / 5;
constexpr int bscans = 40;
constexpr int paddedSide = 512; // both transform sizes of the F-K migration

// Hyperbolas of a few reflectors in every B-scan.
const std::vector<float>& Input() {
    static const std::vector<float> volume =
        Bench::MakeVolume(Bench::VolumeShape{samples, traces, bscans}, [](int b, int t, int s) {
            float value = static_cast<float>((s * 7 + t * 13 + b) % 50) - 25.0f;
            for (int r = 0; r < 4; ++r) {
                const float x = static_cast<float>(t - 40 - 60 * r);
                const float apex = 80.0f + 90.0f * r;
                const float d = static_cast<float>(s) - std::sqrt(apex * apex + 4.0f * x * x);
                value += 1000.0f * std::exp(-0.1f * d * d);
            }
            return value;
        });
    return volume;
}

int Threads(const benchmark::State& state) {
    return state.range(0) > 0 ? static_cast<int>(state.range(0)) : omp_get_num_procs();
}

void CountBscans(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * bscans);
}

using Plan = Bench::FftwPlan;

// Per B-scan: the traces copied into a zeroed padded array, forward and
// inverse 2-D FFT in place, the real parts copied out.
void PlainFftw(benchmark::State& state) {
    const std::vector<float>& in = Input();
    std::vector<float> out(in.size());
    using Complex = std::complex<float>;
    std::vector<Complex> probe(static_cast<std::size_t>(paddedSide) * paddedSide);
    auto* probeData = reinterpret_cast<fftwf_complex*>(probe.data());
    const Plan forward(
        fftwf_plan_dft_2d(paddedSide, paddedSide, probeData, probeData, FFTW_FORWARD, FFTW_MEASURE));
    const Plan inverse(
        fftwf_plan_dft_2d(paddedSide, paddedSide, probeData, probeData, FFTW_BACKWARD, FFTW_MEASURE));
    omp_set_num_threads(Threads(state));
    for (auto _ : state) {
#pragma omp parallel for
        for (int b = 0; b < bscans; ++b) {
            std::vector<Complex> data(static_cast<std::size_t>(paddedSide) * paddedSide);
            const float* bscan = in.data() + static_cast<std::size_t>(b) * traces * samples;
            for (int t = 0; t < traces; ++t)
                for (int s = 0; s < samples; ++s)
                    data[static_cast<std::size_t>(t) * paddedSide + s] = bscan[t * samples + s];
            auto* d = reinterpret_cast<fftwf_complex*>(data.data());
            fftwf_execute_dft(forward.get(), d, d);
            fftwf_execute_dft(inverse.get(), d, d);
            float* target = out.data() + static_cast<std::size_t>(b) * traces * samples;
            for (int t = 0; t < traces; ++t)
                for (int s = 0; s < samples; ++s)
                    target[t * samples + s] = data[static_cast<std::size_t>(t) * paddedSide + s].real();
        }
        benchmark::ClobberMemory();
    }
    CountBscans(state);
}

void Run(benchmark::State& state, const TPX::AlgoBase& algo) {
    const std::vector<float>& in = Input();
    const TPX::ImageProps inProps(samples, traces, bscans);
    const TPX::ImageProps outProps = algo.GetAdjustedImageDimensions(inProps);
    std::vector<float> out(static_cast<std::size_t>(outProps.NumValues()));
    omp_set_num_threads(Threads(state));
    // The plain transforms above are planned before their loop; a first run
    // untimed does the same for the migration's plans, which a process makes
    // once per shape.
    algo.Execute(in.data(), inProps, out.data(), outProps);
    for (auto _ : state) {
        algo.Execute(in.data(), inProps, out.data(), outProps);
        benchmark::ClobberMemory();
    }
    CountBscans(state);
}

void FkMigration(benchmark::State& state) { Run(state, TPX::AlgoFkMigration()); }

void KirchhoffMigration(benchmark::State& state) { Run(state, TPX::AlgoKirchhoffMigration()); }

void GazdagMigration(benchmark::State& state) {
    TPX::AlgoGazdagMigration algo;
    algo.GetParams().UseFFT.Set(state.range(1) != 0);
    Run(state, algo);
}

// Thread counts: 1, 2 and all cores (0).
void ThreadCounts(benchmark::internal::Benchmark* b) {
    for (const int threads : {1, 2, 0})
        b->Arg(threads);
}

void GazdagArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"threads", "fft"});
    for (const int fft : {0, 1})
        for (const int threads : {1, 2, 0})
            b->Args({threads, fft});
}

BENCHMARK(PlainFftw)->Apply(ThreadCounts)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FkMigration)->Apply(ThreadCounts)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KirchhoffMigration)
    ->Apply(ThreadCounts)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Seconds per run: one run is figure enough.
BENCHMARK(GazdagMigration)->Apply(GazdagArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Sets the F-K migration against the plain transforms at each thread count
// and every migration against its own single-thread time.
class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        std::printf("\nVolume %d x %d x %d floats, %d cores\n", samples, traces, bscans, omp_get_num_procs());
        for (const char* threads : {"1", "2", "0"}) {
            const auto fk = TimeOf("FkMigration/threads:" + std::string(threads));
            const auto plain = TimeOf("PlainFftw/threads:" + std::string(threads));
            if (fk > 0.0 && plain > 0.0)
                std::printf("  F-K migration, threads %s (0 = all): %8.1f ms = %5.2f x two plain FFTW 2-D "
                            "transforms (goal: at most 3 x)\n",
                            threads, fk, fk / plain);
        }
        std::printf("  speed-up over one thread:\n");
        for (const auto& [name, time] : Times()) {
            const std::size_t cut = name.find("threads:");
            if (cut == std::string::npos)
                continue;
            const std::size_t end = name.find('/', cut);
            std::string single = name;
            single.replace(cut + 8, (end == std::string::npos ? name.size() : end) - cut - 8, "1");
            const double one = TimeOf(single);
            if (one > 0.0)
                std::printf("    %-48s %9.1f ms  %5.2f x\n", name.c_str(), time, one / time);
        }
    }
};

} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
