/*
 * Drives the ProcessChain object from Lua scripts and compares what the scripts see with what the
 * model behind it holds. The fixture opens a generated scan in a Model and hands that model to the
 * recording connector, through which the script object reaches it. Accepted calls are checked from
 * both sides, by the script's getter and by the model's own; refused calls must raise an error and
 * leave a snapshot of the parameters equal. The tests at the end use no model and look at the
 * object itself.
 */
#include "LuaTestSupport.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "common/JsonText.h"
#include "tests/support/Paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>

namespace {

// The processing parameters as the model holds them, to show what a script
// changed or left alone.
struct Parameters {
    float permittivity;
    int timeZero;
    int migration;
    int bgRemoval;
    int autoGain;
    bool smoothing;
    bool bistatic;
    // Whole thousandths of the unit that scripts use: a script's 0.0555 is held as 55 and read
    // back as 0.055.
    int antennaOffset;
    std::string overlays;
    std::string config;

    // Copies every value, so the snapshot does not follow later changes of the model.
    explicit Parameters(const ModelBase& m)
        : permittivity(m.GetPermittivity()), timeZero(m.GetTimeZero()), migration(m.GetMigrationAlgorithm()),
          bgRemoval(m.GetBgRemovalMode()), autoGain(m.GetAutoGainMode()), smoothing(m.GetObjectSmoothing()),
          bistatic(m.GetUseBistaticCorrection()), antennaOffset(m.GetAntennaOffset()),
          overlays(m.GetOverlays()), config(m.GetConfigString()) {}
    // Compares member by member and exactly, floats included. A new field takes part by itself,
    // but the constructor must fill it.
    bool operator==(const Parameters&) const = default;
};

// A model without windows over a quick scan of our generator (one direction
// keeps each change cheap; enough samples for the largest time zero),
// reached by scripts through the recording connector. The process-wide processing configuration
// is put back afterwards.
class ProcessChainScript : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        // The script's normal output is discarded by the shell; only the exit status matters here.
        CommandOutput(std::string(KD_PYTHON) + " " + Quoted(KdTest::SourcePath("tools/make_zscan.py")) +
                          " scan " + Quoted(scanFile) + " --kind quick --samples 208 --ascans 16 >/dev/null",
                      &status);
        ASSERT_EQ(status, 0);
        // Comes before OpenScan, so that rendering is already off when the scan is opened.
        model.SetRenderingEnabled(false, false);
        model.OpenScan(scanFile, false);
        // Must be read before any script runs, since TearDown puts this text back for the tests
        // that follow in the same process.
        savedConfig = model.GetConfigString();
        // The connector keeps a plain pointer. The model is declared before the fixture that holds
        // the connector, so it is destroyed after it.
        f.connector.model = &model;
    }
    void TearDown() override { model.SetConfigString(savedConfig); }

    // Runs the script with a ProcessChain object "k" and gives the global
    // "answer"; the run must succeed.
    std::string Answer(const std::string& script) {
        LuaEngine::Variables outputs{{"answer", ""}};
        // A fatal assertion needs a function that returns void, so a failed run is only recorded
        // here and the empty answer goes back to the caller.
        EXPECT_TRUE(f.Run("local k = ProcessChain() " + script, outputs)) << script << "\n"
                                                                          << f.connector.Text();
        return outputs["answer"];
    }

    TempFolder folder;
    // Built from the folder's path, so it must stay declared after the folder.
    const std::string scanFile = (folder.Path() / "quick.zscan").string();
    Model model;
    std::string savedConfig;
    EngineFixture f;
};

