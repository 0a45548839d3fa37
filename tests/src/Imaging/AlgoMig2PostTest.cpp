#include "ReferenceFiles.h"
#include "TpxTestSupport.h"

#include "src/Imaging/AlgoMig2Post.h"
#include "src/Imaging/CalcError.h"
#include "tests/support/Paths.h"

#include "ipp/Transforms.h"
#include "ipp/Wrappers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// The envelope SciPy computes for every trace of the volume.
std::vector<float> SciPyEnvelope(const Volume& in) {
    const ScratchFolder scratch("tpx-envelope-");
    const std::filesystem::path& folder = scratch.Path();
    WriteFloats(folder / "in.f32", in.data);
    const std::string command = std::string(KD_PYTHON) + " '" +
                                KdTest::SourcePath("tests/src/Imaging/envelope_reference.py") + "' '" +
                                (folder / "in.f32").string() + "' " + std::to_string(in.props.numSamples) +
                                " '" + (folder / "out.f32").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<float> envelope(in.data.size());
    std::ifstream(folder / "out.f32", std::ios::binary)
        .read(reinterpret_cast<char*>(envelope.data()),
              static_cast<std::streamsize>(envelope.size() * sizeof(float)));
    return envelope;
}

TEST(AlgoMig2Post, MatchesSciPyHilbertAtAnyTraceLength) {
    std::mt19937 random(13);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int samples : {256, 511, 1025, 2000}) {
        Volume in(samples, 3, 5);
        for (int b = 0; b < 5; ++b)
            for (int t = 0; t < 3; ++t)
                for (int s = 0; s < samples; ++s)
                    in.At(s, t, b) = std::sin(0.2f * static_cast<float>(s + 7 * t)) *
                                         std::exp(-0.002f * static_cast<float>(s)) +
                                     0.1f * noise(random);
        const std::vector<float> expected = SciPyEnvelope(in);
        const Volume out = RunAlgo(TPX::AlgoMig2Post(), in);
        float worst = 0.0f;
        for (std::size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::fabs(out.data[i] - expected[i]));
        EXPECT_LT(worst, 1e-4f) << samples << " samples";
    }
}

// The envelope taken the plain way, trace by trace: the analytic signal, then
// the magnitude of each of its values in double.
std::vector<float> TraceByTraceEnvelopes(const Volume& in) {
    const int samples = in.props.numSamples;
    const IPP::HilbertSpec spec(samples, ippAlgHintAccurate);
    std::vector<Ipp32fc> analytic(static_cast<std::size_t>(samples));
    std::vector<float> envelopes(in.data.size());
    for (std::size_t first = 0; first < in.data.size(); first += static_cast<std::size_t>(samples)) {
        IPP::ippsHilbert_32f32fc(in.data.data() + first, analytic.data(), spec);
        for (int s = 0; s < samples; ++s)
            envelopes[first + static_cast<std::size_t>(s)] =
                static_cast<float>(std::hypot(double{analytic[s].re}, double{analytic[s].im}));
    }
    return envelopes;
}

TEST(AlgoMig2Post, CapSizeVolumeHasEachTracesEnvelope) {
    // 512 samples as recorded, and 511 once the migration has cut a time
    // zero of one sample.
    for (int samples : {512, 511}) {
        const Volume in = RadarLikeVolume(samples, 280, 5);
        EXPECT_LT(LargestDifference(RunAlgo(TPX::AlgoMig2Post(), in).data, TraceByTraceEnvelopes(in)), 1e-4f)
            << samples << " samples";
    }
}

TEST(AlgoMig2Post, EnvelopeOfAConstantIsItsMagnitude) {
    const Volume out = RunAlgo(TPX::AlgoMig2Post(), Volume(64, 2, 5, -2.5f));
    for (float value : out.data)
        EXPECT_NEAR(value, 2.5f, 1e-5f);
}

TEST(AlgoMig2Post, ValueBeyondTheTransformRangeIsCode99) {
    Volume in(32, 2, 5);
    in.At(3, 1, 2) = 1e36f;
    try {
        RunAlgo(TPX::AlgoMig2Post(), in);
        FAIL() << "no error";
    } catch (const TPX::Exception::CalcError& e) {
        EXPECT_EQ(e.code, 99);
        EXPECT_EQ(e.message, "IPP::Exception::ippsHilbert_outOfRange32f");
    }
}

} // namespace
