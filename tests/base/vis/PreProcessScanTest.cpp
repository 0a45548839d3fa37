#include "base/vis/PreProcessScan.h"
#include "VisTestSupport.h"
#include "base/vis/ChainStages.h"

#include "base/vis/PreProcessScanOut.h"
#include "common/Progress.h"
#include <vtkImageCast.h>

#include <vtkAlgorithmOutput.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkTrivialProducer.h>
#include <vtkWeakPointer.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {
// A radar-like volume: a direct wave near the top and a reflector below it.
vtkSmartPointer<vtkImageData> Radar(int samples, int traces, int bscans) {
    return MakeFloatVolume(samples, traces, bscans, [](int s, int t, int b) {
        const float direct = s >= 10 && s < 14 ? -9000.0f : 0.0f;
        const float reflector = s == 40 + (t + b) % 3 ? 3000.0f : 0.0f;
        return 100.0f * std::sin(0.7f * s) + direct + reflector;
    });
}

const std::vector<std::string> chainStages = {"TimeZeroDetection", "NormalizationBscan", "BistaticCorrection",
                                              "OffsetRemoval",     "BgRemoval",          "EnergyCorrection",
                                              "AutoGain",          "FkMigration",        "Mig2Post"};

// The starts to expect when the chain re-runs from the named stage on; none
// for an empty name.
std::vector<int> StartsFrom(const std::string& first) {
    std::vector<int> starts(chainStages.size(), 0);
    const auto from = std::find(chainStages.begin(), chainStages.end(), first);
    std::fill(starts.begin() + (from - chainStages.begin()), starts.end(), 1);
    return starts;
}
} // namespace

class PreProcessScanTest : public VisTest {
protected:
    void Feed(PreProcessScan& chain, int bscans = 10) {
        chain.SetInput(Radar(64, 12, bscans), nullptr, nullptr);
        chain.Update();
        Forget();
    }
    // Each chain stage's starts since the last Forget.
    std::vector<int> ChainStarts() const {
        std::vector<int> starts;
        for (const auto& name : chainStages)
            starts.push_back(Starts(name));
        return starts;
    }
};

TEST_F(PreProcessScanTest, FreshChainReportsUnitSpacingAndLeavesExtentAlone) {
    PreProcessScan chain(false);
    double spacing[3] = {};
    chain.GetSpacing(spacing);
    EXPECT_EQ(spacing[0], 1.0);
    EXPECT_EQ(spacing[2], 1.0);
    int extent[6] = {5, 5, 5, 5, 5, 5};
    chain.GetExtent(extent);
    EXPECT_EQ(extent[1], 5);
    EXPECT_FALSE(chain.HasInput());
}

// The stages before the migration keep no output once the next stage read
// it: a setting of theirs runs the chain from its input. From the migration
// on, a setting runs its own stage and those after it.
TEST_F(PreProcessScanTest, SettersReRunOnlyTheOwningStageAndThoseAfterIt) {
    struct {
        const char* behaviour;
        void (*change)(PreProcessScan&);
        std::string first;     // the first stage that runs again
        int scalings;          // C-scan scalings of the three outputs
        std::string idle = ""; // a stage after the first that does not run
    } cases[] = {
        {"an unchanged time zero runs nothing", [](PreProcessScan& c) { c.SetTimeZero(1); }, "", 0},
        {"a new time zero runs the chain", [](PreProcessScan& c) { c.SetTimeZero(3); }, "TimeZeroDetection",
         3},
        {"an unchanged permittivity still runs the chain", [](PreProcessScan& c) { c.SetPermittivity(6.3f); },
         "TimeZeroDetection", 3},
        {"a new antenna offset runs the chain", [](PreProcessScan& c) { c.SetAntennaOffset(50); },
         "TimeZeroDetection", 3},
        {"a new background method runs the chain", [](PreProcessScan& c) { c.SetBgRemovalHighpass(); },
         "TimeZeroDetection", 3},
        {"deep gain runs the chain", [](PreProcessScan& c) { c.SetAutoGainDeep(true); }, "TimeZeroDetection",
         3},
        {"another migration runs the chain, the migration before out of it",
         [](PreProcessScan& c) { c.UseKirchhoffMigration(); }, "TimeZeroDetection", 3, "FkMigration"},
        {"a sum-up setting runs only the summed output", [](PreProcessScan& c) { c.SetSumUpMean(); }, "", 1},
        {"smoothing runs only the morphology and the outputs",
         [](PreProcessScan& c) { c.SetObjectSmoothing(true); }, "", 3},
    };
    for (const auto& c : cases) {
        PreProcessScan chain(false);
        Feed(chain);
        c.change(chain);
        chain.Update();
        std::vector<int> expected = StartsFrom(c.first);
        if (!c.idle.empty())
            expected[std::find(chainStages.begin(), chainStages.end(), c.idle) - chainStages.begin()] = 0;
        EXPECT_EQ(ChainStarts(), expected) << c.behaviour;
        EXPECT_EQ(Starts("NormalizationCscan"), c.scalings) << c.behaviour;
    }
}

