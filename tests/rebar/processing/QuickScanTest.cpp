/*
 * Checks the quick-scan processing documents against small hand-made recordings whose results can
 * be worked out on paper. Two fixtures, one for the MR50 record and one for the MT40 raw data,
 * write a tiny knowledge base with one known signal-to-depth curve; the tests then add linear
 * ramps, whose constant slope gives a constant signal and so a constant cover. Run computes covers
 * and gaps from the stored samples, and the profile, preview and thumbnail are derived from those
 * covers. Data has to be in place before Run, and the MR50 fixture also connects the modules again
 * after changing its record.
 */
#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/models/RZModQuickScan.h"
#include "rebar/processing/RZDPPreview.h"
#include "rebar/processing/RZDPQuickScan.h"
#include "rebar/processing/RZDPQuickScanClassic.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "tests/rebar/processing/ProcessingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The quick-scan processing documents: covers with their invalidation, the
// profile, the gap list, the diameter choice and the classic kind's rows.
namespace {

namespace Image = VKF::ImageScanLayout;
namespace Quick = VKF::QuickScanLayout;
namespace Classic = VKF::QuickScanClassicLayout;
namespace KB = VKF::KnowledgeMR50;
using VKF::RecordFields::Store;
// Marks a position without a valid cover. It differs from 0, which is a real result for a signal
// above the curve's first value.
constexpr std::uint16_t kNone = 65535;

// Samples rising by `slope` per sample give the four-sample difference
// 10 x slope; the signal is that times 1 / (spacing x 30) x 3.
float SignalOfSlope(int slope, float spacing) {
    // Slope 300 at a spacing of 1.5 gives 3000 / 45 x 3 = 200, and slope 150 gives 100. The tests
    // below rest on these two numbers.
    return static_cast<float>(10 * slope) * (1.0f / (spacing * 30.0f)) * 3.0f;
}

struct MR50Quick : ProcessingTest::Document<MIREL::RZDirBuilderQuickScan, MIREL::RZXAQuickScan,
                                            MIREL::RZDPQuickScan, MIREL::RZModQuickScan> {
    // A base of 3 diameters whose channel-3 curve of diameter 0 is given at
    // depths 10.5, 50.5 and 110.5 mm (the others are 0), so that covers lie
    // half-way between whole millimetres; the recording's diameter 1.
    explicit MR50Quick(std::vector<float> curve = {300.0f, 100.0f, 10.0f},
                       std::vector<float> depths = {10.5f, 50.5f, 110.5f}) {
        // The base class has already connected the modules to the still unfilled record, so the
        // constructor ends by connecting them again.
        std::uint8_t* block = Record()->GetBlock();
        block[Image::kKnowledgeBase + KB::kDiameterCount] = 3;
        block[Image::kKnowledgeBase + KB::kDepthCount] = static_cast<std::uint8_t>(curve.size());
        // Both vectors are indexed by the curve's size, so depths needs at least as many entries
        // as curve.
        for (std::size_t k = 0; k < curve.size(); ++k) {
            Store<float>(block, Image::kKnowledgeBase + KB::kDepths + 4 * k, depths[k]);
            Store<float>(block, Image::kKnowledgeBase + KB::CellOffset(KB::kTableA, 3, 0, k), curve[k]);
        }
        Store<float>(block, Image::kSignalScale, 1.5f);
        // The recorded code counts from 1: code 1 selects diameter index 0, the one whose curve is
        // filled above.
        Record()->GetTraceHeader()[Quick::kDetectedDiameter] = 1;
        kernel.ConnectModules();
    }
    VKF::RDQuickScan* Record() { return dynamic_cast<VKF::RDQuickScan*>(adapter->GetRawRecord()); }
    // Replaces the middle trace and its count, then connects again, so a test may call it several
    // times on one document.
    void SetSamples(const std::vector<std::uint16_t>& samples) {
        Record()->SetSampleCount(static_cast<std::uint16_t>(samples.size()));
        std::copy(samples.begin(), samples.end(), Record()->GetTrace(1));
        kernel.ConnectModules();
    }
    // Returns a copy, so that covers from one run stay valid for comparison after the next one.
    std::vector<std::uint16_t> Covers() {
        processing->Run();
        return {processing->GetCovers(), processing->GetCovers() + processing->GetCount()};
    }
};

// Values are cut to 16 bits, so long ramps need care: with start 1000 and slope 300 the last one
// that fits is sample 215 at 65500. The 198 samples used below end at 60100.
std::vector<std::uint16_t> Ramp(std::size_t count, int slope, std::uint16_t start = 1000) {
    std::vector<std::uint16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::uint16_t>(start + slope * static_cast<int>(i));
    }
    return samples;
}

