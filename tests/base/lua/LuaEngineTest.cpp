/*
 * Runs small Lua scripts through the engine and checks what a run gives back: its success flag,
 * the globals asked for by name, and the text that reached the connector. Scripts that need a
 * single plain run are rows of one table; separate tests cover repeated runs, the module search
 * path, script files on disk and modules in a zip archive. The connector's application path
 * decides where the program's own modules are looked for, so the tests concerned with them set it
 * before they run a script.
 */
#include "LuaTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/ScopeGuards.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct RunCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold letters
    // and digits only.
    const char* name;
    const char* script;
    LuaEngine::Variables inputs;
    LuaEngine::Variables expectedOutputs; // the names asked for, with their values
    bool succeeds;
    const char* printed; // the whole printed text, or its start when it ends with "..."
};

// Lua shortens a chunk name taken from the source text: the 44-character script of
// PrintRefusesNonStringTostring shows up as its first 43 characters and "...". That row still
// compares the whole text, because its expected text ends with a newline and not with the dots.
const RunCase kRunCases[] = {
    {"PrintJoinsWithTabs", "print(1, nil, 'a')", {}, {}, true, "1\tnil\ta\n"},
    {"PrintUsesTostring",
     "tostring = function(v) return '<' .. type(v) .. '>' end print(1, {})",
     {},
     {},
     true,
     "<number>\t<table>\n"},
    {"PrintRefusesNonStringTostring",
     "tostring = function() return {} end print(1)",
     {},
     {},
     false,
     "Lua error (runtime error): [string \"tostring = function() return {} end print(1...\"]:1: 'tostring' "
     "must "
     "return a string to 'print'\n"},
    {"BrokenSyntaxIsALoadError", "x = = 1", {}, {}, false, "Lua error (load): [string \"x = = 1\"]:1: ..."},
    {"ErrorIsARuntimeError",
     "error('x')",
     {},
     {},
     false,
     "Lua error (runtime error): [string \"error('x')\"]:1: x\n"},
    {"NumberErrorIsPrintedAsNumber", "error(42, 0)", {}, {}, false, "Lua error (runtime error): 42\n"},
    {"TableErrorIsNamed",
     "error({})",
     {},
     {},
     false,
     "Lua error (runtime error): (error object is not a string)\n"},
    {"InputsAreGlobalStrings",
     "t = type(prm_a) .. ':' .. prm_a",
     {{"prm_a", "5"}},
     {{"t", "string:5"}},
     true,
     ""},
    {"OutputsTakeStringForms", "n = 2.5 s = 'x' b = 7", {}, {{"n", "2.5"}, {"s", "x"}, {"b", "7"}}, true, ""},
    {"OutputsWithoutStringFormAreEmpty", "tbl = {}", {}, {{"tbl", ""}, {"never", ""}}, true, ""},
    {"NumbersUseAPoint",
     "v = tostring(2.5) .. ' ' .. tostring(tonumber('0.25'))",
     {},
     {{"v", "2.5 0.25"}},
     true,
     ""},
    {"TextEndsAtNul", std::string_view("v = 1\0error('hidden')", 21).data(), {}, {{"v", "1"}}, true, ""},
    {"ObjectPrintsClassAndAddress",
     "v = tostring(tostring(VisuApp()):match('^VisuApp %(0x%x+%)$') ~= nil)",
     {},
     {{"v", "true"}},
     true,
     ""},
    {"MethodNewNeedsAnObject",
     "VisuApp:new()",
     {},
     {},
     false,
     "Lua error (runtime error): [string \"VisuApp:new()\"]:1: calling 'new' on bad self (VisuApp expected, "
     "got table)\n"},
    {"ScanNewWithoutArgumentsConstructs",
     "v = tostring(Scan.new()):sub(1, 4)",
     {},
     {{"v", "Scan"}},
     true,
     ""},
    {"ScanCallConstructs", "v = tostring(Scan()):sub(1, 4)", {}, {{"v", "Scan"}}, true, ""},
    {"ScanColonNewConstructs", "v = tostring(Scan:new()):sub(1, 4)", {}, {{"v", "Scan"}}, true, ""},
    {"GetmetatableGivesTheClassTable",
     "v = tostring(getmetatable(Scan()) == Scan and getmetatable(FileSystem()) == FileSystem)",
     {},
     {{"v", "true"}},
     true,
     ""},
    {"SetmetatableOnAnObjectFails",
     "v = tostring(pcall(setmetatable, Scan(), {}))",
     {},
     {{"v", "false"}},
     true,
     ""},
    {"ClassesAreCallableAfterReassigningGlobals",
     "local S = Scan Scan = nil v = tostring(S()):sub(1, 4)",
     {},
     {{"v", "Scan"}},
     true,
     ""},
    {"EngineWrappersAreLightUserdata",
     "v = type(application) .. type(kernel) .. type(filesystem) .. tostring(getmetatable(application)) .. "
     "tostring(getmetatable(kernel))",
     {},
     {{"v", "userdatauserdatauserdatanilnil"}},
     true,
     ""},
};

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of
// RunCase. Without it a failure would describe the parameter by its raw bytes.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class EngineRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(EngineRun, PrintsAndReturns) {
    const RunCase& c = GetParam();
    EngineFixture f;
    LuaEngine::Variables outputs;
    // The keys tell the engine which globals to fetch. The placeholder differs from every expected
    // value, so a name that the run leaves unwritten fails the comparison, even where an empty
    // string is expected.
    for (const auto& [name, value] : c.expectedOutputs)
        outputs[name] = "untouched";
    EXPECT_EQ(f.Run(c.script, outputs, &c.inputs), c.succeeds);
    // Outputs of a failed run are not compared here; FailedRunLeavesOutputsUntouched covers them.
    if (c.succeeds) {
        EXPECT_EQ(outputs, c.expectedOutputs);
    }
    const std::string printed = c.printed;
    // Only the three dots are cut off. For BrokenSyntaxIsALoadError the text must therefore begin
    // with everything up to and including the space after "]:1:", and Lua's own wording of the
    // syntax error stays open.
    if (printed.ends_with("..."))
        EXPECT_THAT(f.connector.Text(), StartsWith(printed.substr(0, printed.size() - 3)));
    else
        EXPECT_EQ(f.connector.Text(), printed);
}

