/*
 * Processing parameters are set on the model and followed into the two processing chains, one for
 * the X and one for the Y scan data. The cases check which values are accepted, clamped, replaced
 * or ignored, what is logged, and how many notifications and renders a change costs. One case
 * attaches observers to the VTK stages of both chains and counts the executions a setter causes.
 * The last one opens generated scans that the chains cannot process and expects them to be
 * refused.
 */
#include "tests/base/model/SettingsScans.h"

#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"
#include "common/Exception.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace {
using ModelTest::SettingsScans;

// Works on an open scan with permittivity 6.3 and a sample time of 50 ps, the values on which the
// expected spacings below are based.
class ModelParameters : public ::testing::Test {
protected:
    void SetUp() override {
        log = ModelTest::RecordingWriter::Install();
        model.VisualizeScan(SettingsScans::Read(SettingsScans::Get().image));
        model.SetPermittivity(6.3f);
        // The generator's scan has its own sample time.
        model.SetSampleTime(50.0f, true);
        // Opening the scan and setting the two values notify, render and log as well. Clearing
        // here lets the cases compare against exact counts.
        model.changes.clear();
        model.renders = 0;
        log->records.clear();
    }
    // Compares the full text, so a record that merely contains the words does not count.
    bool Logged(const std::string& text) const {
        for (const auto& record : log->records)
            if (record.text == text)
                return true;
        return false;
    }

    std::shared_ptr<ModelTest::RecordingWriter> log;
    ModelTest::RecordingModel model;
};

TEST_F(ModelParameters, PermittivityChangesBeyondTheTolerance) {
    // A difference of 0.0005 is within the tolerance and sends nothing; the 0.002 below is beyond
    // it.
    EXPECT_FALSE(model.SetPermittivity(6.3005f));
    EXPECT_EQ(model.Count(ModelBase::Permittivity), 0);
    EXPECT_TRUE(model.SetPermittivity(6.302f));
    EXPECT_FLOAT_EQ(model.GetPermittivity(), 6.302f);
    EXPECT_EQ(model.Count(ModelBase::Permittivity), 1);
    // Once as the depth slice follows the cursor depth, once for all sections.
    EXPECT_EQ(model.Count(ModelBase::SectionPositions), 2);
    // The chain holds its own copy of the value, so the model's getter alone would not show that
    // the processing uses it.
    EXPECT_FLOAT_EQ(model.GetScanObjectsY()->chain->GetPermittivity(), 6.302f);
    // The sections, the depth slice and the layout show in one render.
    EXPECT_EQ(model.renders, 1);
}

TEST_F(ModelParameters, UnusablePermittivityBecomesTheDefault) {
    // The shown text has one decimal, which is why 0.005 is logged as 0.0.
    const struct {
        float value;
        const char* shown;
    } cases[] = {{0.005f, "0.0"},
                 {std::numeric_limits<float>::quiet_NaN(), "nan"},
                 {std::numeric_limits<float>::infinity(), "inf"},
                 {-std::numeric_limits<float>::infinity(), "-inf"}};
    for (const auto& c : cases) {
        // Moves away from the default of 6.3 first; otherwise falling back to it would be no
        // change and the setter would return false.
        model.SetPermittivity(9.0f);
        log->records.clear();
        EXPECT_TRUE(model.SetPermittivity(c.value)) << c.shown;
        EXPECT_FLOAT_EQ(model.GetPermittivity(), 6.3f) << c.shown;
        EXPECT_TRUE(Logged(std::string("ERROR: Invalid permittivity '") + c.shown +
                           "' is replaced with default permittivity"))
            << c.shown;
    }
    // Already at the default: nothing changes.
    EXPECT_FALSE(model.SetPermittivity(0.005f));
}