TEST(RZDPQuickScanGeneric, KindOperationsReportTheLayer) {
    ProcessingTest::Document<MIREL::RZDirBuilderQuickScan, MIREL::RZXAQuickScan, MIREL::RZDPQuickScanGeneric,
                             MIREL::RZModQuickScan>
        document;
    // Building the document may already have reported errors; clearing them leaves those of the
    // three calls below. Two reports are expected for three calls, so one operation answers with
    // its default without complaint.
    document.ui.errors.clear();
    EXPECT_EQ(document.processing->GetLength(), 0);
    EXPECT_FALSE(document.processing->IsReversed());
    EXPECT_EQ(document.processing->GetDiameterIndex(false), 255);
    ASSERT_EQ(document.ui.errors.size(), 2u);
    EXPECT_EQ(
        document.ui.errors[0],
        "DocumentProcessing.QuickScan.Generic: tried to call a virtual function in RZDPQuickScanGeneric!");
}

// Interpolated between 300 at 10.5 mm and 100 at 50.5 mm: a signal of 200
// is 30.5 mm deep.
TEST(RZDPQuickScan, CoversFollowTheCurveAfterThreeSettlingSamples) {
    MR50Quick quick;
    const float signal = SignalOfSlope(300, 1.5f); // 200
    quick.SetSamples(Ramp(12, 300));
    const auto covers = quick.Covers();
    EXPECT_NEAR(signal, 200.0f, 1e-3f);
    // A signal needs four samples, so the first three positions have none. From sample 3 on, 200
    // lies half-way between 300 and 100, which gives 10.5 + 40 / 2 = 30.5 mm, and the stored cover
    // is 30, not 31.
    const std::vector<std::uint16_t> want{kNone, kNone, kNone, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    EXPECT_EQ(covers, want);
    EXPECT_EQ(quick.processing->GetDiameterIndexInUse(), 0) << "the recorded diameter 1";
    EXPECT_EQ(quick.processing->GetDiameterIndex(true), 0) << "a recorded diameter counts as chosen";
}

TEST(RZDPQuickScan, AZeroSampleRestartsTheSettling) {
    MR50Quick quick;
    auto samples = Ramp(16, 300);
    // The zero spoils its own position and the three after it, because their four-sample windows
    // still contain it. Sample 12 looks back to sample 9 and is the first valid one again.
    samples[8] = 0;
    quick.SetSamples(samples);
    const auto covers = quick.Covers();
    for (int i : {0, 1, 2, 8, 9, 10, 11}) {
        EXPECT_EQ(covers[i], kNone) << i;
    }
    for (int i : {3, 4, 5, 6, 7, 12, 13, 14, 15}) {
        EXPECT_EQ(covers[i], 30) << i;
    }
}

TEST(RZDPQuickScan, SignalsAtTheCurveEnds) {
    const float signal = SignalOfSlope(300, 1.5f);
    const struct {
        const char* name;
        std::vector<float> curve;
        std::vector<float> depths;
        // The curve's ends are treated differently: a signal equal to the deepest value gives no
        // cover, while one above the shallowest value gives 0. The last two cases pin the depth
        // limit, where 100 mm is still accepted and 100.5 mm is not.
        std::uint16_t cover;
    } cases[] = {
        {"at the deepest value", {400.0f, 300.0f, signal}, {10.0f, 50.0f, 60.0f}, kNone},
        {"above the first value", {signal - 1.0f, 50.0f, 10.0f}, {10.0f, 50.0f, 60.0f}, 0},
        {"exactly 100 mm", {400.0f, signal, 1.0f}, {10.0f, 100.0f, 150.0f}, 100},
        {"100.5 mm", {400.0f, signal, 1.0f}, {10.0f, 100.5f, 150.0f}, kNone},
    };
    for (const auto& c : cases) {
        MR50Quick quick(c.curve, c.depths);
        quick.SetSamples(Ramp(8, 300));
        const auto covers = quick.Covers();
        // Position 5 is past the settling samples and inside a run of five, so neither settling
        // nor the removal of short runs can affect it.
        EXPECT_EQ(covers[5], c.cover) << c.name;
    }
}

TEST(RZDPQuickScan, ShortRunsAreTakenBack) {
    // A drop at sample 9 gives no signal there; samples 10 and 11 would be
    // valid again, a run of two at the end.
    auto samples = Ramp(12, 300);
    // Sample 6 is 2800, so sample 9 becomes 1800 instead of 3700. The value falls across the
    // window but is not zero, so this tests a missing signal and not the restart after a zero.
    samples[9] = static_cast<std::uint16_t>(samples[6] - 1000);
    MR50Quick quick;
    quick.SetSamples(samples);
    auto covers = quick.Covers();
    EXPECT_EQ(covers[8], 30);
    EXPECT_EQ(covers[9], kNone);
    EXPECT_EQ(covers[10], kNone);
    EXPECT_EQ(covers[11], kNone);

    // Inside the line: a run of two between two gaps is taken back by the second.
    auto inside = Ramp(20, 300);
    // Samples 9 and 12 both become 1800, which leaves 10 and 11 as the short run between them.
    inside[9] = static_cast<std::uint16_t>(inside[6] - 1000);
    inside[12] = static_cast<std::uint16_t>(inside[9]);
    quick.SetSamples(inside);
    covers = quick.Covers();
    int run = 0;
    // The loop goes one step past the end so that a run reaching the last sample is checked too;
    // the size test comes first and keeps that step from indexing the vector.
    for (std::size_t i = 0; i <= covers.size(); ++i) {
        if (i < covers.size() && covers[i] != kNone) {
            ++run;
        } else {
            EXPECT_TRUE(run == 0 || run >= 3) << "run ending at " << i;
            run = 0;
        }
    }
}

TEST(RZDPQuickScan, TheProfileMapsCountsToColumns) {
    // With 196 samples a sample has its own column. With 394, two share one: sample 100 lands in
    // column 100 / 2 = 50 and the last, 393, in column 196. The column after the last filled one
    // must stay 0.
    const struct {
        std::size_t count;
        int column;     // where sample 100 lands
        int lastFilled; // the last column that holds a cover
    } cases[] = {{196, 100, 195}, {394, 50, 196}};
    for (const auto& c : cases) {
        MR50Quick quick;
        quick.SetSamples(Ramp(c.count, 150, 100)); // signal 100: 50 mm
        quick.processing->Run();
        ASSERT_TRUE(quick.processing->StorePreview());
        const std::uint8_t* profile = quick.processing->GetCoverProfile();
        EXPECT_EQ(profile[c.column], 100) << "twice the cover";
        EXPECT_EQ(profile[c.lastFilled], 100) << c.count;
        EXPECT_EQ(profile[c.lastFilled + 1], 0) << c.count;
        EXPECT_EQ(profile[0], 0) << "settling samples";
        EXPECT_TRUE(std::equal(profile, profile + 198, quick.adapter->GetPreviewData()));
    }
}

TEST(RZDPQuickScan, ACoverOf100IsStoredButNotProfiled) {
    const float signal = SignalOfSlope(300, 1.5f);
    // The curve puts the signal at exactly 100 mm, the deepest cover that Run still stores. The
    // profile leaves it out, so its columns stay 0 even though the covers hold 100.
    MR50Quick quick({400.0f, signal, 1.0f}, {10.0f, 100.0f, 150.0f});
    quick.SetSamples(Ramp(20, 300));
    quick.processing->Run();
    EXPECT_EQ(quick.processing->GetCovers()[10], 100);
    ASSERT_TRUE(quick.processing->StoreThumbnail());
    const std::uint8_t* profile = quick.processing->GetCoverProfile();
    EXPECT_TRUE(std::all_of(profile, profile + 198, [](std::uint8_t v) { return v == 0; }));
}

TEST(RZDPQuickScan, GapsAreWhereARecordingResumes) {
    // A gap is recorded at the first non-zero sample after zeros, provided the recording had
    // already started; leading and trailing zeros add nothing. Directions 2 and 3 mirror the
    // position as count minus position: 9 - 6 = 3, and for five samples 2 and 4 become 3 and 1,
    // still in recording order.
    const struct {
        const char* name;
        std::vector<std::uint16_t> samples;
        std::uint8_t direction;
        std::vector<std::uint16_t> gaps;
    } cases[] = {
        {"one gap", {0, 0, 5, 5, 0, 0, 5, 5, 0}, 0, {6}},
        {"mirrored when reversed", {0, 0, 5, 5, 0, 0, 5, 5, 0}, 2, {3}},
        {"never leaves zero", {0, 0, 0, 0}, 0, {}},
        {"trailing zeros", {5, 5, 5, 0, 0}, 0, {}},
        {"two gaps", {5, 0, 5, 0, 5}, 3, {3, 1}},
    };
    for (const auto& c : cases) {
        MR50Quick quick;
        quick.Record()->GetTraceHeader()[Quick::kStartPoint] = c.direction;
        quick.SetSamples(c.samples);
        quick.processing->Run();
        EXPECT_EQ(quick.processing->GetGapPositions(), c.gaps) << c.name;
        EXPECT_EQ(quick.processing->IsReversed(), c.direction >= 2) << c.name;
    }
}

TEST(RZDPQuickScan, ACountBeyondTheBufferIsLimited) {
    MR50Quick quick;
    // Starting at 1 with slope 1 keeps the ramp free of zeros and within 16 bits. The covers are
    // limited to 20000, but the length still follows the recorded count: 30000 x 1.5 = 45000.
    quick.SetSamples(Ramp(30000, 1, 1));
    quick.processing->Run();
    EXPECT_EQ(quick.processing->GetCount(), 20000);
    EXPECT_EQ(quick.processing->GetLength(), 45000) << "30000 samples of 1.5 mm";
}

TEST(RZDPQuickScan, TheDiameterChoice) {
    MR50Quick quick;
    // The base has three diameters, so 7 is limited to the last index, 2. The value 254 stands for
    // the automatic choice and is handed out as such only if the caller asks for the code;
    // otherwise it is limited like 7.
    const struct {
        std::uint8_t set;
        bool autoCode;
        std::uint8_t read;
    } cases[] = {{1, false, 1}, {7, false, 2}, {254, true, 254}, {254, false, 2}};
    for (const auto& c : cases) {
        quick.processing->SetDiameterIndex(c.set);
        EXPECT_EQ(quick.processing->GetDiameterIndex(c.autoCode), c.read) << int(c.set);
    }
    // The last case left the automatic choice set, which is what lets Run take over the recorded
    // diameter here.
    quick.processing->Run();
    EXPECT_EQ(quick.processing->GetDiameterIndex(true), 0)
        << "the recorded diameter replaces the automatic choice";

    // Without a kernel there is no knowledge base to limit against, and the answer is 255.
    MIREL::RZDPQuickScan bare;
    bare.SetDiameterIndex(1);
    EXPECT_EQ(bare.GetDiameterIndex(false), 255);
}

TEST(RZDPQuickScan, TheThumbnailIsTheColumnMaximumOfTheProfile) {
    MR50Quick quick;
    quick.SetSamples(Ramp(198, 300));
    quick.processing->Run();
    quick.processing->AfterRun();
    ASSERT_TRUE(quick.adapter->HasThumbnail());
    const std::uint8_t* thumbnail = quick.adapter->GetThumbnailData();
    // A thumbnail value covers 198 / 33 = 6 profile columns. Columns 0 to 2 are settling samples
    // with 0, so a mean would give 30, while the maximum gives twice the cover of 30.
    EXPECT_EQ(thumbnail[0], 60) << "columns 3-5 hold 60";
    EXPECT_EQ(thumbnail[32], 60);
}

struct MT40Quick : ProcessingTest::Document<MIREL::RZDirBuilderClassicQuickScan, MIREL::RZXAQuickScanClassic,
                                            MIREL::RZDPQuickScanClassic, MIREL::RZModQuickScan> {
    MT40Quick() {
        namespace KB40 = VKF::KnowledgeMT40;
        std::uint8_t* raw = adapter->GetRawData();
        raw[KB40::kDiameterCount] = 3;
        raw[KB40::kDepthCount] = 3;
        const float depths[3] = {10.5f, 50.5f, 110.5f};
        const float curve[3] = {300.0f, 100.0f, 10.0f};
        for (int k = 0; k < 3; ++k) {
            Store<float>(raw, KB40::kDepths + 4 * k, depths[k]);
            // The arguments are diameter, depth and table, so this fills the curve of diameter 0
            // in table 1 with the same values as the MR50 fixture.
            Store<float>(raw, KB40::CellOffset(0, k, 1), curve[k]);
        }
        Store<float>(raw, VKF::ImageScanClassicLayout::kSignalScale, 1.5f);
        // Scaling 2 / 2 and a calibration of 1 for the seven channels leave the signal unchanged,
        // which makes MT40 covers comparable with the MR50 ones.
        raw[VKF::ImageScanClassicLayout::kScalingNumerator] = 2;
        raw[VKF::ImageScanClassicLayout::kScalingDenominator] = 2;
        for (int c = 0; c < 7; ++c) {
            Store<float>(raw, VKF::ImageScanClassicLayout::kChannelParameters + 4 + 16 * c, 1.0f);
        }
        raw[Classic::kDetectedDiameter] = 1;
        kernel.ConnectModules();
    }
    std::uint8_t* Raw() { return adapter->GetRawData(); }
    // Rows lie one after the other, 6666 two-byte samples each, so row 1 starts 13332 bytes after
    // row 0. The tests call Run straight afterwards without connecting again.
    void SetRow(int row, const std::vector<std::uint16_t>& samples) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            Store<std::uint16_t>(Raw(), Classic::kSamples + 2 * (6666 * row + i), samples[i]);
        }
    }
};