// Numbers outside the range end at its nearest limit, minus infinity included, and 1e300 gives 199
// although it fits no int. Fractions are cut off, not rounded: 12.7 becomes 12. Words are matched
// without regard to case, and several may mean the same setting, as 'stolt' and 'FK' both give 0.
// Switches follow Lua's truth rules, so 1 turns one on and nil turns it off.
TEST_F(ProcessChainScript, ValuesAreClampedAndWordsTranslated) {
    const struct {
        // Some rows first choose another value, so that a stored 0 must come from the second call
        // and not from the state before it.
        const char* set;
        const char* get;
        // Getters of named modes return two values, the script's word and a display name, which
        // are joined with "|": 'progressive' reads back as "progressive|Deep".
        const char* answer;
        // Takes a pointer to any of the model's getters, whatever number type or bool it returns,
        // and converts the result to double so that one table serves them all.
        std::function<double(const ModelBase&)> read;
        double stored;
    } cases[] = {
        {"k:SetConcrete(20)", "GetPermittivity", "12", &ModelBase::GetPermittivity, 12.0},
        {"k:SetConcrete(0.1)", "GetPermittivity", "0.5", &ModelBase::GetPermittivity, 0.5},
        {"k:SetPermittivity(-1/0)", "GetPermittivity", "0.5", &ModelBase::GetPermittivity, 0.5},
        {"k:SetPermittivity(9.25)", "GetPermittivity", "9.25", &ModelBase::GetPermittivity, 9.25},
        {"k:SetTimeZero(-3)", "GetTimeZero", "0", &ModelBase::GetTimeZero, 0},
        {"k:SetTimeZero(250)", "GetTimeZero", "199", &ModelBase::GetTimeZero, 199},
        {"k:SetFocusOffset(1e300)", "GetTimeZero", "199", &ModelBase::GetTimeZero, 199},
        {"k:SetFocusOffset(12.7)", "GetTimeZero", "12", &ModelBase::GetTimeZero, 12},
        {"k:SetAntennaOffset(0.0555)", "GetAntennaOffset", "0.055", &ModelBase::GetAntennaOffset, 55},
        {"k:SetAntennaOffset(1)", "GetAntennaOffset", "0.2", &ModelBase::GetAntennaOffset, 200},
        {"k:SetAntennaOffset(-2)", "GetAntennaOffset", "0", &ModelBase::GetAntennaOffset, 0},
        {"k:SetFilterType('median') k:SetFilterType('Classify')", "GetBgRemovalMode", "classify|Selective",
         &ModelBase::GetBgRemovalMode, 0},
        {"k:SetFilterType('median') k:SetBgRemovalMode('SELECTIVE')", "GetBgRemovalMode",
         "classify|Selective", &ModelBase::GetBgRemovalMode, 0},
        {"k:SetBgRemovalMode('median')", "GetBgRemovalMode", "median|Median", &ModelBase::GetBgRemovalMode,
         1},
        {"k:SetBgRemovalMode('HighPass')", "GetBgRemovalMode", "highpass|High pass",
         &ModelBase::GetBgRemovalMode, 2},
        {"k:SetBgRemovalMode('surface')", "GetBgRemovalMode", "surface|.Surface",
         &ModelBase::GetBgRemovalMode, 4},
        {"k:SetMigrationAlgorithm('kirchhoff') k:SetMigrationAlgorithm('stolt')", "GetMigrationAlgorithm",
         "fast|Fast", &ModelBase::GetMigrationAlgorithm, 0},
        {"k:SetFocusType('FK')", "GetMigrationAlgorithm", "fast|Fast", &ModelBase::GetMigrationAlgorithm, 0},
        {"k:SetFocusType('Advanced')", "GetMigrationAlgorithm", "advanced|Advanced",
         &ModelBase::GetMigrationAlgorithm, 1},
        {"k:SetAutogainMode('Progressive')", "GetAutogainMode", "progressive|Deep",
         &ModelBase::GetAutoGainMode, 1},
        {"k:SetAutogainMode('progressive') k:SetAutogainMode('standard')", "GetAutogainMode",
         "standard|Standard", &ModelBase::GetAutoGainMode, 0},
        {"k:UseObjectSmoothing(true)", "GetUseMorphologicalOperations", "true",
         &ModelBase::GetObjectSmoothing, 1},
        {"k:UseMorphologicalOperations(nil)", "GetUseMorphologicalOperations", "false",
         &ModelBase::GetObjectSmoothing, 0},
        {"k:UseBistaticCorrection(1)", "GetUseBistaticCorrection", "true",
         &ModelBase::GetUseBistaticCorrection, 1},
        {"k:UseBistaticCorrection(false)", "GetUseBistaticCorrection", "false",
         &ModelBase::GetUseBistaticCorrection, 0},
    };
    // The model keeps its values from row to row, so each row must set everything that it checks.
    for (const auto& c : cases) {
        // The table constructor collects all results of the getter. Each is turned into a string
        // first because table.concat refuses booleans.
        const std::string answer =
            Answer(std::string(c.set) + " local r = {k:" + c.get +
                   "()} for i, v in ipairs(r) do r[i] = tostring(v) end answer = table.concat(r, '|')");
        EXPECT_EQ(answer, c.answer) << c.set;
        EXPECT_FLOAT_EQ(c.read(model), c.stored) << c.set;
    }
}

