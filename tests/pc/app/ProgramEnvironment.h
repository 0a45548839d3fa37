#pragma once

// The process's folders and application for the in-process tests of the
// program's windows, set up once: the settings store is process-wide and
// must find its folder before its first use.

#include "base/model/Model.h"
#include "pc/app/App.h"
#include "tests/pc/wx/NoDisplay.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

class ProgramEnvironment : public ::testing::Environment {
public:
    // settings: the text of "TPX/settings.conf" in the configuration folder
    // at start, no file when empty.
    explicit ProgramEnvironment(std::string settings = {}) : settings_(std::move(settings)) {}

    void SetUp() override {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"}) {
            std::filesystem::create_directories(folder.Path(name));
            setenv(name, folder.Path(name).c_str(), 1);
        }
        if (!settings_.empty()) {
            std::filesystem::create_directories(folder.Path("XDG_CONFIG_HOME") / "TPX");
            std::ofstream(folder.Path("XDG_CONFIG_HOME") / "TPX" / "settings.conf") << settings_;
        }
        static char name[] = "KD700PCSW";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        // As in the program: the library's internal assertions are ignored.
        wxSetAssertHandler(nullptr);
        wxApp::SetInstance(new KD700PCSWApp);
        // A failed start has taken the application with it: nothing is left
        // to end.
        ASSERT_TRUE(wxEntryStart(argc, argv)) << KdGuiTest::NoDisplay();
        entered_ = true;
        wxInitAllImageHandlers();
    }
    void TearDown() override {
        if (!entered_)
            return;
        Model::DeleteInstance();
        wxEntryCleanup();
    }

    KdTest::TempFolder folder;

private:
    std::string settings_;
    bool entered_ = false;
};
