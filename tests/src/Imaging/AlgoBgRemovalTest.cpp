#include "BgRemovalProbe.h"
#include "TpxTestSupport.h"

#include "src/Imaging/CalcError.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using Matrix = IPP::Array2D<Ipp32f>;

using BgRemovalParams = TpxStateTest;

TEST_F(BgRemovalParams, AlgorithmWordAndTimeZero) {
    struct Case {
        const char* behaviour;
        const char* config;
        TPX::AlgoParamBgRemoval::AlgoType algorithm;
        int timeZero;
    } cases[] = {
        {"the word in any case", R"({"BgRemoval": {"Algorithm": "Median"}})", TPX::AlgoParamBgRemoval::median,
         1},
        {"classify", R"({"BgRemoval": {"Algorithm": "CLASSIFY"}})", TPX::AlgoParamBgRemoval::classify, 1},
        {"highpass", R"({"BgRemoval": {"Algorithm": "highpass"}})", TPX::AlgoParamBgRemoval::highpass, 1},
        {"surface", R"({"BgRemoval": {"Algorithm": "surface"}})", TPX::AlgoParamBgRemoval::surface, 1},
        {"an unknown word changes nothing", R"({"BgRemoval": {"Algorithm": "mean"}})",
         TPX::AlgoParamBgRemoval::mean, 1},
        {"time zero from the global section", R"({"Global": {"TimeZero": 12}})",
         TPX::AlgoParamBgRemoval::mean, 12},
        {"another algorithm's section is not read", R"({"Other": {"Algorithm": "median"}})",
         TPX::AlgoParamBgRemoval::mean, 1},
    };
    for (const auto& c : cases) {
        TPX::AlgoBase::jsonConfig = c.config;
        TPX::AlgoBgRemoval algo;
        algo.GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::mean);
        algo.ParseParamsFromJsonConfig();
        EXPECT_EQ(algo.GetParams().Algorithm.Get(), c.algorithm) << c.behaviour;
        EXPECT_EQ(algo.GetParams().TimeZero.Get(), c.timeZero) << c.behaviour;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BgRemovalParams, NegativeTimeZeroIsLoggedAndStopsTheReading) {
    TPX::AlgoBase::jsonConfig = R"({"Global": {"TimeZero": -3}, "BgRemoval": {"Algorithm": "surface"}})";
    TPX::AlgoBgRemoval algo;
    algo.ParseParamsFromJsonConfig();
    EXPECT_EQ(algo.GetParams().TimeZero.Get(), 1);
    EXPECT_EQ(algo.GetParams().Algorithm.Get(), TPX::AlgoParamBgRemoval::median);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("AlgoBgRemoval::ParseParamsFromJsonConfig: JSON Exception - "));
}

TEST_F(BgRemovalParams, TuningKeysOfTheirOwnTypeOnly) {
    TPX::AlgoBase::jsonConfig = R"({"BgRemoval": {
        "ClsSigma": 1, "ClsThresholdLevel": 2.5, "ClsLag": 7, "ClsKmax": 9.0, "ClsUseConnectedBgOnly": false,
        "SpacingCondMeshAccept": 0.2, "MaxPaneWidth": 300, "DetailedLogging": true}})";
    TPX::AlgoBgRemoval algo;
    algo.RefreshInternalAlgoParams();
    const auto& tuning = *algo.GetInternalAlgoParams();
    EXPECT_EQ(tuning.ClsSigma, TPX::AlgoBgRemoval::defClsSigma); // 1 is no real
    EXPECT_EQ(tuning.ClsThresholdLevel, 2.5f);
    EXPECT_EQ(tuning.ClsLag, 7);
    EXPECT_EQ(tuning.ClsKmax, TPX::AlgoBgRemoval::defClsKmax); // 9.0 is no integer
    EXPECT_FALSE(tuning.ClsUseConnectedBgOnly);
    EXPECT_EQ(tuning.SpacingCondMeshAcceptMax, 0.2f);
    EXPECT_EQ(tuning.MaxPaneWidth, 300);
    EXPECT_TRUE(tuning.DetailedLogging);
    EXPECT_EQ(tuning.ClsGateWidthNoMesh, TPX::AlgoBgRemoval::defClsGateWidthNoMesh);

    TPX::AlgoBase::jsonConfig =
        R"({"BgRemoval": {"SpacingCondMeshAccept": 0.2, "SpacingCondMeshAcceptMax": 0.15, "ClsSigma": 1.0}})";
    algo.RefreshInternalAlgoParams();
    EXPECT_EQ(algo.GetInternalAlgoParams()->SpacingCondMeshAcceptMax, 0.15f);
    EXPECT_EQ(algo.GetInternalAlgoParams()->ClsSigma, 1.0f);
}

