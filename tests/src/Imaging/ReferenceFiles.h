#pragma once

// The float files the algorithm tests exchange with the NumPy/SciPy
// reference scripts, in a scratch folder of their own.

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ScratchFolder = KdTest::TempFolder;

// count floats in the machine's byte order; a shorter file fails the test.
inline std::vector<float> ReadFloats(const std::filesystem::path& path, std::size_t count) {
    std::vector<float> values(count);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(float)));
    EXPECT_EQ(static_cast<std::size_t>(in.gcount()), count * sizeof(float)) << path;
    return values;
}

inline void WriteFloats(const std::filesystem::path& path, const std::vector<float>& values) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(float)));
}