// Names each test after its row, as in Cases/EngineRun.PrintsAndReturns/PrintJoinsWithTabs, where
// the default would be the row's index.
INSTANTIATE_TEST_SUITE_P(Cases, EngineRun, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both runs use the same engine, so the second can see "nil" only if each run starts with fresh
// globals.
TEST(LuaEngine, RunsShareNoGlobals) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"v", ""}};
    ASSERT_TRUE(f.Run("leftover = 1", outputs));
    ASSERT_TRUE(f.Run("v = type(leftover)", outputs));
    EXPECT_EQ(outputs["v"], "nil");
}

TEST(LuaEngine, FailedRunLeavesOutputsUntouched) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"v", "before"}};
    // The assignment has already happened when the error is raised. The old value can survive only
    // because outputs are filled after the whole script has succeeded.
    EXPECT_FALSE(f.Run("v = 1 error('late')", outputs));
    EXPECT_EQ(outputs["v"], "before");
}

// Each folder of the semicolon-separated list goes in front of those before it, so "/A;/B"
// searches /B first. The program's own folder comes last.
TEST(LuaEngine, ExtraFoldersComeFirstLastListedFirst) {
    EngineFixture f;
    // This names the program file, not its folder: the last part is dropped and "lua" put in its
    // place, which gives /opt/kd/bin/lua.
    f.connector.applicationPath = "/opt/kd/bin/KD700PCSW";
    f.engine.extraScriptFolders = "/A;/B";
    LuaEngine::Variables outputs{{"p", ""}};
    ASSERT_TRUE(f.Run("p = package.path", outputs));
    EXPECT_THAT(outputs["p"], StartsWith("/B/?.lua;/A/?.lua;"));
    EXPECT_THAT(outputs["p"], ::testing::EndsWith(";/opt/kd/bin/lua/?.lua"));
}

