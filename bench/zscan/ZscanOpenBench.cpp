// Opening a generated 8x8 image scan (200 samples, 280 A-scans per B-scan)
// against h5py reading the same datasets in the same run. Prints our speed
// relative to h5py's (goal: at least 1.0).

#include "base/scan/Scan.h"
#include "bench/BenchSupport.h"
#include "bench/ShellCommand.h"
#include "tests/support/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {
const int BaselineRepeats = 20;

using Bench::Quote;

const std::string& ScanFile() {
    static const std::string file = [] {
        const auto folder = std::filesystem::temp_directory_path() / "kd_zscan_bench";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "image8x8.zscan").string();
        Bench::RunCommand(Quote(KD_PYTHON) + " " + Quote(KdTest::SourcePath("tools/make_zscan.py")) +
                          " scan " + Quote(path) + " --kind 8x8 --samples 200 --ascans 280");
        return path;
    }();
    return file;
}

void OpenImageScan(benchmark::State& state) {
    const std::string& file = ScanFile();
    for (auto _ : state) {
        HDF::Scan scan;
        scan.Open(file, true, false);
        benchmark::DoNotOptimize(scan.xSweeps.size());
    }
}

BENCHMARK(OpenImageScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public Bench::TimesReporter {
public:
    double Seconds() const { return TimeOf("OpenImageScan") / 1000.0; } // reported in ms
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const double h5py = std::stod(
        Bench::RunCommand(Quote(KD_PYTHON) + " " + Quote(KdTest::SourcePath("bench/zscan/h5py_read.py")) +
                          " " + Quote(ScanFile()) + " " + std::to_string(BaselineRepeats)));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nh5py best read: %.2f ms\n", h5py * 1000.0);
    if (reporter.Seconds() > 0.0)
        std::printf("Open speed relative to h5py's plain read (goal: at least 1.0): %.2f\n",
                    h5py / reporter.Seconds());
    benchmark::Shutdown();
    return 0;
}
