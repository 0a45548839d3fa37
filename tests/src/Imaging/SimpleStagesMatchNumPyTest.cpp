#include "ReferenceFiles.h"
#include "TpxTestSupport.h"

#include "src/Imaging/AlgoAscanOffsetRemoval.h"
#include "src/Imaging/AlgoDepthGaining.h"
#include "src/Imaging/AlgoEnergyCorrection.h"
#include "src/Imaging/AlgoNormalizationCscan.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// Runs each stage on one random volume and compares it with NumPy's
// computation of the same definition.
TEST(SimpleStages, MatchNumPy) {
    const ScratchFolder scratch("tpx-numpy-");
    const std::filesystem::path& folder = scratch.Path();

    Volume in(128, 20, 14); // groups of 7
    std::mt19937 random(7);
    std::normal_distribution<float> noise(3.0f, 100.0f);
    for (float& value : in.data)
        value = noise(random);
    std::ofstream(folder / "shape.txt") << "14 20 128\n";
    WriteFloats(folder / "input.f32", in.data);
    const std::string command = std::string(KD_PYTHON) + " '" +
                                KdTest::SourcePath("tests/src/Imaging/simple_stages_reference.py") + "' '" +
                                folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    TPX::AlgoNormalizationCscan cscan;
    cscan.GetParams().Max.Set(65535.0f);
    TPX::AlgoDepthGaining gaining;
    gaining.Setup(TPX::AlgoParamDepthGaining(true, 1, 12, 40, 90, 0.5f, 4.0f, 2.0f));
    struct Case {
        const TPX::AlgoBase& algo;
        const char* name;
        float tolerance; // relative to the volume's largest magnitude
    } cases[] = {
        {TPX::AlgoAscanOffsetRemoval(), "OffsetRemoval", 1e-5f},
        {TPX::AlgoEnergyCorrection(), "EnergyCorrection", 1e-5f},
        {cscan, "NormalizationCscan", 1e-5f},
        {gaining, "DepthGaining", 1e-5f},
    };
    for (const auto& c : cases) {
        const Volume out = RunAlgo(c.algo, in);
        const std::vector<float> expected =
            ReadFloats(folder / (std::string(c.name) + ".f32"), out.data.size());
        float scale = 0.0f;
        for (float value : expected)
            scale = std::max(scale, std::abs(value));
        float worst = 0.0f;
        for (std::size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(out.data[i] - expected[i]) / scale);
        EXPECT_LT(worst, c.tolerance) << c.name;
    }
}

} // namespace
