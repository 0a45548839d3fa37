#include "rebar/core/RZKernel.h"
#include "rebar/commands/RZCommandHandler.h"
#include "rebar/core/RZVKFReaderWriter.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/kernel/CommandInterfaces.h"
#include "rebar/kernel/RZStatusHolder.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "tests/rebar/core/KernelFakes.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

using KernelTest::DocumentSetup;
using KernelTest::Outcome;
using KernelTest::TestKernel;
using KernelTest::Trace;
using VkfTest::TempFolder;

// A kernel with its default modules, a file of scan kind 4 to load and a
// recorder on its state listener.
struct LoadedKernel {
    explicit LoadedKernel(DocumentSetup setup = {}) : kernel(setup) {
        EXPECT_TRUE(kernel.CreateDefaultModules());
        kernel.SetStateListener(&listener);
        path = folder.Path("scan.vkf");
        KernelTest::WriteScanFile(path, 4);
    }
    void Load(bool infoOnly = false) {
        kernel.LoadFile(path.c_str(), infoOnly);
        listener.trace.clear();
    }
    MIREL::IStatusHolder& Status() { return *kernel.GetStatusHolder(); }

    // The kernel tells its listener and user interface until it is gone, so
    // they are made before it.
    TempFolder folder;
    KernelTest::TraceRecorder listener;
    KernelTest::RecordingUserInterface user;
    TestKernel kernel;
    std::string path;
};

// The listener hears of a state after its enter action; a busy state's action
// runs the rest of the chain, so its "enter" comes last.
const std::string kFullChain =
    "T2, exit 2, T6, exit 3, enter 4, enter 5, T8, exit 5, T12, exit 6, enter 7, enter 8, "
    "T14, exit 8, T18, exit 9, enter 10, enter 11, enter 9, enter 6, enter 3";

TEST(RZKernel, BeforeDefaultModulesNothingIsThere) {
    KernelTest::TraceRecorder listener;
    TestKernel kernel;
    kernel.SetStateListener(&listener);
    EXPECT_EQ(kernel.GetScanType(), 9999u);
    EXPECT_EQ(kernel.GetStatusHolder(), nullptr);
    EXPECT_EQ(kernel.GetActiveModel(), nullptr);
    EXPECT_EQ(kernel.CreateCommand(46), nullptr);
    kernel.LoadFile("scan.vkf", false);
    EXPECT_TRUE(listener.trace.empty());
    EXPECT_EQ(kernel.GetState(), MIREL::ST_Idle);
    EXPECT_TRUE(kernel.IsStateActive(MIREL::ST_Kernel));
    EXPECT_FALSE(kernel.IsStateActive(MIREL::ST_Root));
}

TEST(RZKernel, LoadInIdleRunsToDrawnIdleAndFillsTheStatusHolder) {
    LoadedKernel k;
    k.kernel.LoadFile(k.path.c_str(), false);
    EXPECT_EQ(k.listener.trace, Trace(kFullChain));
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_DrawnIdle);
    EXPECT_TRUE(k.kernel.IsLoaded());
    EXPECT_EQ(k.kernel.GetScanType(), 4u);
    EXPECT_NE(k.kernel.GetActiveModel(), nullptr);
    EXPECT_FALSE(k.kernel.IsModuleSetIncomplete());
    EXPECT_TRUE(k.Status().IsLoaded());
    EXPECT_TRUE(k.Status().IsChanged());
    EXPECT_EQ(k.Status().GetFileName(), k.path);
    EXPECT_EQ(k.Status().GetDiameterIndex(), 3);
    EXPECT_TRUE(k.Status().GetDiameterUse());
    EXPECT_EQ(k.Status().GetReferenceDiameterCode(), 7);
    EXPECT_EQ(k.Status().GetReferenceCover(), 25);
    EXPECT_EQ(k.Status().GetReferenceValue(), 9);
}

TEST(RZKernel, LoadCommandTakesTheStatusHoldersFileName) {
    LoadedKernel k;
    k.Status().SetFileName(k.path);
    k.kernel.ExecuteCommand(46);
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_DrawnIdle);
    EXPECT_TRUE(k.kernel.IsLoaded());
}

struct KernelTraceCase {
    const char* behaviour;
    DocumentSetup setup;
    std::function<void(LoadedKernel&)> act;
    std::string trace;
    std::int32_t state;
};

