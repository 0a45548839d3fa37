/*
 * Checks typed settings read and written over two files, a user file that takes the writes and a
 * system file that only answers. Written values are mostly read back with Python's configparser or
 * as raw bytes, so that an error shared by the program's own reading and writing cannot hide.
 * Open() writes both files and builds the fixture's store and system config, on which the returned
 * AppConfig works until the next Open() replaces them. Later tests put several stores, two
 * processes or a full disk on one file and check that no value is lost.
 */
#include "pc/shell/AppConfig.h"

#include "common/AppModules.h"
#include "pc/shell/SettingsStore.h"
#include "tests/support/Files.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using KdTest::TempFolder;

// What Python's configparser finds at section/key, the root entries being
// put into a section "root" of their own; "<missing>" when there is none.
std::string PythonIni(const std::filesystem::path& file, const std::string& section, const std::string& key) {
    // configparser refuses entries outside a section, hence the [root] line put in front. Without
    // optionxform = str it would lower the case of the keys, and interpolation would trip over a
    // percent sign. Nested groups are sections named by their whole path, such as Colors/Outline.
    // The arguments stand in single quotes for the shell, so none may contain one.
    const std::string command = std::string(KD_PYTHON) +
                                " -c \"import configparser, sys; c = "
                                "configparser.ConfigParser(interpolation=None); c.optionxform = str; "
                                "c.read_string('[root]\\n' + open(sys.argv[1]).read()); "
                                "print(c.get(sys.argv[2], sys.argv[3], fallback='<missing>'))\" '" +
                                file.string() + "' '" + section + "' '" + key + "'";
    // pclose() runs on return and waits for Python to end; if popen() failed, the pointer is null,
    // the loop is skipped and the result is empty.
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Writes a file, making its folders first.
void WriteFile(const TempFolder& folder, const std::string& name, const std::string& text = "") {
    std::filesystem::create_directories(folder.Path(name).parent_path());
    folder.Write(name, text);
}

// The initializer is declared first and so destroyed last: the config objects need a running
// toolkit. The folder likewise outlives the store whose file it holds.
class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initializer_.IsOk()); }

    // A store over the user file with the given text, and a system file.
    AppConfig Open(const std::string& userText, const std::string& systemText = "") {
        folder_.Write("user.conf", userText);
        folder_.Write("system.conf", systemText);
        user_ = std::make_unique<SettingsStore>(UserFile());
        system_ = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxEmptyString,
                                                 wxString::FromUTF8(folder_.Path("system.conf").string()),
                                                 wxCONFIG_USE_GLOBAL_FILE);
        return AppConfig(user_->Config(), system_.get());
    }
    std::filesystem::path UserFile() const { return folder_.Path("user.conf"); }

    wxInitializer initializer_;
    TempFolder folder_;
    std::unique_ptr<SettingsStore> user_;
    std::unique_ptr<wxFileConfig> system_;
};

} // namespace

TEST_F(AppConfigTest, UnitsReadByTextIgnoringCase) {
    // Whatever is not "imperial", in upper or lower case, reads as 0, so feet counts as read and
    // as Metric.
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"imperial", 1}, {"Imperial", 1}, {"Metric", 0}, {"metric", 0}, {"feet", 0}};
    for (const auto& c : cases) {
        AppConfig config = Open(std::string("Units=") + c.stored + "\n");
        int units = 7;
        EXPECT_TRUE(config.ReadUnits(units)) << c.stored;
        EXPECT_EQ(units, c.expected) << c.stored;
    }
    AppConfig config = Open("");
    int units = 7;
    EXPECT_FALSE(config.ReadUnits(units));
    EXPECT_EQ(units, 7);
    EXPECT_TRUE(config.WriteUnits(1));
    EXPECT_EQ(PythonIni(UserFile(), "root", "Units"), "Imperial");
    // A number that names no unit is not refused: the key is stored with an empty value.
    EXPECT_TRUE(config.WriteUnits(5));
    EXPECT_EQ(PythonIni(UserFile(), "root", "Units"), "");
}

