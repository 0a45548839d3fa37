#pragma once

#include "bench/ShellCommand.h"

#include <filesystem>
#include <string>

#include <unistd.h>

namespace Bench {

// The 8x8 image scan the model benchmarks open, written once per process:
// 1440 mm / 8.57 mm = 168 A-scans; 154 recorded grow by 14 when aligned.
inline const std::filesystem::path& ModelBenchScan() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("model-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "scan.zscan";
        RunCommand(std::string(KD_PYTHON) + " " + Quote(std::string(KD_SOURCE_DIR) + "/tools/make_zscan.py") +
                   " scan " + Quote(file.string()) +
                   " --kind 8x8 --samples 512 --ascans 154 --sample-time 50 --sample-distance 8.57");
        return file;
    }();
    return path;
}

} // namespace Bench
