// Converting a generated full-size 8x8 image scan (280 A-scans per sweep, every
// record read) into a scan file, against two baselines measured in the same
// run: reading the raw file's bytes with cat into /dev/null, and h5py writing
// the converted file's datasets. Prints the conversion time as a ratio to each.

#include "base/scan/Scan.h"
#include "bench/BenchSupport.h"
#include "bench/ShellCommand.h"
#include "tests/support/Paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

namespace {
// Times a conversion that opens the raw scan and saves it in the other format. The raw file is
// generated on first use and then shared by the conversions and the cat baseline. Both baselines
// are taken before the registered benchmark runs, and the h5py one needs a finished conversion to
// read its datasets from. The reporter then supplies the measured time for the ratios.
const int BaselineRepeats = 10;

using Bench::Quote;

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "kd_zemf_bench";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

const std::string& RawFile() {
    // Generated once per process, on the first call, so that call must come before anything is
    // timed.
    static const std::string file = [] {
        const std::string path = (Folder() / "image8x8.zm").string();
        Bench::RunCommand(Quote(KD_PYTHON) + " " + Quote(KdTest::SourcePath("tools/make_zm.py")) + " scan " +
                          Quote(path) + " --kind 8x8 --records 281");
        return path;
    }();
    return file;
}

void Convert(const std::string& out) {
    HDF::Scan scan;
    scan.Open(RawFile(), false, false);
    scan.SaveAs(out, "Converted by zemf_convert_bench");
}

void ConvertImageScan(benchmark::State& state) {
    const std::string out = (Folder() / "image8x8.zscan").string();
    for (auto _ : state)
        Convert(out);
}

BENCHMARK(ConvertImageScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double BestCatSeconds() {
    // The redirection needs a shell, so each measured time also includes starting the shell and
    // cat.
    const std::string command = "cat " + Quote(RawFile()) + " > /dev/null";
    // Starting at infinity lets the first run set the best time; the minimum then drops runs
    // slowed by a cold file cache or other load.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < BaselineRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

class TimeReporter : public Bench::TimesReporter {
public:
    // Relies on the benchmark being registered in milliseconds: 500 ms gives 0.5 s, which against
    // a cat time of 0.25 s prints as 2.00.
    double Seconds() const { return TimeOf("ConvertImageScan") / 1000.0; } // reported in ms
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string converted = (Folder() / "baseline.zscan").string();
    // This untimed conversion also triggers the generation of the raw file, keeping it out of
    // every measurement.
    Convert(converted);
    const double cat = BestCatSeconds();
    // The script's output must begin with a number, in seconds, or stod throws.
    const double h5py = std::stod(
        Bench::RunCommand(Quote(KD_PYTHON) + " " + Quote(KdTest::SourcePath("bench/zemf/h5py_write.py")) +
                          " " + Quote(converted) + " " + Quote((Folder() / "h5py.h5").string()) + " " +
                          std::to_string(BaselineRepeats)));
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nraw file: %.1f MB; cat into /dev/null: %.2f ms; h5py writing the datasets: %.2f ms\n",
                static_cast<double>(std::filesystem::file_size(RawFile())) / 1e6, cat * 1000.0,
                h5py * 1000.0);
    if (reporter.Seconds() > 0.0)
        std::printf("Conversion time as a ratio to cat: %.2f, to h5py's write: %.2f (below 1.0: faster)\n",
                    reporter.Seconds() / cat, reporter.Seconds() / h5py);
    benchmark::Shutdown();
    return 0;
}
