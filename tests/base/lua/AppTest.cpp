/*
 * Runs short scripts against VisuApp and checks its sleep, its panel switches and its starting of
 * programs. The sleep tests swap the waiting function for a recorder, so they take no time and
 * compare the time asked for. The command tests start a real shell script that writes down its
 * arguments, and poll for its file instead of relying on the call to wait.
 */
#include "LuaTestSupport.h"

#include "base/lua/App.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Replaces the wait of VisuApp:Sleep while it lives and adds up its time.
class SleepRecorder {
public:
    SleepRecorder() : previous_(Lua::App::SleepFunction()) {
        Lua::App::SleepFunction() = [this](std::chrono::milliseconds time) { slept += time; };
    }
    // The installed function points to this object and the destructor puts the previous one back;
    // a copy would do that a second time.
    SleepRecorder(const SleepRecorder&) = delete;
    SleepRecorder& operator=(const SleepRecorder&) = delete;
    ~SleepRecorder() { Lua::App::SleepFunction() = previous_; }

    std::chrono::milliseconds slept{0};

private:
    std::function<void(std::chrono::milliseconds)> previous_;
};

TEST(VisuAppSleep, ClampsToAMinute) {
    // Fractions are cut off, so 2.7 waits 2 seconds. Infinity and 1e300 have to be limited before
    // they become an integer.
    const struct {
        const char* argument;
        int seconds;
    } cases[] = {{"100", 60}, {"-5", 0}, {"2.7", 2}, {"60", 60}, {"1e300", 60}, {"-1/0", 0}};
    for (const auto& c : cases) {
        SleepRecorder recorder;
        EngineFixture f;
        LuaEngine::Variables outputs;
        ASSERT_TRUE(f.Run(std::string("VisuApp():Sleep(") + c.argument + ")", outputs)) << f.connector.Text();
        EXPECT_EQ(recorder.slept, std::chrono::seconds(c.seconds)) << c.argument;
    }
}

// NaN compares false with both limits, so clamping cannot catch it; the call fails before any
// wait.
TEST(VisuAppSleep, NanIsAnArgumentError) {
    SleepRecorder recorder;
    EngineFixture f;
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("VisuApp():Sleep(0/0)", outputs));
    EXPECT_THAT(f.connector.Text(),
                ::testing::HasSubstr("VisuApp:Sleep: bad argument #1 (number expected, got nan)"));
    EXPECT_EQ(recorder.slept.count(), 0);
}

TEST(VisuAppPanels, SwitchThroughTheConnector) {
    EngineFixture f;
    LuaEngine::Variables outputs;
    ASSERT_TRUE(f.Run("local a = VisuApp() a:SwitchToVisuPanel() a:SwitchToTransferPanel()", outputs));
    EXPECT_EQ(f.connector.switches, (std::vector<std::string>{"visu", "transfer"}));
}

// A program that writes each argument it receives on a line of its own.
class ExternalCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The script writes to a side file and renames it at the end, so once the record exists it
        // is complete.
        WriteFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + Quoted(record) +
                                ".part && mv " + Quoted(record) + ".part " + Quoted(record) + "\n");
        fs::permissions(recorder, fs::perms::owner_all);
    }

    std::string WaitForRecord() {
        // Gives up after 200 steps of 50 ms, about 10 seconds.
        for (int i = 0; i < 200 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFile(record);
    }

    TempFolder folder;
    // The space in the name makes the test depend on the quotes around the program.
    const fs::path recorder = folder.Path() / "record args.sh";
    const fs::path record = folder.Path() / "record.txt";
    EngineFixture f;
};

TEST_F(ExternalCommand, ArgumentsArriveLiterally) {
    LuaEngine::Variables inputs{{"program", recorder.string()}};
    LuaEngine::Variables outputs{{"v", ""}};
    // A shell would run $(id) and `id` and end the command at the semicolon. Here they arrive as
    // plain text; quotes only group words and are removed.
    ASSERT_TRUE(
        f.Run("v = tostring(VisuApp():ExecuteExternalCommand('\"' .. program .. '\" $(id) ; `id` \"two "
              "words\" ä'))",
              outputs, &inputs));
    EXPECT_EQ(outputs["v"], "true");
    EXPECT_EQ(WaitForRecord(), "$(id)\n;\n`id`\ntwo words\nä\n");
}

TEST_F(ExternalCommand, MissingProgramGivesFalse) {
    LuaEngine::Variables outputs{{"v", ""}, {"w", ""}, {"e", ""}};
    ASSERT_TRUE(f.Run("local a = VisuApp() v = tostring(a:ExecuteExternalCommand('/nonexistent/program x')) "
                      "w = tostring(a:ExecuteExternalCommand('kd-no-such-program-anywhere')) "
                      "e = tostring(a:ExecuteExternalCommand(''))",
                      outputs));
    EXPECT_EQ(outputs["v"], "false");
    EXPECT_EQ(outputs["w"], "false");
    EXPECT_EQ(outputs["e"], "false");
}

TEST_F(ExternalCommand, ProgramsAreFoundOnThePath) {
    LuaEngine::Variables outputs{{"v", ""}};
    ASSERT_TRUE(f.Run("v = tostring(VisuApp():ExecuteExternalCommand('true'))", outputs));
    EXPECT_EQ(outputs["v"], "true");
}

} // namespace