const KernelTraceCase kKernelTraces[] = {
    {"load in DrawnIdle leaves down to Loaded, then loads again",
     {},
     [](LoadedKernel& k) { k.kernel.LoadFile(k.path.c_str(), false); },
     "exit 11, exit 10, exit 7, T7, exit 4, T6, exit 3, enter 4, enter 5, T8, exit 5, T12, exit 6, enter 7, "
     "enter 8, T14, exit 8, T18, exit 9, enter 10, enter 11, enter 9, enter 6, enter 3",
     MIREL::ST_DrawnIdle},
    {"reset from DrawnIdle leaves each level once",
     {},
     [](LoadedKernel& k) { k.kernel.PostEvent(MIREL::EV_Reset); },
     "exit 11, exit 10, exit 7, exit 4, T1, enter 2",
     MIREL::ST_Idle},
    {"close resets to Idle",
     {},
     [](LoadedKernel& k) { k.kernel.Close(); },
     "exit 11, exit 10, exit 7, exit 4, T1, enter 2",
     MIREL::ST_Idle},
    {"cancel in DrawnIdle is ignored",
     {},
     [](LoadedKernel& k) { k.kernel.PostEvent(MIREL::EV_Cancel); },
     "",
     MIREL::ST_DrawnIdle},
    {"events from 10 up are ignored",
     {},
     [](LoadedKernel& k) { k.kernel.PostEvent(255); },
     "",
     MIREL::ST_DrawnIdle},
    {"analysis runs to Analysed",
     {},
     [](LoadedKernel& k) { k.kernel.PostEvent(MIREL::EV_Analyse); },
     "T20, exit 11, T24, exit 12, enter 13, enter 12",
     MIREL::ST_Analysed},
    {"failed calibration returns to DrawnIdle",
     {.calibrationOutcome = Outcome::Failed},
     [](LoadedKernel& k) { k.kernel.PostEvent(MIREL::EV_Calibrate); },
     "T26, exit 11, T30, exit 14, enter 11, enter 14",
     MIREL::ST_DrawnIdle},
    {"analyse while calibrating takes the Analysed transition",
     {.calibrationOutcome = Outcome::Hangs},
     [](LoadedKernel& k) {
         k.kernel.PostEvent(MIREL::EV_Calibrate);
         k.listener.trace.clear();
         k.kernel.PostEvent(MIREL::EV_Analyse);
     },
     "T25, exit 13, T24, exit 12, enter 13, enter 12",
     MIREL::ST_Analysed},
    {"start in DrawnIdle leaves up to Root and enters Kernel and Idle",
     {},
     [](LoadedKernel& k) { k.kernel.PostEvent(MIREL::EV_Start); },
     "exit 11, exit 10, exit 7, exit 4, exit 1, exit 0, enter 1, enter 2",
     MIREL::ST_Idle},
};

TEST(RZKernel, StateTracesAfterALoad) {
    for (const auto& c : kKernelTraces) {
        LoadedKernel k(c.setup);
        k.Load();
        ASSERT_EQ(k.kernel.GetState(), MIREL::ST_DrawnIdle) << c.behaviour;
        c.act(k);
        const std::vector<std::string> expected =
            c.trace.empty() ? std::vector<std::string>{} : Trace(c.trace);
        EXPECT_EQ(k.listener.trace, expected) << c.behaviour;
        EXPECT_EQ(k.kernel.GetState(), c.state) << c.behaviour;
    }
}

TEST(RZKernel, CalibrationStateDecidesTheChangedFlag) {
    for (const std::int32_t state : {4, 2}) {
        LoadedKernel k({.calibrationState = state});
        k.Load();
        k.Status().SetChanged(false);
        k.kernel.PostEvent(MIREL::EV_Calibrate);
        EXPECT_EQ(k.kernel.GetState(), MIREL::ST_DrawnIdle);
        EXPECT_EQ(k.Status().GetCalibrationState(), state);
        EXPECT_EQ(k.Status().IsChanged(), state != 4);
    }
}

TEST(RZKernel, MissingProcessingDocumentRestsInLoadedIdle) {
    LoadedKernel k({.processing = false});
    k.kernel.LoadFile(k.path.c_str(), false);
    EXPECT_EQ(
        k.listener.trace,
        Trace(
            "T2, exit 2, T6, exit 3, enter 4, enter 5, T8, exit 5, T10, exit 6, enter 5, enter 6, enter 3"));
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_LoadedIdle);
    EXPECT_FALSE(k.Status().IsChanged());
}

