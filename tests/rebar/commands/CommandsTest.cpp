/*
 * Checks that built-in command names map to their ids, that commands can be made by id, by name or
 * from a registered factory, and that running them has the expected effect. Typically a test
 * builds a Fixture, asks its handler for a command and executes it. The effect is then read from
 * the calls and events the fake kernel recorded, the flags of the status holder and the paths
 * given to the fake model. Table-driven command tests build a new fixture for each case, so no
 * recorded call carries over.
 */
#include "rebar/commands/CommandTable.h"
#include "rebar/commands/RZCommandHandler.h"
#include "rebar/commands/RZCommandRegistry.h"
#include "rebar/kernel/RZStatusHolder.h"
#include "rebar/models/RZModGeneric.h"
#include "tests/rebar/kernel/FakeKernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using MIREL::RZCommandRegistry;

std::uint32_t IndexOf(const char* name) {
    return RZCommandRegistry::LookupIndex(reinterpret_cast<const std::uint8_t*>(name), std::strlen(name));
}

TEST(CommandTable, EveryBuiltInNameHashesToItsIdMinusOne) {
    const auto& table = MIREL::BuiltInCommands();
    // Row and hash index are the same number, one less than the id: UI_QS_ShowDefault sits at row
    // 53 and has id 54. Moving a row therefore breaks the name lookup as well as the id.
    for (std::size_t row = 0; row < table.size(); ++row) {
        EXPECT_EQ(table[row].id, static_cast<std::int32_t>(row + 1));
        EXPECT_EQ(IndexOf(table[row].name), row) << table[row].name;
    }
    // Two names are written out with their indexes, which pins the mapping independently of the
    // table's own content.
    EXPECT_EQ(IndexOf("UI_IS_StartFullAnalysis"), 0u);
    EXPECT_EQ(IndexOf("UI_QS_ShowDefault"), 53u);
}

TEST(CommandTable, HashCoversTailsOfEveryLength) {
    // Every tail length (0 to 11 bytes after the 12-byte blocks) must reach
    // the hash: changing the last byte changes the result.
    const std::string base = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Lengths 1 to 11 are tails alone, 12 and 24 leave no tail, 13 to 23 put a tail behind one
    // full block, and 25 and 26 behind two.
    for (std::size_t length = 1; length <= base.size(); ++length) {
        std::string text = base.substr(0, length);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const std::uint32_t before = RZCommandRegistry::HashName(bytes, length, 0);
        // The byte is changed in place, so the pointer taken above still refers to the current
        // text. '#' does not occur in the base string, so the last byte really differs at each
        // length.
        text.back() = '#';
        EXPECT_NE(RZCommandRegistry::HashName(bytes, length, 0), before) << length;
    }
}

class FakeModel : public MIREL::RZModGeneric {
public:
    std::uint8_t GetEffectiveDiameterIndex() override { return 254; }
    bool GetDiameterIndexUse() override { return false; }
    std::uint8_t GetCalibratedDiameterCode() override { return 0; }
    std::int32_t GetCalibratedCover() override { return 0; }
    std::int32_t GetCalibrationByte() override { return 0; }
    bool HasSound() override { return hasSound; }
    bool LoadSound(const char* path) override {
        // A null path is stored as a marker, because a std::string cannot be built from a null
        // pointer. The delete case looks for this text.
        loaded.push_back(path ? path : "<null>");
        return loadResult;
    }
    bool SaveSound(const char* path) override {
        saved.push_back(path);
        return true;
    }

    bool hasSound = false;
    bool loadResult = true;
    std::vector<std::string> loaded;
    std::vector<std::string> saved;
};

// The handler receives the kernel's address before the constructor body gives the kernel its
// status holder and model. These are plain addresses of members, so the fixture must outlive the
// commands it runs.
struct Fixture {
    Fixture() {
        kernel.statusHolder = &status;
        kernel.model = &model;
        status.SetAuxFileName("clip.wav");
    }
    KernelTest::FakeKernel kernel;
    MIREL::RZStatusHolder status;
    FakeModel model;
    MIREL::RZCommandHandler handler{&kernel};
};