TEST_F(AppConfigTest, ColourNeedsAllThreeChannelsAndKeepsTheLowByte) {
    // Grid-blue is missing. The two channels that are there must not reach the caller's colour,
    // neither one already set nor one still unset.
    AppConfig partial = Open("[Colors]\nGrid-red=10\nGrid-green=20\n");
    wxColour colour(1, 2, 3);
    EXPECT_FALSE(partial.ReadColour("Grid", colour));
    EXPECT_EQ(colour, wxColour(1, 2, 3));
    wxColour unset;
    EXPECT_FALSE(partial.ReadColour("Grid", unset));
    EXPECT_FALSE(unset.IsOk());

    AppConfig full = Open("[Colors]\nGrid-red=300\nGrid-green=20\nGrid-blue=30\n");
    EXPECT_TRUE(full.ReadColour("Grid", colour));
    // 300 is 0x12C; its low byte 0x2C is 44. No alpha is stored, so the colour comes back opaque.
    EXPECT_EQ(colour, wxColour(44, 20, 30, 255));

    EXPECT_TRUE(full.WriteColour("Outline/x", wxColour(1, 2, 3, 4)));
    EXPECT_EQ(PythonIni(UserFile(), "Colors/Outline", "x-green"), "2");
}

TEST_F(AppConfigTest, RectangleNeedsAllFourValues) {
    // MainFrame-h is missing, so the caller's rectangle stays whole instead of taking three new
    // values.
    AppConfig partial = Open("[Positions]\nMainFrame-x=1\nMainFrame-y=2\nMainFrame-w=3\n");
    wxRect rect(9, 9, 9, 9);
    EXPECT_FALSE(partial.ReadMainFrameRect(rect));
    EXPECT_EQ(rect, wxRect(9, 9, 9, 9));

    EXPECT_TRUE(partial.WriteMainFrameRect(wxRect(-5, 6, 700, 500)));
    EXPECT_EQ(PythonIni(UserFile(), "Positions", "MainFrame-x"), "-5");
    EXPECT_EQ(PythonIni(UserFile(), "Positions", "MainFrame-h"), "500");
    EXPECT_TRUE(partial.ReadMainFrameRect(rect));
    EXPECT_EQ(rect, wxRect(-5, 6, 700, 500));
}

TEST_F(AppConfigTest, RecentListStopsAtTheFirstMissingEntry) {
    // Loading counts down from RecentCount, because AddFileToHistory() puts each path in front and
    // the newest, Recent1, has to come last. Here Recent3 is added, Recent2 is missing and ends
    // the load with false, and Recent1 is never reached, so /c alone is in the list.
    AppConfig gap = Open("[ArchiveList]\nRecentCount=3\nRecent3=/c\nRecent1=/a\n");
    wxFileHistory list;
    EXPECT_FALSE(gap.LoadRecentList("ArchiveList", list));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetHistoryFile(0), "/c");

    AppConfig none = Open("");
    wxFileHistory empty;
    EXPECT_TRUE(none.LoadRecentList("ArchiveList", empty));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST_F(AppConfigTest, ShorterRecentListLeavesOldEntriesThatTheCountHides) {
    AppConfig config = Open("");
    wxFileHistory five;
    // The last path added is the newest, so /1 becomes Recent1 and /5 becomes Recent5.
    for (const char* path : {"/5", "/4", "/3", "/2", "/1"})
        five.AddFileToHistory(path);
    EXPECT_TRUE(config.SaveRecentList("ArchiveList", five));
    wxFileHistory two;
    for (const char* path : {"/b", "/a"})
        two.AddFileToHistory(path);
    // Overwrites Recent1 with /a, Recent2 with /b and the count with 2. Recent3 to Recent5 keep
    // their old paths, which a load starting at 2 never sees.
    EXPECT_TRUE(config.SaveRecentList("ArchiveList", two));
    EXPECT_EQ(PythonIni(UserFile(), "ArchiveList", "Recent5"), "/5");
    EXPECT_EQ(PythonIni(UserFile(), "ArchiveList", "RecentCount"), "2");

    wxFileHistory loaded;
    EXPECT_TRUE(config.LoadRecentList("ArchiveList", loaded));
    ASSERT_EQ(loaded.GetCount(), 2u);
    EXPECT_EQ(loaded.GetHistoryFile(0), "/a");
    EXPECT_EQ(loaded.GetHistoryFile(1), "/b");
}