TEST(RZKernel, CancelInProcessingReturnsToLoadedIdleWithoutProcessingAgain) {
    LoadedKernel k({.processingOutcome = Outcome::Hangs});
    k.kernel.LoadFile(k.path.c_str(), false);
    ASSERT_EQ(k.kernel.GetState(), MIREL::ST_Processing);
    k.listener.trace.clear();
    k.kernel.CancelRunningActivity();
    EXPECT_EQ(k.listener.trace, Trace("T9, exit 6, enter 5"));
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_LoadedIdle);
    // The processing failed, so drawing never starts after it.
    k.kernel.Setup().processingOutcome = Outcome::Done;
    k.kernel.PostEvent(MIREL::EV_Process);
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_Processing);
}

TEST(RZKernel, LoadWhileLoadingRestartsTheLoad) {
    LoadedKernel k;
    k.kernel.LoadFileDirect(k.path.c_str());
    ASSERT_EQ(k.kernel.GetState(), MIREL::ST_Loading);
    k.listener.trace.clear();
    k.kernel.PostEvent(MIREL::EV_Load);
    EXPECT_EQ(k.listener.trace, Trace("T5"));
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_Loading);
}

TEST(RZKernel, FailedLoadIsNotLoadedEvenAfterAnEarlierSuccess) {
    LoadedKernel k;
    k.Load();
    ASSERT_TRUE(k.kernel.IsLoaded());
    const std::string missing = k.folder.Path("missing.vkf");
    k.kernel.LoadFile(missing.c_str(), false);
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_Idle);
    EXPECT_FALSE(k.kernel.IsLoaded());
    EXPECT_FALSE(k.Status().IsLoaded());
    EXPECT_FALSE(k.Status().IsChanged());
    EXPECT_EQ(k.kernel.GetDataHolder()->GetNodeCount(), 0u);
    EXPECT_FALSE(k.kernel.SaveDocument(k.folder.Path("out.vkf").c_str(), false));
}

TEST(RZKernel, CancelledLoadIsNotLoadedEvenAfterAnEarlierSuccess) {
    LoadedKernel k;
    k.Load();
    ASSERT_TRUE(k.kernel.IsLoaded());
    k.kernel.LoadFileDirect(k.path.c_str());
    ASSERT_EQ(k.kernel.GetState(), MIREL::ST_Loading);
    k.kernel.CancelRunningActivity();
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_Idle);
    EXPECT_FALSE(k.kernel.IsLoaded());
    EXPECT_EQ(k.kernel.GetDataHolder()->GetNodeCount(), 0u);
}

TEST(RZKernel, SaveWithVkfExtensionReplacesOtherExtensions) {
    LoadedKernel k;
    k.Load();
    const std::string bar = k.folder.Path("copy.bar");
    EXPECT_TRUE(k.kernel.SaveWithVKFExtension(bar));
    EXPECT_TRUE(std::filesystem::exists(k.folder.Path("copy.VKF")));
    EXPECT_FALSE(std::filesystem::exists(bar));
    const std::string vkf = k.folder.Path("same.vkf");
    EXPECT_TRUE(k.kernel.SaveWithVKFExtension(vkf));
    EXPECT_TRUE(std::filesystem::exists(vkf));
    EXPECT_FALSE(k.kernel.SaveWithVKFExtension("a.b"));
    EXPECT_FALSE(k.kernel.SaveWithVKFExtension(k.folder.Path("nodot")));
}

TEST(RZKernel, ShortTextKeepsTenCharacters) {
    TestKernel kernel;
    kernel.SetShortText("0123456789abc");
    EXPECT_EQ(kernel.GetShortText(), "0123456789");
    kernel.SetShortText("ab");
    EXPECT_EQ(kernel.GetShortText(), "ab");
}

TEST(RZKernel, InfoOnlyLoadIsNeverSaved) {
    LoadedKernel k;
    k.Load(true);
    EXPECT_TRUE(k.kernel.IsLoaded());
    EXPECT_FALSE(k.kernel.SaveDocument(k.folder.Path("out.vkf").c_str(), false));
    EXPECT_FALSE(k.Status().GetSaveResult());
    EXPECT_FALSE(std::filesystem::exists(k.folder.Path("out.vkf")));
}

TEST(RZKernel, SaveCommandWritesToTheStatusHoldersFileName) {
    LoadedKernel k;
    k.Load();
    const std::string target = k.folder.Path("saved.vkf");
    k.Status().SetFileName(target);
    k.kernel.ExecuteCommand(48);
    EXPECT_TRUE(k.Status().GetSaveResult());
    EXPECT_TRUE(std::filesystem::exists(target));
    k.kernel.DisableSaving();
    EXPECT_FALSE(k.kernel.SaveDocument(target.c_str(), true));
    k.kernel.EnableSaving();
    EXPECT_TRUE(k.kernel.SaveDocument(target.c_str(), true));
}