TEST(CommandHandler, IdsOutsideTheTableOrWithoutClassMakeNoCommand) {
    Fixture f;
    // 0, 55 and -1 lie outside the ids, while 4, 10, 26 and 50 are ids without a command class.
    // Both kinds must give null.
    for (const std::int32_t id : {0, 55, -1, 4, 10, 26, 50}) {
        EXPECT_EQ(f.handler.CreateCommand(id), nullptr) << id;
    }
}

struct FileRoadCase {
    const char* behaviour;
    std::int32_t id;
    const char* name;
    // Compared as a whole list, so an extra call or a different order fails as well.
    std::vector<std::string> calls;
};

const FileRoadCase kFileRoadCases[] = {
    {"load takes the status holder's file",
     46,
     "UI_PR_LoadFile",
     {"CancelRunningActivity", "LoadFile <none> full"}},
    {"load for information only", 37, "UI_PR_LoadInfoOnly", {"CancelRunningActivity", "LoadInfoOnly <none>"}},
    {"save remembers the name",
     48,
     "UI_PR_SaveFile",
     {"CancelRunningActivity", "SaveDocument <none> remember"}},
};

TEST(CommandHandler, FileRoadCommandsByIdAndByNameDriveTheKernel) {
    for (const auto& c : kFileRoadCases) {
        for (const bool byName : {false, true}) {
            Fixture f;
            auto command = byName ? f.handler.CreateCommandByName(c.name) : f.handler.CreateCommand(c.id);
            ASSERT_NE(command, nullptr) << c.behaviour;
            command->Execute();
            EXPECT_EQ(f.kernel.calls, c.calls) << c.behaviour;
        }
    }
}

TEST(CommandHandler, ActualizeDrawingMarksChangedAndPostsProcess) {
    Fixture f;
    f.handler.CreateCommand(9)->Execute();
    EXPECT_TRUE(f.status.IsChanged());
    EXPECT_EQ(f.kernel.events, std::vector<std::int32_t>{MIREL::EV_Process});
}

TEST(CommandHandler, NamesAreComparedExactly) {
    Fixture f;
    EXPECT_EQ(f.handler.CreateCommandByName("UI_TEST_5"), nullptr);      // no class
    EXPECT_EQ(f.handler.CreateCommandByName("ui_pr_savefile"), nullptr); // case differs
    EXPECT_EQ(f.handler.CreateCommandByName("UI_PR_SaveFileX"), nullptr);
    EXPECT_EQ(f.handler.CreateCommandByName(""), nullptr);
    EXPECT_EQ(f.handler.CreateCommandByName(nullptr), nullptr);
}

// Kept outside the command, because each command is destroyed at the end of the statement that
// runs it. A test sets it to 0 before counting.
int registeredRuns = 0;
class CountingCommand : public MIREL::ACommand {
public:
    explicit CountingCommand(MIREL::AKernel*) {}
    void Execute() override { ++registeredRuns; }
};

TEST(CommandHandler, RegisteredCommandsAreKnownByTheirNameBuffer) {
    Fixture f;
    // Registered names are found by the address of their buffer, not by their characters. The
    // arrays are static, so that address stays the same for as long as the handler may look for
    // it.
    static const char kName[] = "My.Command";
    static const char kSaveName[] = "UI_PR_SaveFile";
    ASSERT_TRUE(f.handler.RegisterCommand(kName, MIREL::CreateCommandOf<CountingCommand>));
    ASSERT_TRUE(f.handler.RegisterCommand(kSaveName, MIREL::CreateCommandOf<CountingCommand>));
    EXPECT_FALSE(f.handler.RegisterCommand(nullptr, MIREL::CreateCommandOf<CountingCommand>));
    EXPECT_FALSE(f.handler.RegisterCommand(kName, nullptr));

    registeredRuns = 0;
    f.handler.CreateCommandByName(kName)->Execute();
    EXPECT_EQ(registeredRuns, 1);
    const std::string copy = kName;
    // The copy holds the same characters at another address, and My.Command is no built-in name
    // either, so nothing is found.
    EXPECT_EQ(f.handler.CreateCommandByName(copy.c_str()), nullptr);

    // The registered buffer of a built-in name wins; another buffer with
    // the same characters still finds the built-in command.
    f.handler.CreateCommandByName(kSaveName)->Execute();
    EXPECT_EQ(registeredRuns, 2);
    const std::string saveCopy = kSaveName;
    f.handler.CreateCommandByName(saveCopy.c_str())->Execute();
    EXPECT_EQ(f.kernel.calls.back(), "SaveDocument <none> remember");

    // The first call removes the entry; the second finds nothing to remove and returns false.
    EXPECT_TRUE(f.handler.UnregisterCommand(kName));
    EXPECT_FALSE(f.handler.UnregisterCommand(kName));
    EXPECT_EQ(f.handler.CreateCommandByName(kName), nullptr);
}

