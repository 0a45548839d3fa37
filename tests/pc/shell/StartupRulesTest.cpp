/*
 * Checks the decisions taken while the program starts: flags from the command line, frame
 * placement, titles, and where files, the cache and the running marker live. Parse drives a
 * command line through AddProgramOptions, the parser and, if it is accepted, ApplyProgramOptions.
 * The flags end up in OptionMap, which outlives a test, so the fixture clears them before every
 * test. Tests that touch folders point the matching XDG variable at a temporary folder first.
 */
#include "pc/shell/StartupRules.h"

#include "common/OptionMap.h"
#include "common/UserFiles.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/init.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

namespace {

using KdTest::ScopedEnvironment;
using KdTest::TempFolder;

// Parses the arguments as the program's command line; the parser's result.
int Parse(std::vector<const char*> arguments, wxString& startupFile) {
    // The parser takes the first argument for the program's name and skips it. The vector is a
    // copy, so the caller's list is unchanged.
    arguments.insert(arguments.begin(), "KD700PCSW");
    wxCmdLineParser parser(static_cast<int>(arguments.size()), const_cast<char**>(arguments.data()));
    AddProgramOptions(parser);
    // The false keeps the parser from showing its usage text when a line is rejected.
    const int result = parser.Parse(false);
    // Options are applied after the whole line was accepted, so a bad switch at the end cannot
    // leave half of them set.
    if (result == 0)
        ApplyProgramOptions(parser, startupFile);
    return result;
}

// Writes a file, making its folders first.
void WriteFile(const TempFolder& folder, const std::string& name, const std::string& text = "") {
    // Folders that exist already are no error, so several files can share one.
    std::filesystem::create_directories(folder.Path(name).parent_path());
    folder.Write(name, text);
}

class StartupRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running without an initialised
        // toolkit.
        ASSERT_TRUE(initializer_.IsOk());
        // OptionMap is reached through static calls, so a flag set by one test would still be set
        // in the next.
        for (const char* flag : {"dev_mode", "noglcheck", "emsensor"})
            OptionMap::Clear(flag);
    }
    wxInitializer initializer_;
};

} // namespace

TEST_F(StartupRulesTest, CommandLineSetsAndClearsTheFlags) {
    wxString file;
    ASSERT_EQ(Parse({"-dev", "-noglcheck", "-emsensor", "-in", "/scans/a b.zscan"}, file), 0);
    EXPECT_EQ(file, "/scans/a b.zscan");
    EXPECT_TRUE(IsDevMode());
    EXPECT_TRUE(OptionMap::IsSet("noglcheck"));
    EXPECT_TRUE(OptionMap::IsSet("emsensor"));

    // A later line without the switches removes the flags; the file stays.
    ASSERT_EQ(Parse({}, file), 0);
    EXPECT_EQ(file, "/scans/a b.zscan");
    EXPECT_FALSE(IsDevMode());
    EXPECT_FALSE(OptionMap::IsSet("noglcheck"));
    EXPECT_FALSE(OptionMap::IsSet("emsensor"));
}

TEST_F(StartupRulesTest, RejectedLineSetsNoOption) {
    wxString file;
    // The valid -dev comes ahead of the unknown switch and still must not take effect.
    EXPECT_NE(Parse({"-dev", "-bogus"}, file), 0);
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(IsDevMode());
}