// Once the chain ran, the stages up to the migration hold no volume but the
// one the stage output shows; the post-migration stage and those after it
// keep theirs.
TEST_F(PreProcessScanTest, OnlyTheShownStageUpToTheMigrationKeepsItsVolume) {
    PreProcessScan chain(false);
    Feed(chain);
    // The stages that hold a volume, from the post-migration stage up to the
    // input.
    const auto holding = [&chain] {
        std::vector<std::string> names;
        vtkAlgorithm* stage = chain.GetPostMigrationStage();
        while (stage && !vtkTrivialProducer::SafeDownCast(stage)) {
            auto* image = vtkImageData::SafeDownCast(stage->GetOutputDataObject(0));
            if (image && image->GetPointData()->GetScalars() != nullptr)
                names.push_back(stage->GetClassName());
            stage = stage->GetNumberOfInputConnections(0) > 0 ? stage->GetInputConnection(0, 0)->GetProducer()
                                                              : nullptr;
        }
        return names;
    };
    EXPECT_EQ(holding(), std::vector<std::string>{"Mig2Post"});
    chain.SelectRawOutput();
    chain.SetTimeZero(3);
    chain.Update();
    EXPECT_EQ(holding(), (std::vector<std::string>{"Mig2Post", "TimeZeroDetection"}));
    chain.SelectFilteredOutput();
    chain.SetTimeZero(2);
    chain.Update();
    EXPECT_EQ(holding(), (std::vector<std::string>{"Mig2Post", "BgRemoval"}));
    chain.SelectFocusedOutput();
    chain.SetTimeZero(1);
    chain.Update();
    EXPECT_EQ(holding(), (std::vector<std::string>{"Mig2Post", "FkMigration"}));
}

TEST_F(PreProcessScanTest, FirstInputComputesOnDemandAndLaterInputsAtOnce) {
    PreProcessScan chain(false);
    chain.SetInput(Radar(64, 12, 10), nullptr, nullptr);
    EXPECT_TRUE(chain.HasInput());
    EXPECT_EQ(Starts("TimeZeroDetection"), 0);
    chain.GetImageOutput();
    EXPECT_EQ(Starts("TimeZeroDetection"), 1);
    chain.SetInput(Radar(64, 12, 10), nullptr, nullptr);
    EXPECT_EQ(Starts("TimeZeroDetection"), 2);
}

TEST_F(PreProcessScanTest, NullInputKeepsThePictureButStopsUpdates) {
    PreProcessScan chain(false);
    Feed(chain);
    const double before = MaxAbs(chain.GetMainOutput().GetImageOutput());
    chain.SetInput(nullptr, nullptr, nullptr);
    EXPECT_FALSE(chain.HasInput());
    chain.SetTimeZero(5);
    chain.Update();
    EXPECT_EQ(ChainStarts(), (std::vector<int>(std::size(chainStages), 0)));
    EXPECT_GT(before, 0.0);
}

// Showing an earlier stage runs the chain's first stages again for it alone:
// the volumes after the migration are still those of the chain's input, and a
// late change runs from them.
TEST_F(PreProcessScanTest, ShowingAnEarlierStageKeepsTheVolumesAfterTheMigration) {
    PreProcessScan chain(false);
    Feed(chain);
    for (const auto select : {&PreProcessScan::SelectRawOutput, &PreProcessScan::SelectFilteredOutput,
                              &PreProcessScan::SelectGainedOutput, &PreProcessScan::SelectFocusedOutput}) {
        (chain.*select)();
        chain.GetStageOutput().GetImageOutput();
        chain.GetStageOutput().GetOutputPort()->GetProducer()->Update();
        auto* kept = vtkImageData::SafeDownCast(chain.GetPostMigrationStage()->GetOutputDataObject(0));
        EXPECT_NE(kept->GetPointData()->GetScalars(), nullptr);
        Forget();
        chain.SetSumUpThickness(3);
        chain.GetSummedOutput().GetOutputPort()->GetProducer()->Update();
        EXPECT_EQ(ChainStarts(), StartsFrom(""));
        EXPECT_EQ(Starts("VerticalSumUp"), 1);
        chain.SetSumUpThickness(1);
        chain.Update();
    }
    EXPECT_THAT(ErrorRecords(), ::testing::IsEmpty());
}