// What the script set reaches the scan file through the model's stored
// settings, read back by h5py.
TEST_F(ProcessChainScript, SettingsReachTheFile) {
    Answer("k:SetConcrete(9.5) k:SetTimeZero(7) k:SetFocusType('advanced') k:SetFilterType('highpass') "
           "k:SetAutogainMode('progressive') k:UseObjectSmoothing(true) "
           "k:SetOverlays('[{\"Name\": \"Screed\", \"Thickness\": 0.05, \"Permittivity\": 4, \"Enabled\": "
           "true}]')");
    // The file is read by another process below, so the settings must have been written to it by
    // then.
    ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
    int status = 0;
    // The Python code stands in double quotes for the shell and therefore uses only single quotes
    // itself. The quoted path after it arrives as sys.argv[1].
    const std::string stored = CommandOutput(
        std::string(KD_PYTHON) +
            " -c \"import h5py, json, sys; "
            "a = json.loads(h5py.File(sys.argv[1], 'r')['UserSettings/Application'][()].decode('utf-8')); "
            "sys.stdout.write(json.dumps(a['Processing']))\" " +
            Quoted(scanFile),
        &status);
    ASSERT_EQ(status, 0);
    const Json::Value processing = ParseJsonText(stored);
    EXPECT_DOUBLE_EQ(processing["Permittivity"].asDouble(), 9.5);
    EXPECT_EQ(processing["TimeZero"].asInt(), 7);
    // The file uses names of its own: the script's 'advanced' is stored as "Kirchhoff", and
    // further down 'progressive' is stored as "Deep".
    EXPECT_EQ(processing["MigrationAlgorithm"].asString(), "Kirchhoff");
    EXPECT_EQ(processing["BgRemovalMode"].asString(), "High pass");
    EXPECT_EQ(processing["AutoGainMode"].asString(), "Deep");
    EXPECT_TRUE(processing["ObjectSmoothing"].asBool());
    // Fatal, because the next checks read the first overlay.
    ASSERT_EQ(processing["Overlays"].size(), 1u);
    EXPECT_EQ(processing["Overlays"][0]["Name"].asString(), "Screed");
    EXPECT_DOUBLE_EQ(processing["Overlays"][0]["Thickness"].asDouble(), 0.05);
}

TEST_F(ProcessChainScript, ConfigurationTextRoundTrips) {
    // The text must come back character for character, spaces included, and not as JSON written
    // anew.
    Answer(R"(k:SetConfigString('{"Global": {"DepthOffset": 0.02}}'))");
    const std::string config = model.GetConfigString();
    EXPECT_EQ(config, R"({"Global": {"DepthOffset": 0.02}})");
    // This call makes a new ProcessChain object, which still sees the text set through the earlier
    // one. Setting the same text and calling ReadConfig must not alter it.
    EXPECT_EQ(Answer("local before = k:GetConfigString() k:SetConfigString(before) k:ReadConfig() "
                     "answer = tostring(k:GetConfigString() == before)"),
              "true");
    EXPECT_EQ(model.GetConfigString(), config);
}

TEST_F(ProcessChainScript, ConfigurationFileIsLoadedByItsPath) {
    // The space and the non-ASCII letter check that the path gets from the script to the file
    // system unchanged.
    WriteFile(folder.Path() / "kernel ä.cfg", R"({"Global": {"DepthOffset": 0.03}})");
    EXPECT_EQ(Answer("k:LoadConfigFile('" + (folder.Path() / "kernel ä.cfg").string() +
                     "') answer = k:GetConfigString()"),
              R"({"Global": {"DepthOffset": 0.03}})");
}

