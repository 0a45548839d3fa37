// The bar analysis of generated tracks: a whole image scan (8 lines of 7
// channels) and a block of nine, each against smoothing the same tracks; and
// one track of five bars against one of one bar, which shows how the fit
// grows with the number of bars.
#include "bench/BenchSupport.h"
#include "rebar/analysis/RZAnaAdaptiveSSFilter.h"
#include "rebar/analysis/RZAnaSingleScan.h"
#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/analysis/RZAnalysisModuleMR50.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace MIREL;
namespace KB = VKF::KnowledgeMR50;

// Every bar position used below, from 60 to 340, lies inside this range, so the steep part of each
// bar's signal falls within the track. The count is narrowed to 16 bits when it is handed to the
// analysis.
constexpr std::size_t kSamples = 400;
// One scan gives 8 * 7 = 56 tracks and a block 9 * 56 = 504. Both totals are also written out as
// text in PrintRatios and must follow any change of these constants.
constexpr int kChannels = 7;
constexpr int kLinesPerScan = 8;
constexpr int kScansPerBlock = 9;

// Owns its samples. AnalyseAll passes the analysis a bare pointer into this vector, so a track has
// to stay alive and unchanged while it is analysed.
struct Track {
    std::uint8_t channel;
    std::vector<std::uint16_t> samples;
};

// A line of the signal model with bars of a 16 mm diameter at 30 mm cover,
// as the channel's built-in table gives them, plus noise.
Track MakeTrack(std::uint8_t channel, const std::vector<double>& positions, std::mt19937& random) {
    const std::uint8_t* base = BuiltInKnowledgeBase::Default();
    // The amplitude and the width come from the same cell of two tables, so they describe the same
    // bar on the given channel.
    const double a = VKF::RecordFields::Load<float>(base, KB::CellOffset(KB::kTableA, channel, 5, 5));
    const double b = VKF::RecordFields::Load<float>(base, KB::CellOffset(KB::kTableB, channel, 5, 5));
    std::normal_distribution<double> noise(0.0, 0.5);
    Track track{channel, std::vector<std::uint16_t>(kSamples)};
    for (std::size_t i = 0; i < kSamples; ++i) {
        double y = 20000.0 + noise(random);
        for (const double p : positions) {
            const double u = static_cast<double>(i) - p;
            // The term is odd in u: zero right at the bar, with opposite signs on its two sides
            // and slope a in the middle. At u = b it has dropped to a * b / 64, since (2 * b *
            // b)^6 is 64 * b^12. Contributions of neighbouring bars simply add up.
            y += a * u * std::pow(b, 12) / std::pow(b * b + u * u, 6);
        }
        // Rounded rather than cut off. The base level of 20000 leaves room for the swing to both
        // sides; a sum outside 0 to 65535 would wrap in the cast.
        track.samples[i] = static_cast<std::uint16_t>(std::lround(y));
    }
    return track;
}

std::vector<Track> MakeScans(int scans) {
    // The fixed seed makes every run analyse the same data. One generator serves all tracks in
    // turn, so the first 56 tracks of a block equal those of the single image scan.
    std::mt19937 random(3);
    // Bars move by up to 10 samples around 80, 200 and 320, so neighbours stay at least 100
    // samples apart, as with 90 and 190.
    std::uniform_real_distribution<double> shift(-10.0, 10.0);
    std::vector<Track> tracks;
    for (int s = 0; s < scans * kLinesPerScan; ++s)
        for (int c = 0; c < kChannels; ++c)
            tracks.push_back(MakeTrack(static_cast<std::uint8_t>(c),
                                       {80 + shift(random), 200 + shift(random), 320 + shift(random)},
                                       random));
    return tracks;
}