TEST(RZDPQuickScanClassic, RecordingModesDecideCountLengthAndDirection) {
    const struct {
        std::uint8_t mode;
        std::uint16_t count, nominal;
        bool reversed;
    } cases[] = {{0, 19998, 5000, false}, {1, 6666, 10000, false}, {4, 3333, 5000, true},
                 {7, 19998, 30000, true}, {8, 13332, 20000, true}, {9, 19998, 5000, false}};
    // The counts are multiples of half a row, 3333, up to three full rows, 19998; mode 9 gives the
    // same as mode 0. The length comes from the stored sample count, here 1234, whatever the mode
    // says.
    for (const auto& c : cases) {
        MT40Quick quick;
        quick.Raw()[Classic::kRecordingMode] = c.mode;
        Store<std::uint16_t>(quick.Raw(), Classic::kSampleCount, 1234);
        quick.processing->Run();
        EXPECT_EQ(quick.processing->GetCount(), c.count) << int(c.mode);
        EXPECT_EQ(quick.processing->GetNominalLength(), c.nominal) << int(c.mode);
        EXPECT_EQ(quick.processing->IsReversed(), c.reversed) << int(c.mode);
        EXPECT_EQ(quick.processing->GetLength(), 1234);
        EXPECT_FALSE(quick.processing->GetKindFlag());
    }
}

