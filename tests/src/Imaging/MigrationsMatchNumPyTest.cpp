#include "PointDiffractor.h"
#include "ReferenceFiles.h"

#include "src/Imaging/AlgoFkMigration.h"
#include "src/Imaging/AlgoGazdagMigration.h"
#include "src/Imaging/AlgoKirchhoffMigration.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// Runs each migration with its default tuning on one volume (a diffractor in
// noise, a sample and trace count that are no powers of two) and compares it
// with NumPy's computation of the same definition.
TEST(Migrations, MatchNumPy) {
    const ScratchFolder scratch("tpx-migration-");
    const std::filesystem::path& folder = scratch.Path();

    constexpr int kTimeZero = 3;
    constexpr float kPermittivity = 7.0f;
    PointDiffractor diffractor;
    diffractor.samples = 70;
    diffractor.traces = 35; // the power-of-two phase shift cuts this to 32
    diffractor.timeZero = kTimeZero;
    Volume in = diffractor.Make();
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 20.0f);
    for (float& value : in.data)
        value += noise(random);
    const TPX::AlgoGlobalSettings& settings = TPX::AlgoBase::GetGlobalSettings();
    std::ofstream(folder / "shape.txt") << "5 35 70\n";
    {
        std::ofstream params(folder / "params.txt");
        params.imbue(std::locale::classic());
        params.precision(9);
        params << kTimeZero << ' ' << kPermittivity << ' ' << settings.delta_t << ' ' << settings.delta_x
               << '\n';
    }
    WriteFloats(folder / "input.f32", in.data);
    const std::string command = std::string(KD_PYTHON) + " '" +
                                KdTest::SourcePath("tests/src/Imaging/migration_reference.py") + "' '" +
                                folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    TPX::AlgoFkMigration fk;
    fk.Setup(TPX::AlgoParamFkMigration(true, 1, kTimeZero, kPermittivity, ""));
    TPX::AlgoKirchhoffMigration kirchhoff;
    kirchhoff.Setup(TPX::AlgoParamKirchhoffMigration(true, 1, kTimeZero, kPermittivity, ""));
    TPX::AlgoGazdagMigration gazdagDft;
    gazdagDft.Setup(TPX::AlgoParamGazdagMigration(true, 1, kTimeZero, kPermittivity, "", false, false));
    TPX::AlgoGazdagMigration gazdagFft;
    gazdagFft.Setup(TPX::AlgoParamGazdagMigration(true, 1, kTimeZero, kPermittivity, "", true, false));
    struct Case {
        const TPX::AlgoBase& algo;
        const char* name;
        float tolerance; // relative to the reference's largest magnitude
    } cases[] = {
        {fk, "fk", 1e-5f},
        {kirchhoff, "kirchhoff", 1e-5f},
        {gazdagDft, "gazdag_dft", 2e-5f},
        {gazdagFft, "gazdag_fft", 2e-5f},
    };
    for (const Case& c : cases) {
        const Volume out = RunAlgo(c.algo, in);
        const std::vector<float> expected =
            ReadFloats(folder / (std::string(c.name) + ".f32"), out.data.size());
        float largest = 0.0f;
        for (const float value : expected)
            largest = std::max(largest, std::fabs(value));
        ASSERT_GT(largest, 0.0f) << c.name;
        float worst = 0.0f;
        for (std::size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::fabs(out.data[i] - expected[i]));
        EXPECT_LT(worst / largest, c.tolerance) << c.name;
    }
}

} // namespace