TEST_F(AppConfigTest, SystemFileAnswersWhatTheUserLacksAndIsNeverWritten) {
    AppConfig config = Open("Units=Metric\n", "Units=Imperial\nNoDisclaimer=1\n[Positions]\nLogSash=-120\n");
    int units = -1;
    EXPECT_TRUE(config.ReadUnits(units));
    EXPECT_EQ(units, 0);
    bool noDisclaimer = false;
    EXPECT_TRUE(config.ReadConfigBool("NoDisclaimer", noDisclaimer));
    EXPECT_TRUE(noDisclaimer);
    int sash = 0;
    EXPECT_TRUE(config.ReadConfigInt("Positions/LogSash", sash));
    EXPECT_EQ(sash, -120);

    // From here on the user's -80 hides the system's -120, which stays in its file.
    EXPECT_TRUE(config.WriteConfigInt("Positions/LogSash", -80));
    EXPECT_EQ(PythonIni(UserFile(), "Positions", "LogSash"), "-80");
    EXPECT_EQ(PythonIni(folder_.Path("system.conf"), "Positions", "LogSash"), "-120");
}

TEST_F(AppConfigTest, ValuesKeepDollarSignsAsText) {
    AppConfig config = Open("");
    // wxConfigBase replaces $NAME by the environment's value on reading unless this is switched
    // off; with it on, another path could come back than was stored.
    EXPECT_TRUE(config.WriteConfigString("LastOpenScanPath", "/scans/$HOME/a"));
    wxString path;
    EXPECT_TRUE(config.ReadConfigString("LastOpenScanPath", path));
    EXPECT_EQ(path, "/scans/$HOME/a");
}

TEST_F(AppConfigTest, UnavailableModuleStaysDisabled) {
    App::RegisterModuleIds();
    AppConfig config = Open("[Modules/kd700_em_data]\nEnable=1\n");
    App::Module module(App::ModuleId::KD700_EM_DATA, ".EM-Sensor", false, false);
    // The entry is found and read, hence true, but a stored Enable=1 does not switch on a module
    // that is not available.
    EXPECT_TRUE(config.ReadModuleStates("Modules", module));
    EXPECT_FALSE(module.IsEnabled());
}