TEST_F(StartupRulesTest, EmActiveByStoreSwitchOrDeveloperMode) {
    wxString file;
    // A later line clears the flags of an earlier one, so the cases do not affect each other: -dev
    // in the last finds no -emsensor left over.
    const struct {
        bool stored;
        std::vector<const char*> arguments;
        bool expected;
    } cases[] = {{false, {}, false}, {true, {}, true}, {false, {"-emsensor"}, true}, {false, {"-dev"}, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(Parse(c.arguments, file), 0);
        EXPECT_EQ(IsEmActive(c.stored), c.expected) << c.stored << " " << c.arguments.size();
    }
}

TEST_F(StartupRulesTest, FramePlacement) {
    // Stored rectangle: x and y moved onto the screen, the size kept.
    FramePlacement stored = ChooseFramePlacement(wxRect(-20, -5, 900, 700), wxSize(1920, 1080));
    // An assertion, as the next line dereferences the optional.
    ASSERT_TRUE(stored.rect);
    EXPECT_EQ(*stored.rect, wxRect(0, 0, 900, 700));
    EXPECT_FALSE(stored.maximize);

    // The frame is maximized if the client area is at most 800 wide or at most 768 high. So
    // 801x769 is the smallest area here that is not, while 800x1080 and 1920x768 each miss by one
    // dimension.
    const struct {
        wxSize client;
        bool maximize;
    } cases[] = {{{1920, 1080}, false}, {{801, 769}, false}, {{800, 1080}, true}, {{1920, 768}, true}};
    for (const auto& c : cases) {
        const FramePlacement first = ChooseFramePlacement(std::nullopt, c.client);
        EXPECT_EQ(first.maximize, c.maximize) << c.client.x << "x" << c.client.y;
        // The maximized case gives a full rectangle, 800x600 at the origin; the other gives a size
        // and leaves the position open.
        if (c.maximize)
            EXPECT_EQ(first.rect, wxRect(0, 0, 800, 600));
        else
            EXPECT_EQ(first.size, wxSize(1024, 768));
    }
}

TEST_F(StartupRulesTest, TitlesAndDisplayNames) {
    EXPECT_EQ(MakeWindowTitle("Wall 3", true), "Wall 3 - Talvo Pravik KD 700");
    EXPECT_EQ(MakeWindowTitle("Wall 3", false), "Wall 3 [Read-Only] - Talvo Pravik KD 700");
    EXPECT_EQ(MakeDisplayName("Wall 3", "/s/x.zscan"), "Wall 3");
    // Just the last extension is dropped, and "$HOME" stays as text instead of being expanded.
    EXPECT_EQ(MakeDisplayName("", "/s/$HOME.v2.zscan"), "$HOME.v2");
}

TEST_F(StartupRulesTest, UserFilesComeFromTheConfigurationFolderThenTheProgramFolder) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.Path("config").string().c_str());
    WriteFile(folder, "program/init.lua");
    WriteFile(folder, "program/kernel.cfg");
    WriteFile(folder, "config/TPX/kernel.cfg");
    // The working folder's files are never taken.
    KdTest::ScopedWorkingFolder work(folder.Path());
    folder.Write("init.lua", "");
    // kernel.cfg lies in both folders, so this shows the order; init.lua below lies in the program
    // folder alone and shows the fallback.
    EXPECT_EQ(FindUserFile("kernel.cfg", folder.Path("program")),
              folder.Path("config") / "TPX" / "kernel.cfg");
    EXPECT_EQ(FindUserFile("init.lua", folder.Path("program")), folder.Path("program") / "init.lua");
    // The working folder does hold an init.lua, so an empty result proves that it was not looked
    // at.
    EXPECT_TRUE(FindUserFile("init.lua", folder.Path("elsewhere")).empty());
}

TEST_F(StartupRulesTest, RunningMarkerHoldsItsLockForItsLife) {
    TempFolder folder;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path().string().c_str());
    const auto tryLock = [&](const std::filesystem::path& path) {
        // An flock lock belongs to the open file, not to the process, so a descriptor opened anew
        // conflicts with the marker's even within this test.
        const int fd = ::open(path.c_str(), O_RDWR);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closing gives up the lock again, so a successful probe does not disturb later ones.
        if (fd >= 0)
            ::close(fd);
        return locked;
    };
    std::filesystem::path path;
    {
        RunningMarker marker("TalvoPravikKD700IsRunning.lock");
        path = marker.GetPath();
        EXPECT_EQ(path, folder.Path("TalvoPravikKD700IsRunning.lock"));
        EXPECT_TRUE(marker.IsHeld());
        EXPECT_FALSE(tryLock(path));
        // A second instance starts without the lock.
        RunningMarker second("TalvoPravikKD700IsRunning.lock");
        EXPECT_FALSE(second.IsHeld());
    }
    // The open has no O_CREAT, so success also shows that the marker's end leaves the file in
    // place.
    EXPECT_TRUE(tryLock(path));
}

TEST_F(StartupRulesTest, CacheFolderIsOwnerOnly) {
    TempFolder folder;
    ScopedEnvironment cache("XDG_CACHE_HOME", folder.Path("cache").string().c_str());
    EXPECT_EQ(CacheFolder(), folder.Path("cache") / "TPX");
    // Compares the whole permission set: a single bit for the group or others would fail it.
    EXPECT_EQ(std::filesystem::status(folder.Path("cache") / "TPX").permissions(),
              std::filesystem::perms::owner_all);
}
