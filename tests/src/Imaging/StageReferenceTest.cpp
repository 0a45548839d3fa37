// Compares time-zero detection, B-scan normalisation and the bistatic stages
// with reference_tzero.py, an independent NumPy model, on the small volumes
// that script generates. It pins today's numbers; the stages' own tests hold
// the hand-computed cases.

#include "ReferenceFiles.h"
#include "TpxTestSupport.h"

#include "src/Imaging/AlgoBase.h"
#include "src/Imaging/AlgoBistaticCorrection.h"
#include "src/Imaging/AlgoBistaticReplacement.h"
#include "src/Imaging/AlgoNormalizationBscan.h"
#include "src/Imaging/AlgoTimeZeroDetection.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::filesystem::path caseDir =
    std::filesystem::path(KdTest::BuildPath()) / "tests" / "tzero-reference";

int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StageReferenceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::filesystem::remove_all(caseDir);
        const std::string script = KdTest::SourcePath("tests/src/Imaging/reference_tzero.py");
        ASSERT_EQ(RunProgram({KD_PYTHON, script, caseDir.string()}), 0);
        std::ifstream in(caseDir / "cases.json");
        Json::CharReaderBuilder builder;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(builder, in, &cases_, &errors)) << errors;
    }

    void TearDown() override {
        TPX::AlgoBase::jsonConfig.clear();
        TPX::AlgoBase::jsonCalibration.clear();
        TPX::AlgoBase::GetGlobalSettings().delta_t = 5e-11f;
    }

    static Json::Value cases_;
};

Json::Value StageReferenceTest::cases_;

std::unique_ptr<TPX::AlgoBase> MakeStage(const Json::Value& c) {
    const std::string name = c["algorithm"].asString();
    const Json::Value& params = c["params"];
    if (name == "TimeZeroDetection")
        return std::make_unique<TPX::AlgoTimeZeroDetection>();
    if (name == "BistaticCorrection")
        return std::make_unique<TPX::AlgoBistaticCorrection>();
    if (name == "BistaticReplacement")
        return std::make_unique<TPX::AlgoBistaticReplacement>();
    auto normalization = std::make_unique<TPX::AlgoNormalizationBscan>();
    auto& record = normalization->GetParams();
    record.Min.Set(params.get("Min", record.Min.Get()).asFloat());
    record.Max.Set(params.get("Max", record.Max.Get()).asFloat());
    record.IgnoreCalibration.Set(params.get("IgnoreCalibration", false).asBool());
    return normalization;
}

TEST_F(StageReferenceTest, AgreesWithNumPyModelWithin1e5Relative) {
    ASSERT_GE(cases_["cases"].size(), 10u);
    for (const Json::Value& c : cases_["cases"]) {
        const std::string name = c["name"].asString();
        SCOPED_TRACE(name);
        TPX::AlgoBase::jsonConfig = c["config"].asString();
        TPX::AlgoBase::jsonCalibration = c["calibration"].asString();
        TPX::AlgoBase::GetGlobalSettings().delta_t = c["delta_t"].asFloat();

        Volume volume(c["numSamples"].asInt(), c["numTraces"].asInt(), c["numBscans"].asInt());
        for (int b = 0; b < volume.props.numBscans; ++b)
            volume.props.bscanInfo[b] = {c["firstValidTrace"][b].asInt(), c["numValidTraces"][b].asInt()};
        volume.data = ReadFloats(caseDir / c["input"].asString(), volume.data.size());
        const std::vector<float> expected =
            ReadFloats(caseDir / c["expected"].asString(), volume.data.size());

        std::unique_ptr<TPX::AlgoBase> stage = MakeStage(c);
        stage->ParseParamsFromJsonConfig();
        const Volume result = RunAlgo(*stage, volume);

        // Values near zero are held to the volume's scale rather than to
        // their own.
        float peak = 0.0f;
        for (float v : expected)
            peak = std::max(peak, std::fabs(v));
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const double tolerance = 1e-5 * std::max<double>(std::fabs(expected[i]), 0.1 * peak);
            if (std::fabs(static_cast<double>(result.data[i]) - expected[i]) > tolerance && ++mismatches <= 5)
                ADD_FAILURE() << "element " << i << ": " << result.data[i] << " instead of " << expected[i];
        }
        EXPECT_EQ(mismatches, 0u);

        if (c.isMember("outNumSamples")) {
            EXPECT_EQ(dynamic_cast<const TPX::AlgoTimeZeroDetection&>(*stage).GetNewOutProps().numSamples,
                      c["outNumSamples"].asInt());
        }
    }
}

} // namespace