// Each track gets its own data and module, so nothing carries over from one track to the next, and
// the set-up counts in the measured time. The size of the results is passed to DoNotOptimize to
// keep it from being dropped as unused.
std::vector<IRZAnalyseModule::Result> AnalyseAll(const std::vector<Track>& tracks) {
    std::vector<IRZAnalyseModule::Result> results;
    for (const Track& track : tracks) {
        RZAnalysisData data;
        data.channel = track.channel;
        data.samples = track.samples.data();
        data.sampleCount = static_cast<std::uint16_t>(track.samples.size());
        RZAnalysisModuleMR50 module(&data, nullptr);
        results.push_back(static_cast<IRZAnalyseModule::Result>(module.analyseRebars(nullptr)));
        benchmark::DoNotOptimize(module.getResults().size());
    }
    return results;
}

// The baseline goes through the same tracks one by one; building the vector and the scan is timed
// along with the filtering.
void SmoothAll(const std::vector<Track>& tracks) {
    for (const Track& track : tracks) {
        const RZAnaVector<std::uint16_t> raw(track.samples.data(),
                                             static_cast<std::uint32_t>(track.samples.size()));
        RZAnaSingleScan scan(raw, 0.0, 1.5, {}, {}, {}, {}, 0.0, nullptr);
        benchmark::DoNotOptimize(RZAnaAdaptiveSSFilter(scan, nullptr).doFiltering());
    }
}

// Built at the first call and kept for the whole process, so smoothing and analysis work on
// identical tracks.
const std::vector<Track>& ImageScan() {
    static const std::vector<Track> tracks = MakeScans(1);
    return tracks;
}

const std::vector<Track>& Block() {
    static const std::vector<Track> tracks = MakeScans(kScansPerBlock);
    return tracks;
}

void SmoothImageScan(benchmark::State& state) {
    for (auto _ : state)
        SmoothAll(ImageScan());
}
void AnalyseImageScan(benchmark::State& state) {
    for (auto _ : state)
        AnalyseAll(ImageScan());
}
void SmoothBlock(benchmark::State& state) {
    for (auto _ : state)
        SmoothAll(Block());
}
void AnalyseBlock(benchmark::State& state) {
    for (auto _ : state)
        AnalyseAll(Block());
}

// The track is made before the loop and is not timed. Noise is drawn once per sample whatever the
// positions, so the same seed gives the one-bar and the five-bar track the same noise, and they
// differ only in their bars.
void AnalyseTrackOf(benchmark::State& state, const std::vector<double>& positions) {
    std::mt19937 random(5);
    const std::vector<Track> track = {MakeTrack(0, positions, random)};
    for (auto _ : state)
        AnalyseAll(track);
}
void AnalyseOneBar(benchmark::State& state) { AnalyseTrackOf(state, {200}); }
// The bars stand 70 samples apart, and the middle one is at 200, where the one-bar track has its
// only bar.
void AnalyseFiveBars(benchmark::State& state) { AnalyseTrackOf(state, {60, 130, 200, 270, 340}); }

// The function names registered here are the keys PrintRatios looks the times up by, so a renamed
// benchmark must be renamed there too.
BENCHMARK(SmoothImageScan)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseImageScan)->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseOneBar)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseFiveBars)->Unit(benchmark::kMillisecond);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        std::printf("\nBar analysis, one thread; time over the baseline's time\n");
        Print("image scan, 56 tracks: analysis / smoothing", "AnalyseImageScan", "SmoothImageScan");
        Print("block, 504 tracks: analysis / smoothing", "AnalyseBlock", "SmoothBlock");
        Print("one track: five bars / one bar", "AnalyseFiveBars", "AnalyseOneBar");
    }

private:
    // Prints a line only if both times are above zero, which also keeps the division defined. The
    // unit in the text is fixed and has to agree with the one the benchmarks are registered with.
    void Print(const char* what, const char* measured, const char* baseline) const {
        const double time = TimeOf(measured), base = TimeOf(baseline);
        if (time > 0.0 && base > 0.0)
            std::printf("  %-46s %8.2f ms / %8.2f ms = %6.2f\n", what, time, base, time / base);
    }
};

} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