TEST(RZDPQuickScanClassic, OneRowCoversUseTheMiddleWeightTimesThree) {
    MT40Quick quick;
    quick.Raw()[Classic::kRecordingMode] = 5;
    quick.SetRow(0, Ramp(12, 300));
    quick.processing->Run();
    EXPECT_EQ(quick.processing->GetCovers()[5], 30) << "as the MR50 signal for calibration 1";
}

TEST(RZDPQuickScanClassic, AZeroInRowZeroInvalidatesThePosition) {
    MT40Quick quick;
    quick.Raw()[Classic::kRecordingMode] = 1;
    for (int row = 0; row < 3; ++row) {
        quick.SetRow(row, Ramp(20, 300));
    }
    auto first = Ramp(20, 300);
    // Rows 1 and 2 keep their full ramps, so a missing cover at 10 can only come from the zero in
    // row 0.
    first[10] = 0;
    quick.SetRow(0, first);
    quick.processing->Run();
    const std::uint16_t* covers = quick.processing->GetCovers();
    EXPECT_EQ(covers[10], kNone);
    EXPECT_EQ(covers[6], 30) << "three rows sum without the factor 3";
}

TEST(RZDPQuickScanClassic, AZeroCalibrationGivesNoBarSignal) {
    const struct {
        const char* name;
        std::size_t offset;
    } cases[] = {{"calibration", VKF::ImageScanClassicLayout::kChannelParameters + 4 + 16 * 3},
                 {"numerator", VKF::ImageScanClassicLayout::kScalingNumerator},
                 {"denominator", VKF::ImageScanClassicLayout::kScalingDenominator}};
    for (const auto& c : cases) {
        MT40Quick quick;
        quick.Raw()[Classic::kRecordingMode] = 5;
        quick.SetRow(0, Ramp(12, 300));
        // The calibration is a float and the two scaling values are single bytes, so they need
        // different writes. Offset 4 + 16 x 3 is the calibration of channel 3, which the single
        // row depends on.
        if (c.offset == VKF::ImageScanClassicLayout::kChannelParameters + 4 + 16 * 3) {
            Store<float>(quick.Raw(), c.offset, 0.0f);
        } else {
            quick.Raw()[c.offset] = 0;
        }
        quick.processing->Run();
        const std::uint16_t* covers = quick.processing->GetCovers();
        EXPECT_TRUE(std::all_of(covers, covers + 12, [](std::uint16_t v) { return v == kNone; })) << c.name;
    }
}

