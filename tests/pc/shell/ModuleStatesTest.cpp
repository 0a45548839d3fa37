/*
 * Checks that the enabled flag of a module survives the way through a settings file, and where
 * that file lies by default. SettingsStore opens the file and hands out its configuration, in
 * which WriteModuleStates and ReadModuleStates use one group per module. What was written is also
 * read back as plain text and by Python, so the format is checked apart from wx. The fixture gives
 * each of its tests a temporary folder to work in.
 */
#include "pc/shell/ModuleStates.h"
#include "common/AppModules.h"
#include "pc/shell/SettingsStore.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

using KdTest::TempFolder;

// A missing file gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What Python's configparser reads as a bool at section/key of the file.
std::string PythonIniBool(const std::filesystem::path& file, const std::string& section,
                          const std::string& key) {
    // File, section and key stand in single quotes in the shell command, so none of them may
    // contain one. If the pipe cannot be opened the result is empty, and Python writes its errors
    // to stderr, so both cases show up as a mismatch. The newline from print stays in the result.
    const std::string command = std::string(KD_PYTHON) +
                                " -c \"import configparser, sys; c = configparser.ConfigParser(); "
                                "c.read(sys.argv[1]); print(c.getboolean(sys.argv[2], sys.argv[3]))\" '" +
                                file.string() + "' '" + section + "' '" + key + "'";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    return output;
}

// The group in the file is named after the module id, not after the title given here.
App::Module EmModule(bool available, bool enabled) {
    App::RegisterModuleIds();
    return App::Module(App::ModuleId::KD700_EM_DATA, ".EM-Sensor", available, enabled);
}

class ModuleStatesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initializer_.IsOk());
        ASSERT_FALSE(folder_.Path().empty());
    }
    std::filesystem::path File() const { return folder_.Path() / "TPX" / "settings.conf"; }

    wxInitializer initializer_;
    TempFolder folder_;
};

} // namespace

TEST_F(ModuleStatesFixture, WrittenFlagIsInTheFileAtOnceAndReadsBack) {
    SettingsStore store(File());
    // The store has created the folder by now, with access for its owner only.
    EXPECT_EQ(std::filesystem::status(File().parent_path()).permissions(), std::filesystem::perms::owner_all);
    App::Module written = EmModule(true, true);
    EXPECT_TRUE(WriteModuleStates(store.Config(), "Modules", written));
    // Flushed by the write itself, not by closing the store.
    EXPECT_EQ(ReadText(File()), "[Modules]\n[Modules/kd700_em_data]\nEnable=1\n");
    // An INI reader we did not write sees the same flag.
    EXPECT_EQ(PythonIniBool(File(), "Modules/kd700_em_data", "Enable"), "True\n");

    SettingsStore reopened(File());
    // Starts disabled, so the flag can only become true through the file.
    App::Module read = EmModule(true, false);
    EXPECT_TRUE(ReadModuleStates(reopened.Config(), "Modules", read));
    EXPECT_TRUE(read.IsEnabled());
}

TEST_F(ModuleStatesFixture, ReadingRestoresOnlyWhatTheModuleAllows) {
    struct Case {
        const char* behaviour;
        const char* file; // nullptr: no file at all
        bool available;
        bool found;
        bool enabled;
    } cases[] = {
        {"no stored value leaves the entry alone", nullptr, true, false, false},
        {"stored true enables an available module", "[Modules/kd700_em_data]\nEnable=1\n", true, true, true},
        {"stored true keeps an unavailable module off", "[Modules/kd700_em_data]\nEnable=1\n", false, true,
         false},
        {"stored false", "[Modules/kd700_em_data]\nEnable=0\n", true, true, false},
        {"other module's value is not taken", "[Modules/kd700_filesystem_observer]\nEnable=1\n", true, false,
         false},
        {"unreadable value counts as absent", "[Modules/kd700_em_data]\nEnable=maybe\n", true, false, false},
    };
    for (const Case& c : cases) {
        // All cases share one folder, so the file of the previous case has to go first; removing a
        // file that is not there is no error.
        std::filesystem::remove(File());
        if (c.file != nullptr) {
            std::filesystem::create_directories(File().parent_path());
            // The temporary stream is closed at the end of the statement, so the text is on disk
            // before the store opens the file.
            std::ofstream(File()) << c.file;
        }
        SettingsStore store(File());
        App::Module entry = EmModule(c.available, false);
        wxLogNull quiet; // the unreadable value is reported by the config itself
        // Found and enabled are separate answers: a stored 1 for an unavailable module is found,
        // yet the module stays off.
        EXPECT_EQ(ReadModuleStates(store.Config(), "Modules", entry), c.found) << c.behaviour;
        EXPECT_EQ(entry.IsEnabled(), c.enabled) << c.behaviour;
    }
}

TEST_F(ModuleStatesFixture, EnvironmentVariablesAreNotExpanded) {
    std::filesystem::create_directories(File().parent_path());
    std::ofstream(File()) << "[Paths]\nLast=$HOME/scans\n";
    // By default wx expands $NAME in the values it reads, so the store has to switch that off for
    // the text to come back as stored.
    SettingsStore store(File());
    wxString value;
    EXPECT_TRUE(store.Config().Read("Paths/Last", &value));
    EXPECT_EQ(value, "$HOME/scans");
}

TEST_F(ModuleStatesFixture, FailedFlushIsReported) {
    // The store's folder is a file, so nothing can be written into it.
    std::ofstream(folder_.Path() / "TPX") << "not a folder";
    // Opening a store on such a path must not fail by itself; the error shows in the result of the
    // write.
    SettingsStore store(File());
    wxLogNull quiet;
    EXPECT_FALSE(WriteModuleStates(store.Config(), "Modules", EmModule(true, true)));
}

TEST(SettingsStore, DefaultFileFollowsXdgConfigHome) {
    struct Case {
        const char* behaviour;
        const char* xdg; // nullptr: unset
        const char* expected;
    } cases[] = {
        {"absolute XDG_CONFIG_HOME", "/srv/conf", "/srv/conf/TPX/settings.conf"},
        {"unset falls back to ~/.config", nullptr, "/home/tester/.config/TPX/settings.conf"},
        {"relative path is ignored", "conf", "/home/tester/.config/TPX/settings.conf"},
        {"empty is ignored", "", "/home/tester/.config/TPX/settings.conf"},
    };
    const KdTest::ScopedEnvironment home("HOME", "/home/tester");
    KdTest::ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
    for (const Case& c : cases) {
        // DefaultFile has to look at the environment on each call; a path kept from the first case
        // would fail the later ones.
        xdg.Set(c.xdg);
        EXPECT_EQ(SettingsStore::DefaultFile(), c.expected) << c.behaviour;
    }
}