// Two program windows: each holds a store of its own over the one file and
// reads what it shows at start.
TEST_F(AppConfigTest, TwoWindowsKeepEachOthersValues) {
    AppConfig first =
        Open("ArchivePath=/archive/old\nSelectedArchiveProject=Bridge\n[Positions]\nLogSash=-100\n");
    SettingsStore secondStore(UserFile());
    AppConfig second(secondStore.Config(), nullptr);
    wxString firstPath;
    wxString secondPath;
    wxString secondProject;
    // What each window reads here is what its later writes are compared with: a value equal to the
    // one it last knew is not a change.
    ASSERT_TRUE(first.ReadConfigString("ArchivePath", firstPath));
    ASSERT_TRUE(second.ReadConfigString("ArchivePath", secondPath));
    ASSERT_TRUE(second.ReadConfigString("SelectedArchiveProject", secondProject));

    // The first window picks another archive; the second meanwhile stores a
    // key of its own.
    EXPECT_TRUE(first.WriteConfigString("ArchivePath", "/archive/new"));
    EXPECT_TRUE(second.WriteConfigInt("Positions/LogSash", -240));
    EXPECT_EQ(PythonIni(UserFile(), "root", "ArchivePath"), "/archive/new");
    EXPECT_EQ(PythonIni(UserFile(), "Positions", "LogSash"), "-240");

    // Each reads what the other wrote.
    EXPECT_TRUE(first.WriteConfigString("LastOpenScanPath", "/scans"));
    wxString scans;
    int sash = 0;
    EXPECT_TRUE(second.ReadConfigString("LastOpenScanPath", scans));
    EXPECT_EQ(scans, "/scans");
    EXPECT_TRUE(first.ReadConfigInt("Positions/LogSash", sash));
    EXPECT_EQ(sash, -240);

    // The second window closes and stores what it shows: the archive and
    // project it read at start, which it did not change, go nowhere; the
    // file is not even written.
    const auto before = std::filesystem::last_write_time(UserFile());
    const std::string bytes = KdTest::ReadFile(UserFile());
    // secondPath is still /archive/old while the file says /archive/new. As the second window
    // never changed it, the call succeeds without writing.
    EXPECT_TRUE(second.WriteConfigString("ArchivePath", secondPath));
    EXPECT_TRUE(second.WriteConfigString("SelectedArchiveProject", secondProject));
    EXPECT_TRUE(second.WriteConfigInt("Positions/LogSash", -240));
    EXPECT_EQ(KdTest::ReadFile(UserFile()), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(UserFile()), before);

    // The first closes: its archive and the second's key both stay.
    EXPECT_TRUE(first.WriteConfigString("ArchivePath", "/archive/new"));
    EXPECT_TRUE(first.WriteConfigBool("LargePreviews", true));
    EXPECT_EQ(PythonIni(UserFile(), "root", "ArchivePath"), "/archive/new");
    EXPECT_EQ(PythonIni(UserFile(), "root", "SelectedArchiveProject"), "Bridge");
    EXPECT_EQ(PythonIni(UserFile(), "root", "LargePreviews"), "1");
    EXPECT_EQ(PythonIni(UserFile(), "Positions", "LogSash"), "-240");
    // Destroys the first store, which must not write older values back on its way out; first is
    // not to be used after this.
    user_.reset();
    EXPECT_EQ(PythonIni(UserFile(), "root", "ArchivePath"), "/archive/new");
    EXPECT_EQ(PythonIni(UserFile(), "Positions", "LogSash"), "-240");
}

