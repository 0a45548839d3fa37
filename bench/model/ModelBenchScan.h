#pragma once

#include "bench/ShellCommand.h"
#include "tests/support/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace Bench {

// The generator's arguments for the scan the model benchmarks open. By
// default an 8x8 image scan: 1440 mm / 8.57 mm = 168 A-scans; 154 recorded
// grow by 14 when aligned. KD_BENCH_SCAN=8x8 or quick picks a scan at the
// readers' cap instead (280 or 2040 A-scans of 512 samples, 4.75 mm apart:
// the 8x8 scan grows to 1440 mm / 4.75 mm = 303 A-scans, the quick scan is
// 10 m long).
inline std::string ModelBenchScanArguments() {
    const char* chosen = std::getenv("KD_BENCH_SCAN");
    const std::string kind = chosen ? chosen : "";
    if (kind == "8x8")
        return " --kind 8x8 --samples 512 --ascans 280 --sample-distance 4.75";
    if (kind == "quick")
        return " --kind quick --samples 512 --ascans 2040 --sample-distance 4.75";
    return " --kind 8x8 --samples 512 --ascans 154 --sample-time 50 --sample-distance 8.57";
}

// The scan the model benchmarks open, written once per process.
inline const std::filesystem::path& ModelBenchScan() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("model-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "scan.zscan";
        RunCommand(std::string(KD_PYTHON) + " " + Quote(KdTest::SourcePath("tools/make_zscan.py")) +
                   " scan " + Quote(file.string()) + ModelBenchScanArguments());
        return file;
    }();
    return path;
}

} // namespace Bench