// The volume of a discarded scan goes before the next one is made; the
// volume of a scan still shown stays.
TEST_F(PreProcessScanTest, OnlyAnAbsentInputsVolumeIsLetGoOf) {
    PreProcessScan chain(false);
    const vtkSmartPointer<vtkImageData> volume = Radar(64, 12, 10);
    const vtkWeakPointer<vtkDataArray> values = volume->GetPointData()->GetScalars();
    chain.SetInput(volume, nullptr, nullptr);
    chain.Update();
    chain.ReleaseInput();
    ASSERT_NE(values, nullptr);
    EXPECT_GT(MaxAbs(chain.GetMainOutput().GetImageOutput()), 0.0);
    chain.SetInput(nullptr, nullptr, nullptr);
    chain.ReleaseInput();
    EXPECT_EQ(values, nullptr);
    chain.SetInput(Radar(64, 12, 10), nullptr, nullptr);
    chain.Update();
    EXPECT_GT(MaxAbs(chain.GetMainOutput().GetImageOutput()), 0.0);
    EXPECT_THAT(ErrorRecords(), ::testing::IsEmpty());
}

TEST_F(PreProcessScanTest, FailingAlgorithmGivesZeroOutputAndTheLogLine) {
    PreProcessScan chain(false);
    chain.SetInput(Radar(64, 12, 12), nullptr, nullptr);
    chain.Update();
    const auto errors = ErrorRecords();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Kernel exception: caught TPX exception in: TimeZeroDetection\n"
                              "TPX check name: TPX::Exception::unexpectedBscanCount");
    vtkImageData* out = chain.GetImageOutput();
    ASSERT_NE(out, nullptr);
    int dims[3];
    out->GetDimensions(dims);
    EXPECT_EQ(dims[1], 12);
    EXPECT_EQ(dims[2], 12);
    EXPECT_EQ(MaxAbs(out), 0.0);
}

TEST_F(PreProcessScanTest, ValuesRoundTripThroughTheStages) {
    PreProcessScan chain(false);
    chain.SetAntennaOffset(47);
    EXPECT_EQ(chain.GetAntennaOffset(), 47);
    chain.SetTimeZero(9);
    EXPECT_EQ(chain.GetTimeZero(), 9);
    chain.SetPermittivity(4.5f);
    EXPECT_FLOAT_EQ(chain.GetPermittivity(), 4.5f);
    chain.SetObjectSmoothing(true);
    EXPECT_TRUE(chain.GetObjectSmoothing());
    chain.SetBgRemovalSurface();
    EXPECT_EQ(chain.GetBgRemovalAlgorithm(), 5);
    chain.SetAutoGainDeep(true);
    EXPECT_TRUE(chain.GetAutoGainDeep());
    chain.SetSumUpThickness(7);
    EXPECT_EQ(chain.GetSumUpThickness(), 7);
    chain.SetSumUpMean();
    EXPECT_FALSE(chain.GetSumUpUseMax());
}

TEST_F(PreProcessScanTest, DefaultsOfAFreshChain) {
    PreProcessScan chain(false);
    EXPECT_EQ(chain.GetAntennaOffset(), 46);
    EXPECT_EQ(chain.GetTimeZero(), 1);
    EXPECT_FLOAT_EQ(chain.GetPermittivity(), 6.3f);
    EXPECT_FALSE(chain.GetAutoGainDeep());
    EXPECT_EQ(chain.GetBgRemovalAlgorithm(), 1);
    EXPECT_EQ(chain.GetSumUpThickness(), 1);
    EXPECT_TRUE(chain.GetSumUpUseMax());
    EXPECT_FALSE(chain.GetObjectSmoothing());
    EXPECT_EQ(chain.GetMigration(), chain.GetFkMigration());
}

TEST_F(PreProcessScanTest, ContrastIsAPercentClampedToZeroToOne) {
    const struct {
        std::int8_t percent;
        float contrast;
    } cases[] = {{40, 0.4f}, {120, 1.0f}, {-5, 0.0f}, {0, 0.0f}, {100, 1.0f}};
    PreProcessScan chain(false);
    for (const auto& c : cases) {
        chain.SetContrast(c.percent);
        EXPECT_FLOAT_EQ(chain.GetContrast(), c.contrast) << int(c.percent);
    }
}