TEST_F(ModelParameters, PermittivityOutsideTheChainsRangeIsKeptAtItsEdge) {
    // These values are usable but out of range, so they go to the nearer edge, not to the default.
    // The line between the two treatments lies above 0.005, which becomes 6.3, and not above 0.01,
    // which becomes 0.5.
    const struct {
        float value;
        float kept;
        const char* logged;
    } cases[] = {
        {0.3f, 0.5f, "ERROR: Permittivity '0.3' lies outside 0.5..100 and is replaced with '0.5'"},
        {0.01f, 0.5f, "ERROR: Permittivity '0.0' lies outside 0.5..100 and is replaced with '0.5'"},
        {250.0f, 100.0f, "ERROR: Permittivity '250.0' lies outside 0.5..100 and is replaced with '100.0'"},
    };
    for (const auto& c : cases) {
        model.SetPermittivity(9.0f);
        log->records.clear();
        EXPECT_TRUE(model.SetPermittivity(c.value)) << c.value;
        EXPECT_FLOAT_EQ(model.GetPermittivity(), c.kept) << c.value;
        EXPECT_TRUE(Logged(c.logged)) << c.value;
    }
    // The edges themselves are kept as they are, without a record.
    for (const float edge : {0.5f, 100.0f}) {
        log->records.clear();
        model.SetPermittivity(edge);
        EXPECT_FLOAT_EQ(model.GetPermittivity(), edge);
        // The edges are inside the range, so the search is for the range message alone; other
        // records are allowed.
        for (const auto& record : log->records)
            EXPECT_EQ(record.text.find("lies outside"), std::string::npos) << record.text;
    }
}

TEST_F(ModelParameters, PermittivityMovesTheVolumesAndKeepsTheOverlayShift) {
    // Sets the shift directly, without layers. Changing the permittivity must not recompute it
    // from the empty list and lose the 12 mm.
    model.SetOverlayDepthShift(12.0);
    ASSERT_TRUE(model.SetPermittivity(9.0f));
    // The offset falls linearly with permittivity: 39.8 - 1.42 * 9 = 27.02.
    EXPECT_NEAR(model.GetDepthOffset(), 39.8 - 1.42 * 9.0, 1e-5);
    // One sample of 50 ps covers c * t / (2 * sqrt(permittivity)), halved because the wave travels
    // down and back. The factor 500 is that half times 1000 mm per metre, which gives about 2.498
    // mm.
    EXPECT_NEAR(model.GetSpacingX(), 50.0 * 500.0 * 1e-12 * 299792458.0 / 3.0, 2e-6);
    EXPECT_EQ(model.GetOverlayDepthShift(), 12.0);
    Vec3 cornerX, cornerY;
    model.GetOrigins(cornerX, cornerY);
    // The corner lies half a sample beyond the total offset: -(27.02 + 12) - 1.249 = -40.269. It
    // is the outer face of the first sample rather than its centre.
    EXPECT_NEAR(cornerX[0], -(27.02 + 12.0) - model.GetSpacingX() / 2, 1e-5);
    EXPECT_NEAR(cornerY[0], cornerX[0], 1e-9);
}