TEST(BgRemovalMethods, MedianAndMeanOfARow) {
    struct Case {
        const char* behaviour;
        std::vector<float> row;
        bool useMedian;
        float removed;
    } cases[] = {
        {"median of an even count", {1, 2, 3, 10}, true, 2.5f},
        {"median of an odd count", {11, 1, 10, 3, 2}, true, 3.0f},
        {"mean", {1, 2, 3, 10}, false, 4.0f},
        {"the median of one value is the value", {7}, true, 7.0f},
    };
    for (const auto& c : cases) {
        Matrix data = Rows({c.row});
        BgRemovalProbe::ApplyBasicBgRemoval(data, data, c.useMedian);
        for (std::size_t i = 0; i < c.row.size(); ++i)
            EXPECT_FLOAT_EQ(data(static_cast<int>(i), 0), c.row[i] - c.removed) << c.behaviour;
    }
}

TEST(BgRemovalMethods, SurfaceMaskAndItsRemoval) {
    IPP::Array<Ipp32f> mask(8);
    TPX::GenerateSurfaceBgrMask(mask, 2, 4);
    const float expected[] = {1, 1, 1, 0.853553f, 0.5f, 0.146447f, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(mask[i], expected[i], 1e-6f) << i;

    // Each row loses its mean weighted by the mask.
    std::vector<std::vector<float>> rows;
    for (int r = 0; r < 8; ++r)
        rows.push_back({static_cast<float>(r), static_cast<float>(r) + 2.0f});
    Matrix data = Rows(rows);
    BgRemovalProbe::ApplySurfaceBgRemoval(data, mask);
    for (int r = 0; r < 8; ++r)
        EXPECT_NEAR(data(0, r), static_cast<float>(r) - expected[r] * (static_cast<float>(r) + 1.0f), 1e-5f)
            << r;
}

using BgRemovalRun = TpxStateTest;

// Fills a volume with a background that is the same in every trace, plus a
// trace-dependent part.
Volume Layered(int samples, int traces, int bscans) {
    Volume v(samples, traces, bscans);
    for (int b = 0; b < bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < samples; ++s)
                v.At(s, t, b) = 100.0f * std::sin(0.3f * static_cast<float>(s)) +
                                static_cast<float>((t * 7 + s * 3 + b) % 11);
    return v;
}

TEST_F(BgRemovalRun, MethodNoneCopiesBitForBit) {
    Volume in = Layered(16, 30, 5);
    in.At(3, 4, 2) = std::nanf("");
    TPX::AlgoBgRemoval algo;
    algo.GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::none);
    const Volume out = RunAlgo(algo, in);
    EXPECT_EQ(std::memcmp(out.data.data(), in.data.data(), in.data.size() * sizeof(float)), 0);
}