TEST_F(PreProcessScanTest, ExchangedMigrationTakesOverTheCurrentValues) {
    auto first = vtkSmartPointer<vtkIntArray>::New();
    auto count = vtkSmartPointer<vtkIntArray>::New();
    for (int b = 0; b < 10; ++b) {
        first->InsertNextValue(b);
        count->InsertNextValue(12 - b);
    }
    PreProcessScan chain(false);
    chain.SetInput(Radar(64, 12, 10), first, count);
    chain.SetTimeZero(4);
    chain.SetPermittivity(8.0f);
    chain.SetOverlays(R"([{"Name": "screed"}])");
    chain.UseKirchhoffMigration();
    EXPECT_EQ(chain.GetMigration(), chain.GetKirchhoffMigration());
    auto* kirchhoff = KirchhoffMigrationFilter::SafeDownCast(chain.GetKirchhoffMigration());
    EXPECT_EQ(kirchhoff->GetParams().TimeZero.Get(), 4);
    EXPECT_FLOAT_EQ(kirchhoff->GetParams().Permittivity.Get(), 8.0f);
    EXPECT_EQ(chain.GetOverlays(), R"([{"Name": "screed"}])");
    EXPECT_EQ(kirchhoff->GetBscanInfoFirstValidIdx()->GetValue(9), 9);
    EXPECT_EQ(kirchhoff->GetBscanInfoValidLen()->GetValue(9), 3);

    chain.SetTimeZero(6);
    chain.UseFkMigration();
    auto* fk = FkMigrationFilter::SafeDownCast(chain.GetFkMigration());
    EXPECT_EQ(fk->GetParams().TimeZero.Get(), 6);
    EXPECT_EQ(fk->GetParams().Overlays.Get(), R"([{"Name": "screed"}])");
    // The migration drops the samples before time zero.
    int dims[3];
    chain.GetImageOutput()->GetDimensions(dims);
    EXPECT_EQ(dims[0], 64 - 6);
}

TEST_F(PreProcessScanTest, GazdagFftFlagOnlyWhileGazdagIsCurrent) {
    PreProcessScan chain(false);
    auto* gazdag = GazdagMigrationFilter::SafeDownCast(chain.GetGazdagMigration());
    const bool initial = gazdag->GetParams().UseFFT.Get();
    chain.SetGazdagUseFFT(!initial);
    EXPECT_EQ(gazdag->GetParams().UseFFT.Get(), initial);
    chain.SetMigration(chain.GetGazdagMigration());
    chain.SetGazdagUseFFT(!initial);
    EXPECT_EQ(gazdag->GetParams().UseFFT.Get(), !initial);
}

TEST_F(PreProcessScanTest, PostMigrationStageIsExchangeable) {
    PreProcessScan chain(false);
    Feed(chain);
    vtkAlgorithm* standard = chain.GetPostMigrationStage();
    EXPECT_STREQ(standard->GetClassName(), "Mig2Post");
    auto replacement = vtkSmartPointer<vtkImageCast>::New();
    replacement->SetOutputScalarTypeToFloat();
    chain.SetPostMigrationStage(replacement);
    EXPECT_EQ(chain.GetPostMigrationStage(), replacement.Get());
    chain.GetImageOutput();
    EXPECT_EQ(Starts("Mig2Post"), 0);
    chain.SetPostMigrationStage(nullptr);
    EXPECT_EQ(chain.GetPostMigrationStage(), standard);
}

TEST_F(PreProcessScanTest, StageOutputShowsTheSelectedStage) {
    PreProcessScan chain(false);
    Feed(chain);
    EXPECT_NE(chain.SelectGainedOutput(), nullptr);
    chain.SetContrastOnRaw(true);
    chain.SelectRawOutput();
    chain.GetStageOutput().GetImageOutput();
    EXPECT_EQ(Starts("SetContrastBscan"), 1);
    // The flag takes effect only at the next selection of the raw output.
    chain.SetContrastOnRaw(false);
    chain.SetContrast(80);
    chain.GetStageOutput().GetImageOutput();
    EXPECT_EQ(Starts("SetContrastBscan"), 2);
    chain.SelectRawOutput();
    chain.SetContrast(20);
    chain.GetStageOutput().GetImageOutput();
    EXPECT_EQ(Starts("SetContrastBscan"), 2);
}