TEST_F(ModelParameters, SlabThicknessIsKeptInWholeSamples) {
    ASSERT_NEAR(model.GetSpacingX(), 2.98600, 1e-5);
    // 10 mm divided by 2.986 mm per sample is 3.35, so three samples are summed, while the getter
    // still returns the 10 mm that were asked for.
    model.SetSumUpThickness(10.0);
    EXPECT_EQ(model.GetSumUpThicknessSamples(), 3);
    EXPECT_EQ(model.GetSumUpThickness(), 10.0);
    // At least one sample has to be summed, so zero is raised to one.
    model.SetSumUpThicknessSamples(0);
    EXPECT_EQ(model.GetSumUpThicknessSamples(), 1);
    // Beyond the chain's one-byte count, and not a number at all.
    model.SetSumUpThickness(1e300);
    EXPECT_EQ(model.GetSumUpThicknessSamples(), 255);
    model.SetSumUpThickness(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(model.GetSumUpThicknessSamples(), 1);
}

// The conversion from millimetres to samples needs the sample spacing, which comes from a scan.
// Without one the value is not stored and no view is told.
TEST(ModelParametersWithoutScan, SlabThicknessNeedsScanData) {
    ModelTest::RecordingModel model;
    model.SetSumUpThickness(10.0);
    EXPECT_EQ(model.GetSumUpThickness(), 0.0);
    EXPECT_TRUE(model.changes.empty());
}

TEST(ModelParametersWithoutScan, StoredTimeZeroPastTheSamplesFallsBackToTheFirst) {
    const auto log = ModelTest::RecordingWriter::Install();
    auto scan = SettingsScans::Read(SettingsScans::Get().image);
    // Written into the stored settings before the scan is shown, so the value arrives by way of
    // the file's settings and not through the setter.
    scan->userSettings.application["Processing"]["TimeZero"] = 100;
    ModelTest::RecordingModel model;
    model.VisualizeScan(scan);
    // A stored value has no earlier one to keep, so it becomes 0. The setter, in contrast, ignores
    // such a value and leaves the current one.
    EXPECT_EQ(model.GetTimeZero(), 0);
    EXPECT_EQ(model.GetScanObjectsY()->chain->GetTimeZero(), 0);
    bool logged = false;
    for (const auto& record : log->records)
        logged = logged || record.text == "Time zero 100 is not below the scan's 64 samples and is set to 0";
    EXPECT_TRUE(logged);
}

TEST_F(ModelParameters, EnumeratedValuesOutOfRangeChangeNothing) {
    // The accepted modes are not a closed range: 3 is refused although 4, used below, is valid.
    for (const int mode : {3, 5, -1}) {
        model.SetBgRemovalMode(mode);
        EXPECT_EQ(model.GetBgRemovalMode(), 1) << mode; // the chain's median
    }
    model.SetMigrationAlgorithm(2);
    model.SetSumUpType(2);
    EXPECT_FALSE(model.SetAutoGainMode(2));
    EXPECT_TRUE(model.changes.empty());
    EXPECT_EQ(model.renders, 0);

    model.SetBgRemovalMode(4);
    EXPECT_EQ(model.GetBgRemovalMode(), 4);
    // The model's mode numbers differ from the chain's algorithm numbers: mode 4 selects algorithm
    // 5.
    EXPECT_EQ(model.GetScanObjectsY()->chain->GetBgRemovalAlgorithm(), 5);
    EXPECT_EQ(model.Count(ModelBase::BgRemovalMode), 1);
}

TEST_F(ModelParameters, MigrationSwitchesBothChains) {
    model.SetMigrationAlgorithm(1);
    EXPECT_EQ(model.GetMigrationAlgorithm(), 1);
    // Algorithm 1 must make the Kirchhoff stage the active migration in both chains, or the two
    // sections would be processed differently.
    for (auto* objects : {model.GetScanObjectsX(), model.GetScanObjectsY()})
        EXPECT_EQ(objects->chain->GetMigration(), objects->chain->GetKirchhoffMigration());
    model.changes.clear();
    // Selecting the active algorithm again must cost nothing, so the list of changes stays empty.
    model.SetMigrationAlgorithm(1);
    EXPECT_TRUE(model.changes.empty());
}

TEST_F(ModelParameters, AutoGainRescalesTheSurfaceThreshold) {
    // Going to the deep gain and back does not restore the starting value: 60 becomes 65 and then
    // 59. A threshold of 100 stays at 100 on the way up and returns as 91.
    const struct {
        int threshold;
        int deep;
        int standard;
    } cases[] = {{60, 65, 59}, {100, 100, 91}};
    for (const auto& c : cases) {
        // Puts the model in the standard mode first, so the threshold below is set on that mode's
        // scale and the switch to 1 is a real change.
        model.SetAutoGainMode(0);
        model.SetSurfaceThreshold(c.threshold);
        EXPECT_TRUE(model.SetAutoGainMode(1));
        EXPECT_EQ(model.GetSurfaceThreshold(), c.deep) << c.threshold;
        EXPECT_TRUE(model.GetScanObjectsY()->chain->GetAutoGainDeep());
        EXPECT_TRUE(model.SetAutoGainMode(0));
        EXPECT_EQ(model.GetSurfaceThreshold(), c.standard) << c.threshold;
    }
}

TEST_F(ModelParameters, ChainHeldValuesAreComparedWithTheChain) {
    // 46 is what the chain already holds. Comparing with the chain makes this call, and the two
    // after it, free of renders and notifications.
    model.SetAntennaOffset(46);
    model.UseBistaticCorrection(model.GetUseBistaticCorrection());
    model.SetObjectSmoothing(false);
    EXPECT_EQ(model.renders, 0);
    EXPECT_TRUE(model.changes.empty());
    model.SetAntennaOffset(50);
    EXPECT_EQ(model.GetAntennaOffset(), 50);
    EXPECT_EQ(model.GetScanObjectsY()->chain->GetAntennaOffset(), 50);
    // 300 is not below the sample count and is ignored, so the time zero stays at 1 and adds
    // nothing to the count checked at the end.
    model.SetTimeZero(300);
    EXPECT_EQ(model.GetTimeZero(), 1);
    model.SetTimeZero(7);
    EXPECT_EQ(model.GetScanObjectsY()->chain->GetTimeZero(), 7);
    EXPECT_EQ(model.Count(ModelBase::TimeZero), 1);
}

// The generator's scan has 64 samples per A-scan.
TEST_F(ModelParameters, TimeZeroStaysBelowTheScansSamples) {
    // Samples are numbered 0 to 63, so 64 is the first value refused and 63, set further down, the
    // last one taken.
    for (const int sample : {64, 200}) {
        model.SetTimeZero(sample);
        EXPECT_EQ(model.GetTimeZero(), 1) << sample;
        EXPECT_TRUE(Logged("Time zero " + std::to_string(sample) +
                           " is not below the scan's 64 samples and is ignored"))
            << sample;
    }
    EXPECT_EQ(model.Count(ModelBase::TimeZero), 0);
    model.SetTimeZero(63);
    EXPECT_EQ(model.GetTimeZero(), 63);
    EXPECT_EQ(model.GetScanObjectsY()->chain->GetTimeZero(), 63);
}

TEST_F(ModelParameters, SampleValuesThatAreNoNumbersBecomeDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    model.SetSampleTime(nan, false);
    model.SetSampleDistance(std::numeric_limits<float>::infinity());
    model.SetTrackDistance(nan);
    Vec3 spacing;
    model.ComputeSpacing(spacing);
    // The same 2.986 mm as with 50 ps at permittivity 6.3, so the default sample time equals the
    // one set by the fixture.
    EXPECT_NEAR(spacing[0], 2.98600, 1e-5);
    EXPECT_EQ(spacing[1], 5.0);
    EXPECT_EQ(spacing[2], 30.0);
    EXPECT_TRUE(Logged("ERROR: Invalid track distance 'nan mm' is replaced with default track distance"));
}

// Counts the executions of every stage upstream of the three outputs of both
// chains.
class StageRuns {
public:
    explicit StageRuns(ModelBase& model) : model_(model) {
        for (auto* objects : {model.GetScanObjectsX(), model.GetScanObjectsY()}) {
            PreProcessScan& chain = *objects->chain;
            for (vtkAlgorithmOutput* port :
                 {chain.GetOutputPort(), chain.GetStageOutputPort(), chain.GetSummedOutputPort()})
                Watch(port->GetProducer());
        }
        // The callback reaches its object through this pointer, so the object must stay in place
        // for as long as the observers are attached.
        observer_->SetClientData(this);
        // A lambda without captures converts to the plain function pointer that VTK expects. VTK
        // sends StartEvent when a stage really executes, not when an update finds it current.
        observer_->SetCallback([](vtkObject* caller, unsigned long, void* self, void*) {
            ++static_cast<StageRuns*>(self)->runs_[vtkAlgorithm::SafeDownCast(caller)];
        });
        // Runs after the whole set is collected, so a stage that feeds several outputs gets a
        // single observer and is not counted twice per run.
        for (vtkAlgorithm* stage : stages_)
            stage->AddObserver(vtkCommand::StartEvent, observer_);
    }
    ~StageRuns() {
        // The stages belong to the model and live on, so the observers are removed before the
        // object that they write to disappears.
        for (vtkAlgorithm* stage : stages_)
            stage->RemoveObserver(observer_);
    }
    // Runs the chains and returns how many stages executed since the last
    // call: a setter that brings the top view up to date runs stages itself.
    int Update() {
        for (auto* objects : {model_.GetScanObjectsX(), model_.GetScanObjectsY()}) {
            PreProcessScan& chain = *objects->chain;
            for (vtkAlgorithmOutput* port :
                 {chain.GetOutputPort(), chain.GetStageOutputPort(), chain.GetSummedOutputPort()})
                port->GetProducer()->Update();
        }
        // The map has one entry per stage that ran, so its size is the number of distinct stages.
        // Repeated runs of one stage show up in mostRuns_ instead.
        const int count = static_cast<int>(runs_.size());
        mostRuns_ = 0;
        for (const auto& [stage, times] : runs_)
            mostRuns_ = std::max(mostRuns_, times);
        // Starts a new counting period. Runs that a setter triggers before the next Update fall
        // into that period.
        runs_.clear();
        return count;
    }
    // The most runs of one stage counted by the last Update.
    int MostRuns() const { return mostRuns_; }
    std::size_t Stages() const { return stages_.size(); }

private:
    void Watch(vtkAlgorithm* stage) {
        // Ends the walk at a missing producer or at a stage seen before. The second check keeps
        // shared upstream branches from being walked again.
        if (stage == nullptr || !stages_.insert(stage).second)
            return;
        for (int port = 0; port < stage->GetNumberOfInputPorts(); ++port)
            for (int i = 0; i < stage->GetNumberOfInputConnections(port); ++i)
                Watch(stage->GetInputConnection(port, i)->GetProducer());
    }

    ModelBase& model_;
    std::set<vtkAlgorithm*> stages_;
    // Filled by the callback; a stage gets an entry with its first execution after the last
    // Update.
    std::map<vtkAlgorithm*, int> runs_;
    int mostRuns_ = 0;
    vtkNew<vtkCallbackCommand> observer_;
};

TEST_F(ModelParameters, EachSetterRerunsItsStageAndTheOnesAfterIt) {
    StageRuns runs(model);
    // Brings the chains up to date and throws away the runs left over from opening the scan.
    runs.Update();
    model.UpdateAll();
    // The number of stages that run when everything is invalid, used below as the upper limit for
    // a single setting.
    const int all = runs.Update();
    ASSERT_GT(all, 10);
    // A second update without a change must find everything current; otherwise the counts below
    // would contain runs that no setter caused.
    EXPECT_EQ(runs.Update(), 0);

    model.SetTimeZero(5);
    const int timeZero = runs.Update();
    model.SetPermittivity(7.0f);
    const int permittivity = runs.Update();
    // Its depth range and origins are all set before a stage runs.
    EXPECT_EQ(runs.MostRuns(), 1);
    model.SetBgRemovalMode(2);
    const int bgRemoval = runs.Update();
    model.SetSumUpThickness(20.0);
    const int slab = runs.Update();

    // The stages before the migration keep no volume once read: a setting
    // of theirs runs the chain once from its input, never more. The slab is
    // summed from the processed volume.
    EXPECT_LE(bgRemoval, all);
    EXPECT_LE(timeZero, all);
    EXPECT_LE(permittivity, all);
    EXPECT_EQ(runs.MostRuns(), 1);
    // Summing comes after the processing, so a new slab thickness must not send the volume through
    // the earlier stages again.
    EXPECT_LT(slab, bgRemoval);
    EXPECT_LT(slab, timeZero);
    EXPECT_LT(slab, permittivity);
    EXPECT_GT(slab, 0);
}
} // namespace