TEST_F(BgRemovalRun, UnexpectedBscanCountWritesNothing) {
    const Volume in = Layered(16, 30, 12);
    TPX::AlgoBgRemoval algo;
    Volume out(16, 30, 12, -999.0f);
    try {
        algo.Execute(in.data.data(), in.props, out.data.data(), out.props);
        FAIL() << "no error";
    } catch (const TPX::Exception::CalcError& e) {
        EXPECT_EQ(e.code, -11);
        EXPECT_EQ(e.message, "TPX::Exception::unexpectedBscanCount");
    }
    EXPECT_THAT(out.data, ::testing::Each(-999.0f));
}

TEST_F(BgRemovalRun, TimeZeroBeyondTheTraceFailsInClassify) {
    const Volume in = Layered(16, 30, 5);
    TPX::AlgoBgRemoval algo;
    algo.GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::classify);
    algo.GetParams().TimeZero.Set(16);
    try {
        RunAlgo(algo, in);
        FAIL() << "no error";
    } catch (const TPX::Exception::CalcError& e) {
        EXPECT_EQ(e.code, 99);
        EXPECT_EQ(e.message, "Index exceeds IPP::Array2D bounds");
    }
}

// Median and mean as the building block does them: each B-scan's valid
// traces turned into depth rows, each row less its background, turned back.
Volume RowByRowRemoval(const Volume& in, bool useMedian) {
    const int samples = in.props.numSamples;
    const int traces = in.props.numTraces;
    Volume out(samples, traces, in.props.numBscans);
    for (int b = 0; b < in.props.numBscans; ++b) {
        const auto [first, count] = in.props.bscanInfo[static_cast<std::size_t>(b)];
        const std::size_t offset = (static_cast<std::size_t>(b) * traces + first) * samples;
        const Matrix traceRows(const_cast<float*>(in.data.data()) + offset, samples, count);
        Matrix depthRows(count, samples);
        depthRows.Transpose(traceRows);
        BgRemovalProbe::ApplyBasicBgRemoval(depthRows, depthRows, useMedian);
        Matrix outRows(out.data.data() + offset, samples, count);
        outRows.Transpose(depthRows);
    }
    return out;
}

// A cap-size volume with an odd and an even valid trace count gives the
// same values; NaN values sort after every number in the median and make the
// mean of their depth row NaN.
TEST_F(BgRemovalRun, CapSizeVolumeLosesEachDepthRowsBackground) {
    Volume in = RadarLikeVolume(512, 280, 5);
    for (auto& info : in.props.bscanInfo)
        info = {0, 280};
    in.props.bscanInfo[1] = {4, 275};
    in.At(100, 7, 3) = std::nanf("");
    for (const auto method : {TPX::AlgoParamBgRemoval::median, TPX::AlgoParamBgRemoval::mean}) {
        TPX::AlgoBgRemoval algo;
        algo.GetParams().Algorithm.Set(method);
        const Volume expected = RowByRowRemoval(in, method == TPX::AlgoParamBgRemoval::median);
        const Volume out = RunAlgo(algo, in);
        for (std::size_t i = 0; i < in.data.size(); ++i) {
            if (!std::isnan(expected.data[i]) || !std::isnan(out.data[i])) {
                ASSERT_EQ(out.data[i], expected.data[i]) << method << " at " << i;
            }
        }
    }
}

// Each depth row less the middle of its sorted values, NaN sorted last.
Volume SortedMedianRemoval(const Volume& in) {
    const int samples = in.props.numSamples;
    Volume out(samples, in.props.numTraces, in.props.numBscans);
    std::vector<float> row;
    for (int b = 0; b < in.props.numBscans; ++b) {
        const auto [first, count] = in.props.bscanInfo[static_cast<std::size_t>(b)];
        for (int s = 0; s < samples; ++s) {
            row.clear();
            for (int t = first; t < first + count; ++t)
                row.push_back(in.At(s, t, b));
            std::sort(row.begin(), row.end(),
                      [](float a, float c) { return a < c || (!std::isnan(a) && std::isnan(c)); });
            const std::size_t half = row.size() / 2;
            const float median = row.size() % 2 == 1 ? row[half] : (row[half - 1] + row[half]) / 2.0f;
            for (int t = first; t < first + count; ++t)
                out.At(s, t, b) = in.At(s, t, b) - median;
        }
    }
    return out;
}

