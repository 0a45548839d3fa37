/*
 * Runs document commands by id and checks their effect in three places: the model, the status
 * holder and the list of posted events. A test puts the user's values into the status holder or a
 * starting state into the model, then calls Run of the fixture. The command passes values between
 * the two, may correct them, and posts an event if work has to follow. Since the events are
 * recorded and not acted on, a test sees the state just as the command left it.
 */
#include "rebar/commands/RZCommandHandler.h"
#include "rebar/core/RZKernel.h"
#include "rebar/display/RZDDWinQuickScanGeneric.h"
#include "rebar/kernel/IStatusHolder.h"
#include "rebar/models/ARZModBlockScanGeneric.h"
#include "rebar/models/ARZModImageScanGeneric.h"
#include "rebar/models/ARZModQuickScanGeneric.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The commands of image, quick and block scans, run against a kernel that
// records the events they post instead of running its state machine, with
// its status holder and models whose diameter and calibration state the
// test sets. The quick-scan zoom acts on a real display document.
namespace {

// Index that stands for no diameter. The tests expect it after an image layer's index was rejected
// and after the full block scan is shown.
constexpr std::uint8_t kNone = 254;

class RecordingKernel : public MIREL::RZKernel {
public:
    // Neither override calls its base, so nothing is started or stopped. Cancels are counted apart
    // from events, which lets a test recognise a command that cancels but posts nothing, such as
    // id 2.
    void PostEvent(std::int32_t event) override { events.push_back(event); }
    void CancelRunningActivity() override { ++cancels; }
    std::vector<std::int32_t> events;
    int cancels = 0;
};

// Diameter and calibration state as plain values; a model that refuses a
// use flag keeps its old one.
template <typename Base> class FakeDiameters : public Base {
public:
    std::uint8_t GetDiameterCount() override { return count; }
    void SetDiameterIndex(std::uint8_t value) override { index = value; }
    std::uint8_t GetDiameterIndex() override { return index; }
    void SetDiameterIndexUse(bool value) override { use = value; }
    bool GetDiameterIndexUse() override { return use; }
    std::uint8_t GetDetectedDiameterIndex() override { return detected; }
    // The chosen index counts while its use flag is set, otherwise the detected one. With index 1,
    // detected 0 and the flag off, the result is 0.
    std::uint8_t GetEffectiveDiameterIndex() override { return use ? index : detected; }
    void ClearResults() override { ++cleared; }
    bool IsCalibrationUsed() override { return calibrationUsed; }
    // Selects index 1 and switches its use on, so a test can see the diameter chosen by the
    // calibration arrive in the status holder.
    void UseCalibration() override {
        calibrationUsed = true;
        index = 1;
        use = true;
    }
    // Leaves index and use flag as UseCalibration set them; the calibration flag alone is taken
    // back.
    void ResetCalibration() override {
        calibrationUsed = false;
        ++calibrationResets;
    }
    void SetCalibratedDiameterCode(std::uint8_t code) override { calibratedCode = code; }
    std::uint8_t GetCalibratedDiameterCode() override { return calibratedCode; }
    void SetCalibratedCover(std::int32_t cover) override { calibratedCover = cover; }
    std::int32_t GetCalibratedCover() override { return calibratedCover; }
    void SetCalibrationByte(std::int32_t value) override { calibrationByte = value; }
    std::int32_t GetCalibrationByte() override { return calibrationByte; }

    // With a count of 3 the indexes 0 to 2 exist. Tests use 5 and 7 as indexes beyond the base.
    std::uint8_t count = 3;
    std::uint8_t index = kNone;
    bool use = false;
    std::uint8_t detected = 0;
    int cleared = 0;
    bool calibrationUsed = false;
    int calibrationResets = 0;
    std::uint8_t calibratedCode = kNone;
    std::int32_t calibratedCover = 0;
    std::int32_t calibrationByte = 0;
};

// Keeps an index and a use flag for each of the two layers, next to the single pair inherited from
// FakeDiameters. Commands may touch either set, so a test has to look at the right one.
class FakeImageModel : public FakeDiameters<MIREL::ARZModImageScanGeneric> {
public:
    void SetDiameterIndexes(std::uint8_t x, std::uint8_t y) override {
        indexX = x;
        indexY = y;
    }
    std::uint8_t GetDiameterIndexX() override { return indexX; }
    std::uint8_t GetDiameterIndexY() override { return indexY; }
    void SetDiameterUseX(bool value) override { useX = value; }
    void SetDiameterUseY(bool value) override { useY = value; }
    bool GetDiameterUseX() override { return useX; }
    bool GetDiameterUseY() override { return useY; }
    // Follows the X layer and ignores both the Y layer and the inherited use flag.
    std::uint8_t GetEffectiveDiameterIndex() override { return useX ? indexX : detected; }
    void SetDepthCut(float value) override { depth = value; }
    float GetDepthCut() override { return depth; }
    void ShowDepthCut(bool show) override { depthShown = show; }

