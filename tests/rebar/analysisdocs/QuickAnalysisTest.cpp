/*
 * Checks the two ways the quick-scan documents find bars. The profile analysis reads them off the
 * covers of the processing document, which a fake supplies so that a test can choose each value;
 * the full analysis works on the samples of the raw record. Both write to the same line record,
 * whose line code tells the mode (1 or 2) and whose diameter code tells what it was made for.
 * Quick builds the kernel with its documents for the MR50 or the classic kind, and Profile runs
 * one profile analysis and returns its bars.
 */
#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/analysisdocs/RZDAQuickScan.h"
#include "rebar/models/RZModQuickScan.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "tests/rebar/analysisdocs/AnalysisDocsFixture.h"

#include <gtest/gtest.h>

#include <vector>

// The quick-scan analysis documents: the profile analysis reading bars off
// the covers, and the full analysis of the recorded line.
namespace {

using namespace AnalysisDocsTest;
constexpr std::uint16_t X = MIREL::RZDAQuickScan::kInvalidCover;

// A processing document whose covers, length and direction a test sets.
class FakeQuickProcessing : public MIREL::ARZDocumentProcessing, public MIREL::IDPQuickScan {
public:
    using ARZDocumentProcessing::ARZDocumentProcessing;
    const char* GetName() const override { return "Processing.FakeQuick"; }
    // Attaching and running do nothing, so the covers and settings of a test stay as they are when
    // the kernel connects or starts its documents.
    void AttachToKernel() override {}
    void Run() override {}
    void AfterRun() override {}
    const std::uint16_t* GetCovers() override { return covers.data(); }
    void SetDiameterIndex(std::uint8_t index) override { diameter = index; }
    std::uint8_t GetDiameterIndex(bool autoCode) override { return autoCode ? 254 : diameter; }
    std::uint16_t GetLength() override { return length; }
    std::uint16_t GetNominalLength() override { return length; }
    bool IsReversed() override { return reversed; }
    // A count of 0 means that none was set, and the number of covers is used instead.
    std::uint16_t GetCount() override { return count ? count : static_cast<std::uint16_t>(covers.size()); }
    bool GetKindFlag() override { return false; }
    const std::vector<std::uint16_t>& GetGapPositions() override { return gaps; }

    std::vector<std::uint16_t> covers;
    std::vector<std::uint16_t> gaps;
    std::uint16_t length = 100;
    std::uint16_t count = 0;
    std::uint8_t diameter = 3;
    bool reversed = false;
};

// Builds the kernel in steps: the default modules come first because the builder needs the
// kernel's directory and library, and the modules are connected once all documents are in place.
// The raw pointers are taken before the unique_ptrs are moved away, and are valid only as long as
// the kernel holds the documents.
template <typename Builder, typename Adapter, typename Model, typename Analysis> struct Quick {
    Quick() {
        kernel.CreateDefaultModules();
        Builder(kernel.GetDataHolder()->GetDirectory(), kernel.GetLibrary()).Build();
        kernel.SetAdapter(std::make_unique<Adapter>(&kernel), true);
        auto p = std::make_unique<FakeQuickProcessing>(&kernel);
        processing = p.get();
        kernel.SetProcessingDocument(std::move(p), true);
        kernel.SetModel(std::make_unique<Model>(&kernel), true);
        auto a = std::make_unique<Analysis>(&kernel);
        analysis = a.get();
        kernel.SetAnalysisDocument(std::move(a), true);
        kernel.ConnectModules();
        adapter = dynamic_cast<Adapter*>(kernel.GetAdapter());
    }
    VKF::ERDResult_Line* Results() { return adapter->GetLineResultRecord(); }

    MIREL::RZKernel kernel;
    FakeQuickProcessing* processing = nullptr;
    Analysis* analysis = nullptr;
    Adapter* adapter = nullptr;
};

using MR50Quick =
    Quick<MIREL::RZDirBuilderQuickScan, MIREL::RZXAQuickScan, MIREL::RZModQuickScan, MIREL::RZDAQuickScan>;
using ClassicQuick = Quick<MIREL::RZDirBuilderClassicQuickScan, MIREL::RZXAQuickScanClassic,
                           MIREL::RZModQuickScanClassic, MIREL::RZDAQuickScanClassic>;

struct ProfileBar {
    float position, cover;
};

// Also checks what all profile bars share: state 1, flag 0 and the fake's diameter code 3. The
// results are read from the record, so a profile that already stands would return its old bars.
template <typename Scan> std::vector<ProfileBar> Profile(Scan& scan, std::vector<std::uint16_t> covers) {
    scan.processing->covers = std::move(covers);
    scan.analysis->AnalyseProfile();
    std::vector<ProfileBar> bars;
    for (const VKF::LineResultEntry& e : scan.Results()->GetResults()) {
        EXPECT_EQ(e.state, 1);
        EXPECT_EQ(e.flag, 0);
        EXPECT_EQ(e.diameterCode, 3);
        bars.push_back({e.position, e.cover});
    }
    return bars;
}

TEST(RZDAQuickScan, ProfileBarsNeedThreeCoversClosedByThreeGaps) {
    // A bar takes the smallest cover of its run, the first one if there are several, and lies at
    // index * 100 / 10: in the first case 30 at index 2 gives 20. Fewer than three covers followed
    // by a long gap give no bar, yet a single cover at the very end does. Two gaps do not close a
    // run, so 20 at index 5 replaces the earlier 40 and the bar lies at 50.
    const struct {
        const char* what;
        std::vector<std::uint16_t> covers;
        std::vector<ProfileBar> bars; // positions for a length of 100 over 10 covers
    } cases[] = {
        {"three valid then three invalid", {X, 40, 30, 35, X, X, X, X, X, X}, {{20, 30}}},
        {"first smallest cover", {30, 40, 30, X, X, X, X, X, X, X}, {{0, 30}}},
        {"one valid", {X, 20, X, X, X, X, X, X, X, X}, {}},
        {"two valid", {X, 20, 21, X, X, X, X, X, X, X}, {}},
        {"two gaps continue the bar", {50, 40, 45, X, X, 20, X, X, X, X}, {{50, 20}}},
        {"one valid at the end", {X, X, X, X, X, X, X, X, X, 33}, {{90, 33}}},
        {"two bars", {10, 11, 12, X, X, X, 20, 19, 18, X}, {{0, 10}, {80, 18}}},
    };
    for (const auto& c : cases) {
        MR50Quick scan;
        const auto bars = Profile(scan, c.covers);
        ASSERT_EQ(bars.size(), c.bars.size()) << c.what;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_FLOAT_EQ(bars[i].position, c.bars[i].position) << c.what;
            EXPECT_FLOAT_EQ(bars[i].cover, c.bars[i].cover) << c.what;
        }
        EXPECT_EQ(scan.Results()->GetLineCode(), 1) << "profile mode";
        EXPECT_EQ(scan.Results()->GetLineDiameterCode(), 3);
    }
}