// At the cap size the median of every depth row is the middle of the sorted
// row, also for rows crowded with equal values: quantised samples, a band of
// constant rows, rows of two values, and a row with NaN.
TEST_F(BgRemovalRun, CapSizeMedianIsTheMiddleOfTheSortedRow) {
    Volume in = RadarLikeVolume(512, 280, 5);
    for (auto& info : in.props.bscanInfo)
        info = {0, 280};
    in.props.bscanInfo[1] = {4, 275};
    for (int t = 0; t < 280; ++t)
        for (int s = 0; s < 512; ++s) {
            in.At(s, t, 1) = std::round(in.At(s, t, 1) * 20.0f) / 20.0f;
            in.At(s, t, 2) = s < 60 ? 0.25f : in.At(s, t, 2);
            in.At(s, t, 3) = t % 3 == 0 ? -1.0f : 2.0f;
        }
    in.At(100, 7, 4) = std::nanf("");
    TPX::AlgoBgRemoval algo;
    algo.GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::median);
    const Volume out = RunAlgo(algo, in);
    const Volume expected = SortedMedianRemoval(in);
    for (std::size_t i = 0; i < in.data.size(); ++i) {
        if (!std::isnan(expected.data[i]) || !std::isnan(out.data[i])) {
            ASSERT_EQ(out.data[i], expected.data[i]) << "at " << i;
        }
    }
}

// Traces outside the valid range come out as 0; inside, every depth row has
// lost its median, so a background alike in every trace is gone.
TEST_F(BgRemovalRun, MedianInsideTheValidRangeOnly) {
    Volume in = Layered(16, 30, 5);
    for (auto& info : in.props.bscanInfo)
        info = {5, 20};
    in.props.bscanInfo[3] = {29, 1};
    TPX::AlgoBgRemoval algo;
    const Volume out = RunAlgo(algo, in);
    for (int b = 0; b < 5; ++b) {
        const auto [first, count] = in.props.bscanInfo[static_cast<std::size_t>(b)];
        for (int t = 0; t < 30; ++t) {
            const bool valid = t >= first && t < first + count;
            for (int s = 0; s < 16; ++s) {
                if (!valid || count == 1)
                    ASSERT_EQ(out.At(s, t, b), 0.0f) << b << " " << t << " " << s;
                else
                    ASSERT_LT(std::abs(out.At(s, t, b)), 11.0f) << b << " " << t << " " << s;
            }
        }
    }
}

// Three panes over 600 traces ([0, 215), [193, 408), [386, 600)): the log
// tells the split, and a background alike in every trace is removed across
// the pane borders. B-scan 2 holds data from trace 450 on only, so the first
// two panes see nothing of it.
TEST_F(BgRemovalRun, LongScansAreSplitIntoPanes) {
    Volume in = Layered(8, 600, 5);
    in.props.bscanInfo[2] = {450, 150};
    TPX::AlgoBgRemoval algo;
    algo.GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::mean);
    const Volume out = RunAlgo(algo, in);
    EXPECT_THAT(output->lines, Contains(HasSubstr("BG-Removal: split to 3 panes")));
    for (float value : out.data)
        ASSERT_LT(std::abs(value), 11.0f);
    for (int t = 0; t < 450; ++t)
        for (int s = 0; s < 8; ++s)
            ASSERT_EQ(out.At(s, t, 2), 0.0f) << t;
    EXPECT_NE(out.At(3, 500, 2), 0.0f);

    // High-pass filtering is never split.
    output->lines.clear();
    algo.GetParams().Algorithm.Set(TPX::AlgoParamBgRemoval::highpass);
    RunAlgo(algo, in);
    EXPECT_THAT(output->lines, ::testing::Not(Contains(HasSubstr("split to"))));
}

} // namespace