TEST_F(ProcessChainScript, RefusedValuesRaiseAndLeaveTheModelAlone) {
    // Messages show the word in lower case, so 'ZigZag' is reported as (zigzag). Display names are
    // not accepted as words: 'Deep' is refused although 'progressive' is shown under that name.
    // Methods that set the same thing share one message, so SetMigrationAlgorithm reports as
    // SetFocusType. Infinity is clamped, but NaN has no nearest limit and is refused.
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"k:SetOverlays('{}')", "Lua::ProcessChain::SetOverlays: failed to set new overlays string!"},
        {R"(k:SetOverlays('[{"Thickness": 0.01, "Permittivity": -4}]'))",
         "Lua::ProcessChain::SetOverlays: failed to set new overlays string!"},
        {"k:SetConfigString('{ not json')",
         "Lua::ProcessChain::SetConfigString: failed to set new config string!"},
        {"k:LoadConfigFile('/nonexistent/kernel.cfg')",
         "Lua::ProcessChain::LoadConfigFile: failed to load new config file!"},
        // Neither waits for a writer nor reads the kernel's files.
        {"k:LoadConfigFile('{folder}/pipe')",
         "Lua::ProcessChain::LoadConfigFile: failed to load new config file!"},
        {"k:LoadConfigFile('/proc/self/environ')",
         "Lua::ProcessChain::LoadConfigFile: failed to load new config file!"},
        {"k:SetFocusType('ZigZag')", "Lua::Model::SetFocusType: invalid type! (zigzag)"},
        {"k:SetMigrationAlgorithm('')", "Lua::Model::SetFocusType: invalid type! ()"},
        {"k:SetAutogainMode('Deep')", "Lua::Model::SetAutogainMode: invalid mode! (deep)"},
        {"k:SetFilterType('high pass')", "Lua::Model::SetFilterType: invalid mode! (high pass)"},
        {"k:SetBgRemovalMode('none')", "Lua::Model::SetFilterType: invalid mode! (none)"},
        {"k:SetConcrete(0/0)", "ProcessChain:SetConcrete: bad argument #1 (number expected, got nan)"},
        {"k:SetPermittivity(0/0)",
         "ProcessChain:SetPermittivity: bad argument #1 (number expected, got nan)"},
        {"k:SetTimeZero(0/0)", "ProcessChain:SetTimeZero: bad argument #1 (number expected, got nan)"},
        {"k:SetFocusOffset(-(0/0))",
         "ProcessChain:SetFocusOffset: bad argument #1 (number expected, got nan)"},
        {"k:SetAntennaOffset(0/0)",
         "ProcessChain:SetAntennaOffset: bad argument #1 (number expected, got nan)"},
    };
    // Gives the overlays and the configuration known contents, so that a refused call that emptied
    // them or put others in their place would show up in the comparison.
    ASSERT_TRUE(model.SetOverlays(R"([{"Name": "Tiles", "Thickness": 0.01, "Permittivity": 6}])"));
    ASSERT_TRUE(model.SetConfigString(R"({"Global": {"DepthOffset": 0.04}})"));
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened this path would hang the test.
    ASSERT_EQ(::mkfifo((folder.Path() / "pipe").c_str(), 0600), 0);
    // Every row is compared with this one snapshot, taken after the values above were set.
    const Parameters before(model);
    for (const auto& c : cases) {
        // The connector gathers the text of all runs, and the checks below concern this row's run
        // alone.
        f.connector.printed.clear();
        LuaEngine::Variables outputs;
        std::string call = c.call;
        // The folder's path is known only at run time, so the table holds a mark for it; 8 is the
        // length of "{folder}".
        if (const std::size_t at = call.find("{folder}"); at != std::string::npos)
            call.replace(at, 8, folder.Path().string());
        EXPECT_FALSE(f.Run("local k = ProcessChain() " + call, outputs)) << c.call;
        EXPECT_THAT(f.connector.Text(), ::testing::StartsWith("Lua error (runtime error): ")) << c.call;
        // Only the end is compared, because the chunk name before it quotes the script and is
        // shortened when that is long. The line is 1 since each script is a single line.
        EXPECT_THAT(f.connector.Text(), ::testing::EndsWith(std::string(":1: ") + c.error + "\n")) << c.call;
        EXPECT_TRUE(Parameters(model) == before) << c.call;
    }
}

// The connector's model is null here. Each of the three method calls logs one line and the run
// still succeeds; even the unknown word raises no error, so the model is checked before the
// argument.
TEST(ProcessChainObject, WithoutModelLogsItsStateAndGivesNothing) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"count", ""}};
    // select('#', ...) counts the results, which tells a getter that returns nothing from one that
    // returns nil.
    ASSERT_TRUE(f.Run("local k = ProcessChain() k:SetConcrete(5) count = select('#', k:GetPermittivity()) "
                      "k:SetFocusType('nonsense')",
                      outputs))
        << f.connector.Text();
    EXPECT_EQ(outputs["count"], "0");
    EXPECT_EQ(f.connector.Text(),
              "Lua::ProcessChain: invalid object state!\nLua::ProcessChain: invalid object state!\n"
              "Lua::ProcessChain: invalid object state!\n");
}

TEST(ProcessChainObject, IsMadeByCallingTheClass) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"object", ""}, {"class", ""}, {"new", ""}};
    // pcall gives false and the error, and select(2, ...) keeps the error, so the refused call
    // does not end the run.
    ASSERT_TRUE(f.Run("local k = ProcessChain() object = tostring(k) "
                      "class = tostring(getmetatable(k) == ProcessChain) "
                      "new = tostring(select(2, pcall(ProcessChain.new, ProcessChain)))",
                      outputs))
        << f.connector.Text();
    EXPECT_THAT(outputs["object"], ::testing::StartsWith("ProcessChain (0x"));
    EXPECT_EQ(outputs["class"], "true");
    // The method entry "new" expects an object: the class table is none.
    EXPECT_THAT(outputs["new"], ::testing::HasSubstr("ProcessChain expected, got table"));
}

} // namespace
