#pragma once

#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace ModelTest {

// Scans made by our generator once per test program, in a folder of its own.
class GeneratedScans {
public:
    // The path of a scan made with those generator options.
    static std::string Get(const std::string& options) {
        static KdTest::TempFolder folder("model-scans");
        static std::map<std::string, std::string> made;
        auto found = made.find(options);
        if (found != made.end())
            return found->second;
        const std::string path = folder.Path("scan" + std::to_string(made.size()) + ".zscan").string();
        const std::string command = std::string(KD_PYTHON) + " '" +
                                    KdTest::SourcePath("tools/make_zscan.py") + "' scan '" + path + "' " +
                                    options;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        made.emplace(options, path);
        return path;
    }
};

// Small scans with the model's own time base: 50 ps at permittivity 6.3 give
// a depth spacing of 2.986 mm and a total depth offset of 30.854 mm; 5 mm
// between A-scans, 30 mm between tracks.
#define KD_MODEL_TIME_BASE                                                                                   \
    " --samples 64 --sample-time 50 --sample-distance 5 --track-distance 30 --permittivity 6.3"              \
    " --delay-temperature none"
inline const char* const ImageScan = "--kind 4x4 --ascans 150 --start TopLeft" KD_MODEL_TIME_BASE;
inline const char* const QuickScan = "--kind quick --ascans 100 --start Left-Right" KD_MODEL_TIME_BASE;

} // namespace ModelTest