    std::uint8_t indexX = kNone;
    std::uint8_t indexY = kNone;
    bool useX = false;
    bool useY = false;
    // Starts below the range of real cuts, so a model that was never given a depth differs from
    // one that was set to 0.
    float depth = -1.0f;
    bool depthShown = false;
};

using FakeQuickModel = FakeDiameters<MIREL::ARZModQuickScanGeneric>;
class FakeBlockModel : public FakeDiameters<MIREL::ARZModBlockScanGeneric> {
public:
    // Accepts whatever row and column a command asks for, so the selection is not limited by the
    // model here.
    bool HasSubScan(std::uint8_t, std::uint8_t) override { return true; }
    void ShowFullScan(bool value) override { full = value; }
    bool IsFullScanShown() override { return full; }
    void SelectSubScan(std::uint8_t r, std::uint8_t c) override {
        row = r;
        column = c;
    }
    std::uint8_t GetSubScanRow() override { return row; }
    std::uint8_t GetSubScanColumn() override { return column; }

    // Starts with the full scan shown, so ShowSubScan has a state to change.
    bool full = true;
    std::uint8_t row = 0;
    std::uint8_t column = 0;
};

template <typename Model> struct Fixture {
    explicit Fixture(bool withStatus = true) {
        // Without the default modules the status pointer stays null; tests that pass false must
        // not use it.
        if (withStatus) {
            kernel.CreateDefaultModules();
            status = kernel.GetStatusHolder();
        }
        kernel.SetCommandHandler(std::make_unique<MIREL::RZCommandHandler>(&kernel), true);
        kernel.SetDisplayDocument(std::make_unique<MIREL::RZDDWinQuickScanGeneric>(&kernel), true);
        auto module = std::make_unique<Model>();
        // The plain pointer is taken before the kernel receives the module. It stays usable while
        // the kernel keeps this model, so a test must not install another one and go on using it.
        model = module.get();
        model->SetKernel(&kernel);
        kernel.SetModel(std::move(module), true);
        // Comes after SetKernel and SetModel, so the model knows its kernel and is installed there
        // when it attaches.
        model->AttachToKernel();
    }
    void Run(std::int32_t id) {
        std::unique_ptr<MIREL::ACommand> command = kernel.CreateCommand(id);
        // A failed ASSERT leaves Run but not the calling test, whose later checks still execute.
        ASSERT_TRUE(command) << id;
        command->Execute();
    }
    MIREL::RZDDWinQuickScanGeneric* Display() {
        return dynamic_cast<MIREL::RZDDWinQuickScanGeneric*>(kernel.GetDisplayModule());
    }

    RecordingKernel kernel;
    MIREL::IStatusHolder* status = nullptr;
    Model* model = nullptr;
};

// Unscoped, so the names convert to the integer ids that Run and the case tables take. Id 1, for
// example, is the table's UI_IS_StartFullAnalysis.
enum : std::int32_t {
    StartFullAnalysis = 1,
    CancelAnalysis = 2,
    ZoomIn = 8,
    MoveZoomLeft = 11,
    DecDepthCut = 12,
    ZoomOut = 16,
    UseCalibration = 19,
    ShowSubScan = 20,
    DiameterChange = 22,
    ShowDepthCut = 25,
    ShowFullScan = 28,
    ResetCalibration = 29,
    QuickDiameterChange = 31,
    IncDepthCut = 41,
    HideDepthCut = 52,
};

TEST(DocumentCommands, EachPostsItsDesignedEvent) {
    using V = std::vector<std::int32_t>;
    // Each row holds an id, the exact events in order and the number of cancels. An empty list
    // means that nothing may be posted. Id 14 is the one row without a cancel. Id 29 posts nothing
    // here because no calibration is in use; CalibrationUseAndReset covers the other case.
    const struct {
        std::int32_t id;
        V events;
        int cancels;
    } cases[] = {
        {53, {6}, 1}, {1, {6}, 1},  {2, {}, 1},   {25, {4}, 1}, {52, {4}, 1}, {41, {4}, 1}, {12, {4}, 1},
        {22, {4}, 1}, {17, {7}, 1}, {19, {4}, 1}, {29, {}, 1},  {45, {}, 1},  {21, {}, 1},  {32, {}, 1},
        {3, {}, 1},   {24, {}, 1},  {39, {}, 1},  {31, {4}, 1}, {8, {5}, 1},  {16, {5}, 1}, {11, {5}, 1},
        {49, {5}, 1}, {54, {5}, 1}, {30, {}, 1},  {14, {6}, 0}, {35, {}, 1},  {28, {4}, 1}, {20, {4}, 1},
    };
    for (const auto& c : cases) {
        Fixture<FakeImageModel> f;
        // A diameter the model takes: index 1 of 3 in use on both layers.
        f.status->SetDiameterIndexes(1, 1);
        f.status->SetDiameterUse(true);
        f.Run(c.id);
        EXPECT_EQ(f.kernel.events, c.events) << c.id;
        EXPECT_EQ(f.kernel.cancels, c.cancels) << c.id;
    }
}

TEST(DocumentCommands, DepthCutSteps) {
    // A step is 5 and the result is held between 0 and 125: 3 - 5 would be -2 and becomes 0, and a
    // second increment from 125 has no further effect.
    const struct {
        const char* name;
        std::int32_t current;
        std::vector<std::int32_t> commands;
        std::int32_t expected;
    } cases[] = {
        {"120 + 5 stops at 125", 120, {IncDepthCut}, 125},
        {"125 + 5 stays at 125", 120, {IncDepthCut, IncDepthCut}, 125},
        {"3 - 5 gives 0", 3, {DecDepthCut}, 0},
        {"show takes the maximum", 40, {ShowDepthCut}, 125},
    };
    for (const auto& c : cases) {
        Fixture<FakeImageModel> f;
        // The start value goes into the status holder alone. The model still has -1, so the
        // results show that the step counts from the status holder.
        f.status->SetDepthCut(c.current);
        for (const std::int32_t id : c.commands) {
            f.Run(id);
        }
        EXPECT_EQ(f.status->GetDepthCut(), c.expected) << c.name;
        EXPECT_EQ(f.model->depth, static_cast<float>(c.expected)) << c.name;
    }
    Fixture<FakeImageModel> hide;
    hide.status->SetDepthCut(40);
    hide.Run(ShowDepthCut);
    // Showing has raised the value to 125, so it is set back to 40 to make the two sides differ.
    // Hiding then switches the display off and leaves both values alone: 40 in the status holder,
    // 125 in the model.
    hide.status->SetDepthCut(40);
    hide.Run(HideDepthCut);
    EXPECT_FALSE(hide.model->depthShown);
    EXPECT_EQ(hide.status->GetDepthCut(), 40);
    EXPECT_EQ(hide.model->depth, 125.0f);
}

TEST(DocumentCommands, DepthCutWithoutStatusHolder) {
    // The model starts at -1, yet the first increment is expected to give 100 and not 4. The
    // decrement then ends one step lower, at 95.
    Fixture<FakeImageModel> f(false);
    f.Run(IncDepthCut);
    EXPECT_EQ(f.model->depth, 100.0f);
    f.Run(DecDepthCut);
    EXPECT_EQ(f.model->depth, 95.0f);
}

TEST(DocumentCommands, ZoomInTwiceThenOut) {
    Fixture<FakeQuickModel> f;
    f.Display()->Connect();
    f.Run(ZoomIn);
    EXPECT_TRUE(f.Display()->IsZoomed());
    EXPECT_EQ(f.Display()->GetZoomLevel(), 1);
    f.Run(ZoomIn);
    EXPECT_EQ(f.Display()->GetZoomLevel(), 2);

    Fixture<FakeQuickModel> out;
    out.Run(ZoomIn);
    // Checked before zooming out, because the last expectation would prove nothing if the flag had
    // not been set.
    ASSERT_TRUE(out.status->GetQuickScanZoomFlag());
    out.Run(ZoomOut);
    EXPECT_FALSE(out.Display()->IsZoomed());
    EXPECT_FALSE(out.status->GetQuickScanZoomFlag());
}

TEST(DocumentCommands, MovingLeftAtTheStartStillDraws) {
    Fixture<FakeQuickModel> f;
    f.Run(ZoomIn);
    // Drops what ZoomIn posted, so the comparison below sees the move alone. The position cannot
    // go below 0, but a draw is still requested.
    f.kernel.events.clear();
    f.Run(MoveZoomLeft);
    EXPECT_EQ(f.Display()->GetZoomPosition(), 0);
    EXPECT_EQ(f.kernel.events, std::vector<std::int32_t>{MIREL::EV_Draw});
}

TEST(DocumentCommands, ADiameterChangeThatChangesNothingPostsNothing) {
    Fixture<FakeImageModel> f;
    f.status->SetDiameterIndexes(1, 2);
    f.status->SetDiameterUseX(true);
    f.status->SetDiameterUseY(true);
    // The model gets the same indexes and flags as the status holder, so the command finds no
    // difference. It posts nothing and keeps the results, while the changed flag is still set.
    f.model->indexX = 1;
    f.model->indexY = 2;
    f.model->useX = true;
    f.model->useY = true;
    f.Run(DiameterChange);
    EXPECT_TRUE(f.kernel.events.empty());
    EXPECT_TRUE(f.status->IsChanged());
    EXPECT_EQ(f.model->cleared, 0);
}

TEST(DocumentCommands, ImageDiameterBeyondTheBaseBecomesNone) {
    Fixture<FakeImageModel> f;
    // With 3 diameters, index 7 does not exist but 1 does. The layers are judged separately: X
    // loses its index and use flag, Y keeps both. The correction is written back to the status
    // holder, and a calibration in use is given up.
    f.status->SetDiameterIndexes(7, 1);
    f.status->SetDiameterUseX(true);
    f.status->SetDiameterUseY(true);
    f.model->calibrationUsed = true;
    f.Run(DiameterChange);
    EXPECT_EQ(f.model->indexX, kNone);
    EXPECT_FALSE(f.model->useX);
    EXPECT_EQ(f.model->indexY, 1);
    EXPECT_TRUE(f.model->useY);
    EXPECT_FALSE(f.model->calibrationUsed);
    EXPECT_EQ(f.status->GetDiameterIndexX(), kNone);
    EXPECT_FALSE(f.status->GetDiameterUseX());
    EXPECT_EQ(f.kernel.events, std::vector<std::int32_t>{MIREL::EV_Process});
}

TEST(DocumentCommands, QuickIndexBeyondTheBaseFallsBackToTheDetectedOne) {
    Fixture<FakeQuickModel> f;
    // Set to 2 rather than left at 0, so a fallback to the detected index can be told from a plain
    // reset to zero. An image layer would get no diameter in this situation.
    f.model->detected = 2;
    f.status->SetDiameterIndex(5);
    f.status->SetDiameterUse(true);
    f.Run(QuickDiameterChange);
    EXPECT_EQ(f.model->index, 2);
    EXPECT_FALSE(f.model->use);
    EXPECT_EQ(f.status->GetDiameterIndex(), 2);
    EXPECT_FALSE(f.status->GetDiameterUse());
    // The use flag asked for was not taken: refused, no event.
    EXPECT_TRUE(f.kernel.events.empty());
    EXPECT_FALSE(f.status->IsChanged());
}

// The quick-scan model does not take the image command. Unlike a change that finds equal values,
// this leaves the changed flag off.
TEST(DocumentCommands, DiameterChangeWithoutModelOfTheKindClearsChanged) {
    Fixture<FakeQuickModel> f;
    f.Run(DiameterChange);
    EXPECT_FALSE(f.status->IsChanged());
    EXPECT_TRUE(f.kernel.events.empty());
}

TEST(DocumentCommands, CalibrationUseAndReset) {
    Fixture<FakeImageModel> f;
    // Three different values, so each can be followed from the model to its own reference field in
    // the status holder.
    f.model->calibratedCode = 4;
    f.model->calibratedCover = 35;
    f.model->calibrationByte = 2;
    f.Run(UseCalibration);
    EXPECT_TRUE(f.model->calibrationUsed);
    EXPECT_EQ(f.status->GetDiameterIndexX(), 1);
    EXPECT_EQ(f.status->GetDiameterIndexY(), 1);
    EXPECT_TRUE(f.status->GetDiameterUseY());
    EXPECT_EQ(f.status->GetReferenceDiameterCode(), 4);
    EXPECT_EQ(f.status->GetReferenceCover(), 35);
    EXPECT_EQ(f.status->GetReferenceValue(), 2);
    f.Run(UseCalibration); // already in use: nothing more
    f.Run(ResetCalibration);
    EXPECT_FALSE(f.model->calibrationUsed);
    // Three commands ran but two events are expected: one from the first use and one from the
    // reset.
    EXPECT_EQ(f.kernel.events, (std::vector<std::int32_t>{MIREL::EV_Process, MIREL::EV_Process}));
    EXPECT_TRUE(f.status->IsChanged());
}

TEST(DocumentCommands, BlockViews) {
    Fixture<FakeBlockModel> f;
    // Row and column travel from the status holder to the model, and the diameter goes the other
    // way. Showing the full scan afterwards clears the diameter in the status holder.
    f.model->index = 2;
    f.model->use = true;
    f.status->SetSubScanRow(1);
    f.status->SetSubScanColumn(2);
    f.Run(ShowSubScan);
    EXPECT_FALSE(f.model->IsFullScanShown());
    EXPECT_EQ(f.model->GetSubScanRow(), 1);
    EXPECT_EQ(f.model->GetSubScanColumn(), 2);
    EXPECT_EQ(f.status->GetDiameterIndex(), 2);
    EXPECT_TRUE(f.status->GetDiameterUse());
    EXPECT_FALSE(f.status->IsShowFullBlockScan());
    f.Run(ShowFullScan);
    EXPECT_TRUE(f.model->IsFullScanShown());
    EXPECT_TRUE(f.status->IsShowFullBlockScan());
    EXPECT_EQ(f.status->GetDiameterIndex(), kNone);
    EXPECT_FALSE(f.status->GetDiameterUse());

    // Not a block model: the status holder forgets the diameter all the same.
    Fixture<FakeImageModel> image;
    image.status->SetDiameterIndex(1);
    image.Run(ShowSubScan);
    EXPECT_EQ(image.status->GetDiameterIndex(), kNone);
    EXPECT_TRUE(image.status->IsChanged());
}

TEST(DocumentCommands, AnalysisTakesTheCursorAndCalibrationTheReferences) {
    Fixture<FakeImageModel> f;
    f.status->SetCursorX(12);
    f.status->SetCursorY(34);
    f.status->SetReferenceDiameterCode(5);
    f.status->SetReferenceCover(40);
    f.status->SetReferenceValue(1);
    f.Run(StartFullAnalysis);
    EXPECT_TRUE(f.model->IsFullAnalysis());
    // The references 5, 40 and 1 reach the model through this command. The cursor is read after
    // both commands have run.
    f.Run(17);
    EXPECT_EQ(f.model->GetCursorX(), 12u);
    EXPECT_EQ(f.model->GetCursorY(), 34u);
    EXPECT_EQ(f.model->calibratedCode, 5);
    EXPECT_EQ(f.model->calibratedCover, 40);
    EXPECT_EQ(f.model->calibrationByte, 1);
    EXPECT_EQ(f.status->GetCalibrationState(), 0);
}

TEST(DocumentCommands, WithoutKernelNothingHappens) {
    // Covers the whole id range. Ids without a class give null and are skipped; for the others it
    // is enough that Execute returns with a null kernel.
    for (std::int32_t id = 1; id <= 54; ++id) {
        MIREL::RZCommandHandler handler(nullptr);
        if (std::unique_ptr<MIREL::ACommand> command = handler.CreateCommand(id)) {
            command->Execute();
        }
    }
}

} // namespace