TEST(RZKernel, ModifiedDocumentIsNotSavedSilentlyWithoutUserInterface) {
    LoadedKernel k;
    k.Load();
    k.kernel.GetDataHolder()->NotifyChanged();
    const auto before = VkfTest::ReadFileBytes(k.path);
    const std::string other = k.folder.Path("other.vkf");
    KernelTest::WriteScanFile(other, 1, "Elsewhere");
    k.kernel.LoadFile(other.c_str(), false);
    EXPECT_TRUE(k.kernel.IsLoaded());
    EXPECT_EQ(VkfTest::ReadFileBytes(k.path), before);
    EXPECT_EQ(k.kernel.GetScanType(), 1u);
}

TEST(RZKernel, ModifiedDocumentIsSavedOnCloseOnlyWhenTheUserAgrees) {
    for (const bool answer : {false, true}) {
        LoadedKernel k;
        KernelTest::RecordingUserInterface& user = k.user;
        user.answer = answer;
        k.kernel.SetUserInterface(&user);
        k.Load();
        const auto before = VkfTest::ReadFileBytes(k.path);
        auto comment = std::make_unique<VKF::XT_COMMENT>();
        comment->SetText("checked");
        k.kernel.GetDataHolder()->InsertNode(std::move(comment), true);
        k.kernel.GetDataHolder()->NotifyChanged();
        k.kernel.Close();
        EXPECT_EQ(user.questions, 1) << answer;
        EXPECT_EQ(VkfTest::ReadFileBytes(k.path) != before, answer) << answer;
        EXPECT_EQ(k.kernel.GetState(), MIREL::ST_Idle);
        EXPECT_EQ(k.kernel.GetActiveModel(), nullptr);
    }
}

TEST(RZKernel, FailedSaveIsReportedAndKeepsTheDocument) {
    LoadedKernel k;
    KernelTest::RecordingUserInterface& user = k.user;
    k.kernel.SetUserInterface(&user);
    k.Load();
    k.kernel.GetDataHolder()->NotifyChanged();
    const std::uint32_t nodes = k.kernel.GetDataHolder()->GetNodeCount();
    EXPECT_FALSE(k.kernel.SaveDocument(k.folder.Path("no/such/folder/out.vkf").c_str(), false));
    EXPECT_EQ(user.reports, std::vector<std::string>{"error RZKernel: Saving the document failed"});
    EXPECT_FALSE(k.Status().GetSaveResult());
    EXPECT_TRUE(k.kernel.GetDataHolder()->IsModified());
    EXPECT_EQ(k.kernel.GetDataHolder()->GetNodeCount(), nodes);
    EXPECT_EQ(k.kernel.GetState(), MIREL::ST_DrawnIdle);
}

TEST(RZKernel, HandlerRejectsStatesAndTransitionsPastItsTables) {
    KernelTest::RecordingUserInterface user;
    KernelTest::TraceRecorder listener;
    TestKernel kernel;
    kernel.SetUserInterface(&user);
    kernel.SetStateListener(&listener);
    MIREL::RZKernel::RZKSHandler handler(&kernel);
    handler.OnEnterState(15);
    handler.OnExitState(99);
    handler.OnTransition(31);
    handler.OnTransition(-1);
    EXPECT_EQ(user.reports, (std::vector<std::string>{
                                "message Enter unknown state!: Kernel State machine",
                                "message Exiting unknown state!: Kernel State machine",
                                "message Calling unknown transfer function!: Kernel State machine",
                                "message Calling unknown transfer function!: Kernel State machine",
                            }));
    EXPECT_TRUE(listener.trace.empty());
    handler.OnTransition(30);
    handler.OnEnterState(13);
    EXPECT_EQ(listener.trace, Trace("T30, enter 13"));
}