// Another program (a second window, a user's editor) replaced the file: this
// store reads the new values, and its write changes only its own value of the
// file as it is then, its comments and its permissions kept.
TEST_F(AppConfigTest, AWriteChangesOnlyItsOwnValueOfTheFileAsItIsThen) {
    AppConfig config = Open("Units=Metric\n");
    int sash = 0;
    EXPECT_FALSE(config.ReadConfigInt("Positions/LogSash", sash));
    folder_.Write("user.conf.new", "Units=Imperial\n# kept\n[Positions]\nLogSash=-30\n");
    std::filesystem::permissions(folder_.Path("user.conf.new"), std::filesystem::perms(0600));
    // A rename swaps in a whole new file at once, so a store that went on with what it had loaded
    // would miss the new values.
    std::filesystem::rename(folder_.Path("user.conf.new"), UserFile());
    EXPECT_TRUE(config.ReadConfigInt("Positions/LogSash", sash));
    EXPECT_EQ(sash, -30);
    EXPECT_TRUE(config.WriteConfigString("LastOpenScanPath", "/scans"));
    const std::string text = KdTest::ReadFile(UserFile());
    EXPECT_NE(text.find("# kept"), std::string::npos) << text;
    EXPECT_EQ(PythonIni(UserFile(), "root", "Units"), "Imperial");
    EXPECT_EQ(PythonIni(UserFile(), "root", "LastOpenScanPath"), "/scans");
    EXPECT_EQ(std::filesystem::status(UserFile()).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(KdTest::FolderNames(folder_.Path()),
              (std::vector<std::string>{"system.conf", "user.conf", "user.conf.lock"}));
}

// Two processes writing at once, each a key after another: the lock makes
// each merge onto the other's last file, so that no key is lost.
TEST_F(AppConfigTest, TwoProcessesWritingAtOnceLoseNoKey) {
    Open("NoDisclaimer=1\n");
    constexpr int Keys = 40;
    // Runs once in each process, after the fork, so the two writers share the file but no store.
    const auto writeKeys = [&](const char* group) {
        SettingsStore store(UserFile());
        AppConfig config(store.Config(), nullptr);
        bool written = true;
        // The write stands left of &&, so a failed one does not keep the later keys from being
        // written.
        for (int n = 0; n < Keys; ++n)
            written = config.WriteConfigInt(wxString::Format("%s/Key%d", group, n), n) && written;
        return written;
    };
    const pid_t child = ::fork();
    // _exit() ends the child without destructors or exit handlers; it would otherwise go on
    // running tests and remove the folder the parent still uses.
    if (child == 0)
        ::_exit(writeKeys("Child") ? 0 : 1);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(writeKeys("Parent"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A new store starts from what is in the file. Each group must have all 40 keys; the first,
    // middle and last, 0, 20 and 39, are then also read by Python.
    SettingsStore reread(UserFile());
    for (const char* group : {"Child", "Parent"}) {
        reread.Config().SetPath(wxString("/") + group);
        EXPECT_EQ(reread.Config().GetNumberOfEntries(), static_cast<size_t>(Keys)) << group;
    }
    reread.Config().SetPath("/");
    for (const char* group : {"Child", "Parent"})
        for (int n : {0, Keys / 2, Keys - 1})
            EXPECT_EQ(PythonIni(UserFile(), group, "Key" + std::to_string(n)), std::to_string(n))
                << group << n;
    EXPECT_EQ(PythonIni(UserFile(), "root", "NoDisclaimer"), "1");
}

namespace {

constexpr const char* OldSettings = "ArchivePath=/archive/old\n[Positions]\nLogSash=-100\n";

// Three writes onto a disk without room: each fails, the file stays byte for
// byte, nothing is left beside it, the toolkit logs nothing, and the user is
// told once, with the system's reason.
bool WritesFailOnTheOldFile(const std::filesystem::path& file, const std::vector<std::string>& names,
                            const std::string& reason) {
    SettingsStore store(file);
    AppConfig config(store.Config(), nullptr);
    std::vector<std::string> told;
    store.SetFailureNotice([&](const std::string& why) { told.push_back(why); });
    // SetActiveTarget() hands back the former target, which the caller then owns. The first delete
    // frees the old one and the one below frees this buffer, so the buffer has to be read in
    // between.
    auto* log = new wxLogBuffer;
    delete wxLog::SetActiveTarget(log);
    const std::string big(256 * 1024, 'x');
    // The first value is far too large for the 64 KiB the callers allow. It stays with the store
    // after its failure and is tried again with each later write, so the two short values fail as
    // well.
    const bool failed = !config.WriteConfigString("ArchivePath", wxString::FromUTF8(big)) &&
                        !config.WriteConfigInt("Positions/LogSash", -7) &&
                        !config.WriteConfigBool("LargePreviews", true);
    const bool quiet = log->GetBuffer().empty();
    delete wxLog::SetActiveTarget(nullptr);
    const bool toldOnce = told.size() == 1 && told[0] == store.WriteFailure() &&
                          told[0] == "Cannot write \"" + file.string() + "\": " + reason;
    if (!(failed && quiet && toldOnce && KdTest::ReadFile(file) == OldSettings &&
          KdTest::FolderNames(file.parent_path()) == names)) {
        std::fprintf(stderr, "failed %d quiet %d told %zu: %s\n", failed, quiet, told.size(),
                     store.WriteFailure().c_str());
        return false;
    }
    return true;
}

} // namespace

TEST_F(AppConfigTest, FailedWriteKeepsTheOldFileAndIsToldOnce) {
    // A small disk, filled up.
    const std::filesystem::path folder = folder_.Path("disk");
    std::filesystem::create_directory(folder);
    std::optional<KdTest::SmallDisk> disk;
    if (KdTest::MountSmallDiskIfWanted(disk, true, folder, "64k")) {
        const std::filesystem::path file = folder / "settings.conf";
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the disk fills up.
        std::ofstream(file) << OldSettings;
        {
            std::ofstream filler(folder / "filler", std::ios::binary);
            const std::string block(1024, '\0');
            // Each block is flushed, as a buffered write would seem to succeed on a full disk. A
            // failed flush marks the stream, and the next write ends the loop.
            while (filler.write(block.data(), block.size()))
                filler.flush();
        }
        EXPECT_TRUE(WritesFailOnTheOldFile(file, {"filler", "settings.conf", "settings.conf.lock"},
                                           "No space left on device"));
    }
    // Files limited to fewer bytes than the new one, SIGXFSZ ignored.
    const std::filesystem::path file = folder_.Path("limited") / "settings.conf";
    std::filesystem::create_directory(file.parent_path());
    std::ofstream(file) << OldSettings;
    // The limit of 64 KiB stands against a value of 256 KiB. No small disk is needed, so this part
    // runs even where none can be mounted.
    EXPECT_TRUE(KdTest::RunWithFileSizeLimit(64 * 1024, [&] {
        return WritesFailOnTheOldFile(file, {"settings.conf", "settings.conf.lock"}, "File too large");
    }));
}

// The values a failed flush could not store stay with the store and go with
// the next flush that has room.
TEST_F(AppConfigTest, ValuesOfAFailedWriteGoWithTheNextOne) {
    const std::filesystem::path folder = folder_.Path("disk");
    std::filesystem::create_directory(folder);
    // Declared before the store, so that the disk is released after the store on it is gone.
    std::optional<KdTest::SmallDisk> disk;
    if (!KdTest::MountSmallDiskIfWanted(disk, true, folder, "64k"))
        GTEST_SKIP() << "no small disk here";
    const std::filesystem::path file = folder / "settings.conf";
    std::ofstream(file) << OldSettings;
    SettingsStore store(file);
    AppConfig config(store.Config(), nullptr);
    int told = 0;
    store.SetFailureNotice([&](const std::string&) { ++told; });
    // 128 KiB cannot fit on the 64 KiB disk. The short value after it fails too, since the long
    // one is still waiting and goes with it.
    EXPECT_FALSE(config.WriteConfigString("ArchivePath", wxString(wxUniChar('x'), 128 * 1024)));
    EXPECT_FALSE(config.WriteConfigBool("LargePreviews", true));
    EXPECT_EQ(KdTest::ReadFile(file), OldSettings);
    EXPECT_FALSE(store.WriteFailure().empty());
    // The short path takes the place of the waiting long one. Now everything fits, so the waiting
    // LargePreviews is stored as well and the failure text is cleared.
    EXPECT_TRUE(config.WriteConfigString("ArchivePath", "/archive/new"));
    EXPECT_TRUE(store.WriteFailure().empty());
    EXPECT_EQ(PythonIni(file, "root", "ArchivePath"), "/archive/new");
    EXPECT_EQ(PythonIni(file, "root", "LargePreviews"), "1");
    EXPECT_EQ(PythonIni(file, "Positions", "LogSash"), "-100");
    // A new failure is told again.
    EXPECT_FALSE(config.WriteConfigString("ArchivePath", wxString(wxUniChar('y'), 128 * 1024)));
    // The first failure was told once, not again for LargePreviews; the success in between made
    // the next one new, so the count is 2.
    EXPECT_EQ(told, 2);
}

TEST(AppConfigSystemFile, FirstXdgConfigFolderWithTheFileWins) {
    TempFolder folder;
    WriteFile(folder, "b/TPX/settings.conf", "Units=Imperial\n");
    WriteFile(folder, "c/TPX/settings.conf", "Units=Metric\n");
    // The order decides: the relative entry and a give no file, b gives one and wins, and c comes
    // too late.
    const std::string dirs = "relative:" + folder.Path("a").string() + ":" + folder.Path("b").string() + ":" +
                             folder.Path("c").string();
    {
        KdTest::ScopedEnvironment environment("XDG_CONFIG_DIRS", dirs.c_str());
        EXPECT_EQ(AppConfig::SystemFile(), folder.Path("b") / "TPX" / "settings.conf");
    }
    KdTest::ScopedEnvironment none("XDG_CONFIG_DIRS", folder.Path("a").string().c_str());
    EXPECT_TRUE(AppConfig::SystemFile().empty());
}