// Nothing but the folders the program was given and its own "lua" folder: no
// working folder, no system folder and none that LUA_PATH names.
TEST(LuaEngine, ModulePathHoldsTheProgramsFoldersOnly) {
    // The last two rows show that an empty piece after or before a semicolon adds no entry to the
    // path.
    const struct {
        const char* folders;
        const char* path;
    } cases[] = {
        {"", "/opt/kd/bin/lua/?.lua"},
        {"/A;/B", "/B/?.lua;/A/?.lua;/opt/kd/bin/lua/?.lua"},
        {"/A;", "/A/?.lua;/opt/kd/bin/lua/?.lua"},
        {";/A", "/A/?.lua;/opt/kd/bin/lua/?.lua"},
    };
    // A stock Lua library takes its module path from this variable when its package library is
    // opened, so it must be set before any engine runs a script.
    const KdTest::ScopedEnvironment variable("LUA_PATH", "/elsewhere/?.lua");
    for (const auto& c : cases) {
        EngineFixture f;
        f.connector.applicationPath = "/opt/kd/bin/KD700PCSW";
        f.engine.extraScriptFolders = c.folders;
        LuaEngine::Variables outputs{{"p", ""}};
        ASSERT_TRUE(f.Run("p = package.path", outputs)) << c.folders;
        EXPECT_EQ(outputs["p"], c.path) << c.folders;
    }
}

TEST(LuaEngine, RequireFindsNoModuleInTheWorkingFolder) {
    TempFolder folder;
    // If this file were loaded it would leave a trace in the global "planted", even if require's
    // result were lost.
    WriteFile(folder.Path() / "planted.lua", "planted = true return 1\n");
    // Declared after the folder, so it is destroyed before the folder is removed.
    const KdTest::ScopedWorkingFolder working(folder.Path());
    EngineFixture f;
    f.connector.applicationPath = (folder.Path() / "bin" / "KD700PCSW").string();
    LuaEngine::Variables outputs{{"v", ""}};
    // The three parts are joined without separators: "false" from pcall, "nil" for the global that
    // was not set, then the text of the error.
    ASSERT_TRUE(
        f.Run("local ok, e = pcall(require, 'planted') v = tostring(ok) .. tostring(planted) .. e", outputs));
    EXPECT_THAT(outputs["v"], StartsWith("falsenilmodule 'planted' not found:"));
    // The message lists the places searched, which proves that the program's "lua" folder was
    // tried although it does not exist.
    EXPECT_THAT(outputs["v"],
                HasSubstr("no file '" + (folder.Path() / "bin/lua/planted.lua").string() + "'"));
    EXPECT_THAT(outputs["v"], ::testing::Not(HasSubstr("./planted.lua")));
}

TEST(LuaEngine, RequireFindsModulesInExtraFolders) {
    TempFolder folder;
    // The first line is not Lua. Loading a module file must skip a first line that starts with
    // "#", or this would be a syntax error.
    WriteFile(folder.Path() / "helper.lua", "#!/usr/bin/lua\nreturn { answer = 42 }\n");
    EngineFixture f;
    f.engine.extraScriptFolders = wxString::FromUTF8(folder.Path().string());
    LuaEngine::Variables outputs{{"v", ""}};
    ASSERT_TRUE(f.Run("v = require('helper').answer", outputs)) << f.connector.Text();
    EXPECT_EQ(outputs["v"], "42");
}