TEST(RZDAQuickScan, AProfileIsMadeOncePerDiameter) {
    MR50Quick scan;
    Profile(scan, {X, 40, 30, 35, X, X, X});
    ASSERT_EQ(scan.Results()->GetResults().size(), 1u);
    // Clearing the entries leaves the line and diameter codes in place, so a second analysis for
    // the same diameter finds its work done and adds nothing.
    scan.Results()->GetResults().clear();
    scan.analysis->AnalyseProfile();
    EXPECT_TRUE(scan.Results()->GetResults().empty()) << "mode 1 stands";
}

TEST(RZDAQuickScan, ReversedClassicProfilesRunFromTheEnd) {
    {
        ClassicQuick scan;
        scan.processing->reversed = true;
        const auto bars = Profile(scan, {X, 40, 30, 35, X, X, X, X, X, X});
        ASSERT_EQ(bars.size(), 1u);
        // The classic kind measures from the other end: 20 of a length of 100 becomes 80.
        EXPECT_FLOAT_EQ(bars[0].position, 100 - 20);
    }
    {
        MR50Quick scan;
        scan.processing->reversed = true;
        const auto bars = Profile(scan, {X, 40, 30, 35, X, X, X, X, X, X});
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_FLOAT_EQ(bars[0].position, 20) << "MR50 bars are not mirrored";
    }
}

TEST(RZDAQuickScan, TheFullAnalysisFindsTheRecordedBars) {
    MR50Quick scan;
    auto* record = dynamic_cast<VKF::RDQuickScan*>(scan.adapter->GetRawRecord());
    ASSERT_NE(record, nullptr);
    std::memcpy(record->GetBlock() + Image::kKnowledgeBase, MIREL::BuiltInKnowledgeBase::Default(),
                KB::kSize);
    // The MR50 kind leaves the input's channel at its default, 0.
    const std::vector<Bar> bars = {{120.0, 6, 5}, {300.0, 6, 5}, {480.0, 6, 5}};
    const std::vector<std::uint16_t> samples = TrackSamples(0, bars);
    record->SetSampleCount(static_cast<std::uint16_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), record->GetTrace(1));
    scan.kernel.ConnectModules();
    // The fake has no covers here, so without this its count would be 0 although the trace holds
    // 400 samples.
    scan.processing->count = static_cast<std::uint16_t>(samples.size());
    scan.analysis->Start();
    const auto& found = scan.Results()->GetResults();
    ASSERT_EQ(found.size(), bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_NEAR(found[i].position, bars[i].position, 3.0);
        EXPECT_NEAR(found[i].cover, 30.0, 3.0);
        EXPECT_EQ(found[i].state, 2);
        EXPECT_EQ(found[i].flag, 2);
    }
    EXPECT_EQ(scan.Results()->GetLineCode(), 2) << "full mode";
    EXPECT_EQ(scan.Results()->GetLineDiameterCode(), 254);
    EXPECT_TRUE(scan.adapter->AreResultsComplete());

    // A processing count beyond the recorded trace is cut to the trace.
    scan.processing->count = 20000;
    scan.analysis->Run();
    // The capacity is divided by 2 because it counts bytes and a sample takes two of them.
    EXPECT_LE(std::size_t{scan.analysis->GetAnalysisData().sampleCount}, record->GetTraceCapacity(1) / 2);
}

} // namespace
