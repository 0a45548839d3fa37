#include "pc/shell/AppConfig.h"

#include "common/AppModules.h"
#include "pc/shell/SettingsStore.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using KdTest::TempFolder;

// What Python's configparser finds at section/key, the root entries being
// put into a section "root" of their own; "<missing>" when there is none.
std::string PythonIni(const std::filesystem::path& file, const std::string& section, const std::string& key) {
    const std::string command = std::string(KD_PYTHON) +
                                " -c \"import configparser, sys; c = "
                                "configparser.ConfigParser(interpolation=None); c.optionxform = str; "
                                "c.read_string('[root]\\n' + open(sys.argv[1]).read()); "
                                "print(c.get(sys.argv[2], sys.argv[3], fallback='<missing>'))\" '" +
                                file.string() + "' '" + section + "' '" + key + "'";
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
    EXPECT_TRUE(config.WriteUnits(5));
    EXPECT_EQ(PythonIni(UserFile(), "root", "Units"), "");
}

TEST_F(AppConfigTest, ColourNeedsAllThreeChannelsAndKeepsTheLowByte) {
    AppConfig partial = Open("[Colors]\nGrid-red=10\nGrid-green=20\n");
    wxColour colour(1, 2, 3);
    EXPECT_FALSE(partial.ReadColour("Grid", colour));
    EXPECT_EQ(colour, wxColour(1, 2, 3));

    AppConfig full = Open("[Colors]\nGrid-red=300\nGrid-green=20\nGrid-blue=30\n");
    EXPECT_TRUE(full.ReadColour("Grid", colour));
    EXPECT_EQ(colour, wxColour(44, 20, 30, 255));

    EXPECT_TRUE(full.WriteColour("Outline/x", wxColour(1, 2, 3, 4)));
    EXPECT_EQ(PythonIni(UserFile(), "Colors/Outline", "x-green"), "2");
}

TEST_F(AppConfigTest, RectangleNeedsAllFourValues) {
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
    for (const char* path : {"/5", "/4", "/3", "/2", "/1"})
        five.AddFileToHistory(path);
    EXPECT_TRUE(config.SaveRecentList("ArchiveList", five));
    wxFileHistory two;
    for (const char* path : {"/b", "/a"})
        two.AddFileToHistory(path);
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

    EXPECT_TRUE(config.WriteConfigInt("Positions/LogSash", -80));
    EXPECT_EQ(PythonIni(UserFile(), "Positions", "LogSash"), "-80");
    EXPECT_EQ(PythonIni(folder_.Path("system.conf"), "Positions", "LogSash"), "-120");
}

TEST_F(AppConfigTest, ValuesKeepDollarSignsAsText) {
    AppConfig config = Open("");
    EXPECT_TRUE(config.WriteConfigString("LastOpenScanPath", "/scans/$HOME/a"));
    wxString path;
    EXPECT_TRUE(config.ReadConfigString("LastOpenScanPath", path));
    EXPECT_EQ(path, "/scans/$HOME/a");
}

TEST_F(AppConfigTest, UnavailableModuleStaysDisabled) {
    App::RegisterModuleIds();
    AppConfig config = Open("[Modules/kd700_em_data]\nEnable=1\n");
    App::Module module(App::ModuleId::KD700_EM_DATA, ".EM-Sensor", false, false);
    EXPECT_TRUE(config.ReadModuleStates("Modules", module));
    EXPECT_FALSE(module.IsEnabled());
}

TEST(AppConfigSystemFile, FirstXdgConfigFolderWithTheFileWins) {
    TempFolder folder;
    WriteFile(folder, "b/TPX/settings.conf", "Units=Imperial\n");
    WriteFile(folder, "c/TPX/settings.conf", "Units=Metric\n");
    const std::string dirs = "relative:" + folder.Path("a").string() + ":" + folder.Path("b").string() + ":" +
                             folder.Path("c").string();
    {
        KdTest::ScopedEnvironment environment("XDG_CONFIG_DIRS", dirs.c_str());
        EXPECT_EQ(AppConfig::SystemFile(), folder.Path("b") / "TPX" / "settings.conf");
    }
    KdTest::ScopedEnvironment none("XDG_CONFIG_DIRS", folder.Path("a").string().c_str());
    EXPECT_TRUE(AppConfig::SystemFile().empty());
}
