// Saving the settings of a generated 8x8 image scan at the readers' cap (280
// A-scans of 512 samples per B-scan): the save that builds a complete new file
// and renames it over the old one, against an in-place rewrite of the same
// texts and previews in the same run. Prints the save's time and its ratio to
// the in-place write (goal: well under a second).

#include "base/scan/Scan.h"
#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/StagedReplace.h"
#include "base/zscan/StringData.h"
#include "bench/BenchSupport.h"
#include "bench/ShellCommand.h"
#include "tests/support/Paths.h"

#include <H5Cpp.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
using Bench::Quote;

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "kd_settings_save_bench";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

const std::string& ScanFile() {
    static const std::string file = [] {
        const std::string path = (Folder() / "image8x8.zscan").string();
        Bench::RunCommand(Quote(KD_PYTHON) + " " + Quote(KdTest::SourcePath("tools/make_zscan.py")) +
                          " scan " + Quote(path) + " --kind 8x8 --samples 512 --ascans 280");
        return path;
    }();
    return file;
}

// A fresh copy for each benchmark, so that neither sees the other's writes.
std::string WorkCopy(const std::string& name) {
    const std::filesystem::path copy = Folder() / name;
    std::filesystem::copy_file(ScanFile(), copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

void ReplaceText(H5::Group& group, const std::string& name, const Json::Value& value) {
    HDF::ReplaceObject(group, name, [&](H5::Group& parent, const std::string& staged) {
        HDF::WriteJsonDataSet(parent, staged, value);
    });
}

// The baseline: the same objects replaced inside the open file.
void InPlaceWrite(benchmark::State& state) {
    HDF::Scan scan;
    scan.Open(WorkCopy("in_place.zscan"), true, false);
    for (auto _ : state) {
        H5::H5File file = HDF::OpenScanFile(scan.filePath, true);
        H5::Group root = file.openGroup("/");
        H5::Group group = root.openGroup("UserSettings");
        H5::Group markers = group.openGroup("Markers");
        scan.WriteSettingsTexts(group, markers, ReplaceText);
        scan.WritePreviewImages(root);
    }
}

void SaveSettings(benchmark::State& state) {
    HDF::Scan scan;
    scan.Open(WorkCopy("save.zscan"), true, false);
    for (auto _ : state)
        if (!scan.WriteUserSettings())
            state.SkipWithError("the save failed");
}

BENCHMARK(InPlaceWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SaveSettings)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RatioReporter : public Bench::TimesReporter {
public:
    using TimesReporter::TimeOf;
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ScanFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double save = reporter.TimeOf("SaveSettings");
    const double inPlace = reporter.TimeOf("InPlaceWrite");
    if (save > 0.0 && inPlace > 0.0)
        std::printf("\nSettings save: %.1f ms, %.2f times the in-place write (goal: well under 1000 ms)\n",
                    save, save / inPlace);
    benchmark::Shutdown();
    return 0;
}