namespace {
// Scans whose numbers the chains cannot work with are refused before the
// open scan is given up.
TEST(ModelChainInput, ScansTheChainsCannotProcessAreRefused) {
    KdTest::TempFolder folder("model-chain-input");
    const struct {
        const char* behaviour;
        const char* options;
        // The case that keeps the scan has to come first, since the other one gives it up and
        // would leave nothing to compare with.
        bool keepsScan;
    } cases[] = {{"a sample time of 5000 ps", "--sample-time 5000", true},
                 // The volume is known only once it is built, after the open
                 // scan was given up.
                 {"one sample per A-scan", "--samples 1", false}};
    ModelTest::RecordingModel model;
    model.OpenScan(SettingsScans::Get().image, true);
    const auto scan = model.GetCurrentScan();
    for (const auto& c : cases) {
        const std::string path = folder.Path("bad.zscan").string();
        const std::string command = std::string(KD_PYTHON) + " '" +
                                    KdTest::SourcePath("tools/make_zscan.py") + "' scan '" + path +
                                    "' --kind 4x4 --ascans 20 " + c.options + " >/dev/null";
        // Makes sure the generator itself succeeded. Otherwise a missing file could throw below
        // and pass for a refusal.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_THROW(model.OpenScan(path, true), Exception) << c.behaviour;
        if (c.keepsScan) {
            // The refusal has to come before the model lets go of its open scan, so the same scan
            // must still be current after the exception.
            EXPECT_EQ(model.GetCurrentScan(), scan) << c.behaviour;
        }
    }
}
} // namespace