TEST(RZDPQuickScanClassic, GapsFollowRowOneAndAreNeverMirrored) {
    MT40Quick quick;
    quick.Raw()[Classic::kRecordingMode] = 3; // three rows, reversed
    // Rows 0 and 2 stay zero, so the gap must come from row 1. Its position remains 2 although the
    // mode is reversed, unlike in the MR50 document.
    quick.SetRow(1, {5, 0, 5});
    quick.processing->Run();
    EXPECT_EQ(quick.processing->GetGapPositions(), std::vector<std::uint16_t>{2});
}

TEST(RZDPQuickScanPreview, HandsOnTheStoredThumbnail) {
    ProcessingTest::Document<MIREL::RZDirBuilderQuickScan, MIREL::RZXAQuickScanPreview,
                             MIREL::RZDPQuickScanPreview, MIREL::RZModQuickScan>
        document;
    ASSERT_NE(document.adapter->CreateThumbnailSubFile(document.Root(), 2), nullptr);
    // The thumbnail sub-file was added after the fixture had connected the modules, so they are
    // connected again before the document is asked for it.
    document.kernel.ConnectModules();
    EXPECT_NE(document.processing->GetThumbnail(), nullptr);
    EXPECT_EQ(document.processing->GetThumbnailWidth(), 33);
    EXPECT_EQ(std::string(document.processing->GetName()), "DocumentProcessing.QuickScan.Preview");
}

} // namespace