TEST(CommandHandler, WithoutRegistryNothingIsCreatedOrRegistered) {
    KernelTest::FakeKernel kernel;
    // With a null registry even a valid id such as 46 gives no command. The same request succeeds
    // once CreateCommandRegistry has run.
    MIREL::RZCommandHandler handler(&kernel, nullptr);
    EXPECT_EQ(handler.CreateCommand(46), nullptr);
    EXPECT_EQ(handler.CreateCommandByName("UI_PR_LoadFile"), nullptr);
    EXPECT_FALSE(handler.RegisterCommand("x", MIREL::CreateCommandOf<CountingCommand>));
    handler.CreateCommandRegistry();
    EXPECT_NE(handler.CreateCommand(46), nullptr);
    EXPECT_STREQ(handler.GetName(), "CommandHandler");
}

struct SoundCase {
    const char* behaviour;
    std::int32_t id;
    bool hasSound;
    bool loadResult;
    bool expectedLoad; // status holder's load result afterwards
    bool expectedSave; // save result afterwards
    bool expectedChanged;
    std::vector<std::string> loaded;
    std::vector<std::string> saved;
};

// In the last row the model has a sound, is told to load a null path and reports success, so the
// load result and the changed flag become true. In the second row the load fails and the changed
// flag stays false.
const SoundCase kSoundCases[] = {
    {"get loads the auxiliary file", 7, false, true, true, false, true, {"clip.wav"}, {}},
    {"get reports a failed load", 7, false, false, false, false, false, {"clip.wav"}, {}},
    {"set without sound saves nothing", 44, false, true, false, false, false, {}, {}},
    {"set writes the clip to the auxiliary file", 44, true, true, false, true, true, {}, {"clip.wav"}},
    {"delete without sound does nothing", 15, false, true, false, false, false, {}, {}},
    {"delete loads a null clip", 15, true, true, true, false, true, {"<null>"}, {}},
};

TEST(SoundCommands, ReportTheirResultInTheStatusHolder) {
    for (const auto& c : kSoundCases) {
        Fixture f;
        f.model.hasSound = c.hasSound;
        f.model.loadResult = c.loadResult;
        f.handler.CreateCommand(c.id)->Execute();
        EXPECT_EQ(f.status.IsLoaded(), c.expectedLoad) << c.behaviour;
        EXPECT_EQ(f.status.GetSaveResult(), c.expectedSave) << c.behaviour;
        EXPECT_EQ(f.status.IsChanged(), c.expectedChanged) << c.behaviour;
        EXPECT_EQ(f.model.loaded, c.loaded) << c.behaviour;
        EXPECT_EQ(f.model.saved, c.saved) << c.behaviour;
        // The cancel is expected even in rows where the command then finds nothing to do, and no
        // other kernel call may appear.
        EXPECT_EQ(f.kernel.calls, std::vector<std::string>{"CancelRunningActivity"}) << c.behaviour;
    }
}

// There is no result to compare: the test passes when the three sound commands are created and
// return from Execute with a null kernel.
TEST(SoundCommands, WithoutKernelDoNothing) {
    for (const std::int32_t id : {7, 15, 44}) {
        MIREL::RZCommandRegistry registry(nullptr);
        auto command = registry.CreateCommandById(id);
        ASSERT_NE(command, nullptr);
        command->Execute();
    }
}

} // namespace
