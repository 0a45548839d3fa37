#include "TpxTestSupport.h"

#include "src/Imaging/AlgoAscanOffsetRemoval.h"
#include "src/Imaging/CalcError.h"

#include <gtest/gtest.h>

namespace {

TEST(AlgoAscanOffsetRemoval, EachTraceLosesItsMean) {
    struct Case {
        const char* behaviour;
        float trace[4];
        float expected[4];
    } cases[] = {
        {"a ramp is centred", {1, 2, 3, 4}, {-1.5f, -0.5f, 0.5f, 1.5f}},
        {"a constant trace becomes zero", {7, 7, 7, 7}, {0, 0, 0, 0}},
        {"a centred trace stays", {-1, 1, -1, 1}, {-1, 1, -1, 1}},
    };
    // Each case in its own trace of a volume whose B-scans count 12: the
    // stage has no channel rule.
    Volume in(4, static_cast<int>(std::size(cases)), 12);
    for (int b = 0; b < 12; ++b)
        for (int t = 0; t < in.props.numTraces; ++t)
            for (int s = 0; s < 4; ++s)
                in.At(s, t, b) = cases[t].trace[s] + static_cast<float>(b);
    in.props.bscanInfo[3] = {1, 1}; // valid or not, every trace is processed
    const Volume out = RunAlgo(TPX::AlgoAscanOffsetRemoval(), in);
    for (int b = 0; b < 12; ++b)
        for (int t = 0; t < in.props.numTraces; ++t)
            for (int s = 0; s < 4; ++s)
                EXPECT_NEAR(out.At(s, t, b), cases[t].expected[s], 1e-5f)
                    << cases[t].behaviour << " B-scan " << b;
}

// Each trace of a cap-size volume less its mean, summed in double one value
// after the other.
TEST(AlgoAscanOffsetRemoval, CapSizeVolumeLosesEachTracesMean) {
    Volume in = RadarLikeVolume(512, 280, 5);
    for (float& value : in.data)
        value += 3.0f;
    Volume expected(512, 280, 5);
    for (int b = 0; b < 5; ++b)
        for (int t = 0; t < 280; ++t) {
            double sum = 0.0;
            for (int s = 0; s < 512; ++s)
                sum += in.At(s, t, b);
            const auto mean = static_cast<float>(sum / 512);
            for (int s = 0; s < 512; ++s)
                expected.At(s, t, b) = in.At(s, t, b) - mean;
        }
    EXPECT_LT(LargestDifference(RunAlgo(TPX::AlgoAscanOffsetRemoval(), in).data, expected.data), 1e-5f);
}

TEST(AlgoAscanOffsetRemoval, FailingMeanIsCode99WithItsName) {
    const Volume in(0, 3, 5);
    Volume out(0, 3, 5);
    try {
        TPX::AlgoAscanOffsetRemoval().Execute(in.data.data(), in.props, out.data.data(), out.props);
        FAIL() << "no error";
    } catch (const TPX::Exception::CalcError& e) {
        EXPECT_EQ(e.code, 99);
        EXPECT_EQ(e.message, "IPP::Exception::ippsMean_32f");
    }
}

} // namespace