TEST_F(PreProcessScanTest, DisabledBistaticCorrectionIsBypassed) {
    PreProcessScan chain(false);
    EXPECT_TRUE(chain.IsBistaticCorrectionEnabled());
    Feed(chain);
    chain.SetBistaticCorrectionEnabled(false);
    EXPECT_FALSE(chain.IsBistaticCorrectionEnabled());
    chain.SetAntennaOffset(80);
    chain.GetMainOutput().GetImageOutput();
    // Offset removal now reads the B-scan normalisation, so a bistatic
    // setting no longer reaches the picture.
    EXPECT_EQ(Starts("OffsetRemoval"), 1);
    Forget();
    chain.SetAntennaOffset(90);
    chain.GetMainOutput().GetImageOutput();
    EXPECT_EQ(Starts("OffsetRemoval"), 0);
    chain.SetBistaticCorrectionEnabled(true);
    EXPECT_TRUE(chain.IsBistaticCorrectionEnabled());
}

TEST_F(PreProcessScanTest, SpacingAndOriginReachTheOutputs) {
    struct {
        const char* behaviour;
        bool y;
        double spacing[3];
    } cases[] = {{"X keeps the order", false, {2, 5, 10}},
                 {"Y exchanges traces and B-scans", true, {2, 10, 5}}};
    for (const auto& c : cases) {
        PreProcessScan chain(c.y);
        Feed(chain);
        const double spacing[3] = {2, 5, 10};
        chain.SetSpacing(spacing);
        chain.SetOrigin(1, 2, 3);
        double seen[3];
        chain.GetSpacing(seen);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(seen[i], c.spacing[i]) << c.behaviour;
        chain.SetStageOutputShift(-3);
        chain.SetOrigin(10, 20, 30);
        double main[3];
        chain.GetOrigin(main);
        chain.SelectFocusedOutput();
        double stage[3];
        chain.GetStageOutput().GetImageOutput()->GetOrigin(stage);
        EXPECT_EQ(main[0], 10.0) << c.behaviour;
        EXPECT_EQ(stage[0], 7.0) << c.behaviour;
        EXPECT_EQ(stage[2], 30.0) << c.behaviour;
    }
}

TEST_F(PreProcessScanTest, BscanRangesReachTheStages) {
    // Only B-scan 0's first three traces hold data; the normalisation leaves
    // the others alone, so the result differs from a run without ranges.
    auto first = vtkSmartPointer<vtkIntArray>::New();
    auto count = vtkSmartPointer<vtkIntArray>::New();
    for (int b = 0; b < 10; ++b) {
        first->InsertNextValue(0);
        count->InsertNextValue(b == 0 ? 3 : 12);
    }
    PreProcessScan limited(false);
    limited.SetInput(Radar(64, 12, 10), first, count);
    PreProcessScan whole(false);
    whole.SetInput(Radar(64, 12, 10), nullptr, nullptr);
    vtkImageData* a = limited.GetImageOutput();
    vtkImageData* b = whole.GetImageOutput();
    double difference = 0.0;
    for (int s = 0; s < 40; ++s)
        difference +=
            std::abs(a->GetScalarComponentAsDouble(s, 8, 0, 0) - b->GetScalarComponentAsDouble(s, 8, 0, 0));
    EXPECT_GT(difference, 0.0);
}

namespace {
// The distinct steps in the order they came, and each step's last fraction.
struct StepRecorder : Progress::Reporter {
    std::vector<std::string> order;
    std::map<std::string, double> last;
    void Step(const std::string& step, double fraction) override {
        if (order.empty() || order.back() != step)
            order.push_back(step);
        last[step] = fraction;
    }
};
} // namespace

TEST_F(PreProcessScanTest, ARunReportsItsStepsInChainOrderToTheThreadsReporter) {
    PreProcessScan chain(false);
    StepRecorder recorder;
    {
        const Progress::Scope scope(recorder);
        chain.SetInput(Radar(64, 12, 10), nullptr, nullptr);
        chain.GetSummedOutput().GetImageOutput();
    }
    EXPECT_EQ(recorder.order, (std::vector<std::string>{"Preprocessing…", "Background removal…", "Gain…",
                                                        "Migration…", "Smoothing…", "Summing up…"}));
    EXPECT_EQ(recorder.last["Migration…"], 1.0);

    // A permittivity change re-runs from the stage it feeds (the bistatic
    // correction), and once the scope ended nobody hears the chain.
    StepRecorder again;
    {
        const Progress::Scope scope(again);
        chain.SetPermittivity(4.5f);
        chain.Update();
    }
    EXPECT_EQ(again.order, (std::vector<std::string>{"Preprocessing…", "Background removal…", "Gain…",
                                                     "Migration…", "Smoothing…", "Summing up…"}));
    const std::vector<std::string> heard = again.order;
    chain.SetPermittivity(8.0f);
    chain.Update();
    EXPECT_EQ(again.order, heard);
}