TEST(RZKernel, OccupiedSlotRefusesAModuleUnlessTheOldOneGoes) {
    TestKernel kernel;
    auto first = std::make_unique<MIREL::RZStatusHolder>(&kernel);
    // Compared as addresses: the first holder is gone by the last check.
    const void* firstAddress = static_cast<MIREL::IStatusHolder*>(first.get());
    ASSERT_TRUE(kernel.SetStatusHolder(std::move(first), false));
    auto second = std::make_unique<MIREL::RZStatusHolder>(&kernel);
    EXPECT_FALSE(kernel.SetStatusHolder(std::move(second), false));
    ASSERT_NE(second, nullptr); // the caller still owns it
    EXPECT_EQ(static_cast<const void*>(kernel.GetStatusHolder()), firstAddress);
    const void* secondAddress = static_cast<MIREL::IStatusHolder*>(second.get());
    EXPECT_TRUE(kernel.SetStatusHolder(std::move(second), true));
    EXPECT_EQ(static_cast<const void*>(kernel.GetStatusHolder()), secondAddress);
}

TEST(RZKernel, SecondDefaultModulesKeepsHandlerAndDataHolderAndFails) {
    TestKernel kernel;
    ASSERT_TRUE(kernel.CreateDefaultModules());
    auto* handler = kernel.GetCommandHandler();
    auto* holder = kernel.GetDataHolder();
    auto* library = kernel.GetLibrary();
    EXPECT_FALSE(kernel.CreateDefaultModules());
    EXPECT_EQ(kernel.GetCommandHandler(), handler);
    EXPECT_EQ(kernel.GetDataHolder(), holder);
    EXPECT_NE(kernel.GetLibrary(), library);
    EXPECT_NE(kernel.GetReaderWriter(), nullptr);
    EXPECT_NE(kernel.GetStatusHolder(), nullptr);
    EXPECT_NE(kernel.GetTypeBuilder(), nullptr);
}

TEST(RZKernel, WithoutTypeBuilderDefaultModulesFailAndLoadsBuildNothing) {
    MIREL::RZKernel kernel;
    EXPECT_FALSE(kernel.CreateDefaultModules());
    EXPECT_NE(kernel.GetReaderWriter(), nullptr);
    TempFolder folder;
    const std::string path = folder.Path("scan.vkf");
    KernelTest::WriteScanFile(path, 4);
    kernel.LoadFile(path.c_str(), false);
    EXPECT_FALSE(kernel.IsLoaded());
    EXPECT_EQ(kernel.GetActiveModel(), nullptr);
}

TEST(RZKernel, ModuleDeletedElsewhereLeavesItsSlot) {
    LoadedKernel k;
    k.Load();
    // A document module that goes on its own must not be deleted twice.
    MIREL::ARZModule* display = k.kernel.GetDisplayModule();
    ASSERT_NE(display, nullptr);
    delete display;
    EXPECT_EQ(k.kernel.GetDisplayModule(), nullptr);
    EXPECT_TRUE(k.kernel.IsModuleSetIncomplete());
}

TEST(RZKernel, WideLoadConvertsThePath) {
    LoadedKernel k;
    const std::string path = k.folder.Path("sc\xC3\xA4n.vkf");
    KernelTest::WriteScanFile(path, 2);
    std::u16string wide;
    for (const char c : k.folder.Path("sc").string()) {
        wide += static_cast<char16_t>(c);
    }
    wide += u"\u00E4n.vkf";
    k.kernel.LoadFileW(wide.c_str(), false);
    EXPECT_TRUE(k.kernel.IsLoaded());
    EXPECT_EQ(k.kernel.GetScanType(), 2u);
}

} // namespace

TEST(RZKernel, FailedAutoSaveOnCloseIsLoggedAndTheKernelStillCloses) {
    struct RefusingUserInterface : KernelTest::RecordingUserInterface {
        bool AskSaveModified() override { throw std::runtime_error("no answer"); }
    };
    const auto log = std::make_shared<KdTest::RecordingWriter>();
    Log::SetWriter(log, false);
    {
        LoadedKernel k;
        RefusingUserInterface user;
        k.kernel.SetUserInterface(&user);
        k.Load();
        const auto before = VkfTest::ReadFileBytes(k.path);
        k.kernel.GetDataHolder()->NotifyChanged();
        k.kernel.Close();
        EXPECT_EQ(k.kernel.GetState(), MIREL::ST_Idle);
        EXPECT_EQ(VkfTest::ReadFileBytes(k.path), before);
        k.kernel.SetUserInterface(nullptr);
    }
    Log::ResetWriter();
    ASSERT_EQ(log->records.size(), 1u);
    EXPECT_EQ(log->records[0].level, Log::Level(Log::error));
    EXPECT_EQ(log->records[0].tag, "RZKernel");
    EXPECT_EQ(log->records[0].text, "Auto-saving the document failed: no answer");
}