// All three calls share one connector, and the exact comparison at the end shows that neither
// failing call printed anything. Null inputs and outputs are allowed for a script that needs
// neither.
TEST(LuaEngine, RunFileRunsAFileAndIsQuietWhenItIsMissing) {
    TempFolder folder;
    WriteFile(folder.Path() / "s.lua", "print('from file')");
    EngineFixture f;
    EXPECT_TRUE(f.engine.RunFile(wxString::FromUTF8((folder.Path() / "s.lua").string()), nullptr, nullptr));
    EXPECT_FALSE(
        f.engine.RunFile(wxString::FromUTF8((folder.Path() / "missing.lua").string()), nullptr, nullptr));
    // A folder can be opened like a file on some systems, yet it must count as missing too.
    EXPECT_FALSE(f.engine.RunFile(wxString::FromUTF8(folder.Path().string()), nullptr, nullptr));
    EXPECT_EQ(f.connector.Text(), "from file\n");
}

// The script archive beside the program, written by Python's zipfile.
class ArchiveModules : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string command = std::string(KD_PYTHON) + " " +
                                    Quoted(KdTest::SourcePath("tests/base/lua/make_lua_zip.py")) + " " +
                                    Quoted(folder.Path() / "lua.zip");
        int status = 0;
        CommandOutput(command, &status);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its archive.
        ASSERT_EQ(status, 0);
        // No such program file is created; the path only has to lie in the folder that holds
        // lua.zip.
        f.connector.applicationPath = (folder.Path() / "KD700PCSW").string();
    }

    // Declared before the engine, so the archive outlives it.
    TempFolder folder;
    EngineFixture f;
};

TEST_F(ArchiveModules, ModuleReturnsItsTable) {
    LuaEngine::Variables outputs{{"v", ""}, {"w", ""}};
    // A module may return a table or a plain string, and a slash in its name leads into a
    // subfolder of the archive.
    ASSERT_TRUE(f.Run("v = require_from_lib('tables').name w = require_from_lib('sub/nested')", outputs))
        << f.connector.Text();
    EXPECT_EQ(outputs["v"], "tables");
    EXPECT_EQ(outputs["w"], "nested");
}

// As with Lua's own require, a module that returns nothing yields true. The global it sets is
// visible to the script, so both share one set of globals.
TEST_F(ArchiveModules, ModuleWithoutResultGivesTrue) {
    LuaEngine::Variables outputs{{"v", ""}, {"g", ""}};
    ASSERT_TRUE(f.Run("v = tostring(require_from_lib('noresult')) g = set_by_module", outputs));
    EXPECT_EQ(outputs["v"], "true");
    EXPECT_EQ(outputs["g"], "noresult");
}

// Lua's require would hand back the first result again; here a repeated load raises an error. The
// engine's own line and the error that ends the run are both printed.
TEST_F(ArchiveModules, SecondLoadIsRefused) {
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("require_from_lib('tables') require_from_lib('tables')", outputs));
    EXPECT_THAT(f.connector.Text(), HasSubstr("Lua engine: module already loaded: tables\n"));
    EXPECT_THAT(f.connector.Text(), HasSubstr("failed to load module 'tables' from archive!"));
}

TEST_F(ArchiveModules, MissingModuleIsReported) {
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("require_from_lib('absent')", outputs));
    EXPECT_THAT(f.connector.Text(), HasSubstr("Lua engine: failed to load module: absent\n"));
    EXPECT_THAT(f.connector.Text(), HasSubstr("failed to load module 'absent' from archive!"));
}

TEST_F(ArchiveModules, BrokenModuleIsASyntaxError) {
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("require_from_lib('broken')", outputs));
    EXPECT_THAT(f.connector.Text(), HasSubstr("Lua error (syntax error) while loading module \"broken\": "));
}

TEST_F(ArchiveModules, PrecompiledModuleIsRefused) {
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("require_from_lib('compiled')", outputs));
    EXPECT_THAT(
        f.connector.Text(),
        HasSubstr(
            "Lua error (syntax error) while loading module \"compiled\": refused to load a precompiled"));
}

// The error passes through require_from_lib unchanged and keeps its position, with the module's
// name as the chunk name.
TEST_F(ArchiveModules, ErrorInModuleBodyEndsTheRun) {
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("require_from_lib('raises')", outputs));
    EXPECT_THAT(f.connector.Text(),
                HasSubstr("Lua error (runtime error): [string \"raises\"]:1: from module body"));
}

} // namespace
