#include "LuaTestSupport.h"

#include "base/lua/Scan.h"
#include "base/lua/ScriptClass.h"
#include "base/lua/State.h"
#include "common/Progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

using ::testing::HasSubstr;

namespace {

// Each of these would let a script end the program, run other programs or
// native code, or lift the engine's hook and protections.
const char* const kRemoved[] = {
    "os.exit", "os.execute",      "os.setlocale",       "os.tmpname",         "io.popen",
    "debug",   "package.loadlib", "package.loaders[3]", "package.loaders[4]",
};

TEST(RemovedFunctions, AreNil) {
    for (const char* name : kRemoved) {
        EngineFixture f;
        LuaEngine::Variables outputs{{"v", ""}};
        ASSERT_TRUE(f.Run(std::string("v = type(") + name + ")", outputs)) << name;
        EXPECT_EQ(outputs["v"], "nil") << name;
    }
}

TEST(RemovedFunctions, KeptOnesWork) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"v", ""}};
    ASSERT_TRUE(
        f.Run("v = type(os.time()) .. type(os.clock()) .. type(os.date('%Y')) .. type(os.getenv('HOME')) .. "
              "type(os.remove) .. type(os.rename) .. type(io.open) .. type(require)",
              outputs));
    EXPECT_EQ(outputs["v"], "numbernumberstringstringfunctionfunctionfunctionfunction");
}

TEST(RemovedFunctions, RequireFindsNoNativeModule) {
    TempFolder folder;
    WriteFile(folder.Path() / "native.so", "not really a library");
    EngineFixture f;
    LuaEngine::Variables outputs{{"v", ""}};
    const std::string script = "package.cpath = '" + folder.Path().string() +
                               "/?.so' local ok, e = pcall(require, 'native') v = tostring(ok) .. e";
    ASSERT_TRUE(f.Run(script, outputs));
    EXPECT_THAT(outputs["v"], ::testing::StartsWith("falsemodule 'native' not found"));
}

// A chunk precompiled by string.dump, offered to every loader.
TEST(PrecompiledChunks, AreRefusedByEveryLoader) {
    TempFolder folder;
    const std::string dumpFile = (folder.Path() / "dumped.lua").string();
    EngineFixture f;
    LuaEngine::Variables dumped{{"b", ""}};
    ASSERT_TRUE(f.Run("b = string.dump(function() return 1 end)", dumped));
    ASSERT_EQ(dumped["b"].substr(0, 4), "\033Lua");
    WriteFile(dumpFile, dumped["b"]);

    const std::string setup =
        "local b = string.dump(function() return 1 end) local file = '" + dumpFile + "' ";
    const struct {
        const char* loader;
        const char* script;
    } cases[] = {
        {"loadstring", "local f, e = loadstring(b) v = tostring(f) .. e"},
        {"load", "local done local f, e = load(function() if not done then done = true return b end end) "
                 "v = tostring(f) .. e"},
        {"loadfile", "local f, e = loadfile(file) v = tostring(f) .. e"},
        {"dofile", "local ok, e = pcall(dofile, file) v = tostring(ok) .. e"},
        {"require", "package.path = file:gsub('dumped', '?') local ok, e = pcall(require, 'dumped') "
                    "v = tostring(ok) .. e"},
    };
    for (const auto& c : cases) {
        LuaEngine::Variables outputs{{"v", ""}};
        ASSERT_TRUE(f.Run(setup + c.script, outputs)) << c.loader << f.connector.Text();
        EXPECT_THAT(outputs["v"], HasSubstr("refused to load a precompiled chunk")) << c.loader;
        EXPECT_THAT(outputs["v"],
                    ::testing::AnyOf(::testing::StartsWith("nil"), ::testing::StartsWith("false")))
            << c.loader;
    }
    f.connector.printed.clear();
    EXPECT_FALSE(f.engine.RunFile(wxString::FromUTF8(dumpFile), nullptr, nullptr));
    EXPECT_EQ(f.connector.Text(), "Lua error (load): refused to load a precompiled chunk\n");
}

TEST(ScriptFiles, LargerThan16MiBAreRefused) {
    TempFolder folder;
    const auto big = folder.Path() / "big.lua";
    WriteFile(big, "v = 1\n" + std::string(std::size_t{16} << 20, ' '));
    EngineFixture f;
    EXPECT_FALSE(f.engine.RunFile(wxString::FromUTF8(big.string()), nullptr, nullptr));
    EXPECT_EQ(f.connector.Text(), "Lua engine: file larger than 16 MiB refused: " + big.string() + "\n");

    LuaEngine::Variables outputs{{"v", ""}};
    ASSERT_TRUE(f.Run("local f, e = loadfile('" + big.string() + "') v = e", outputs));
    EXPECT_EQ(outputs["v"], "file larger than 16 MiB refused: " + big.string());
}

TEST(TimeLimit, EndsARunawayScriptAndTheNextRunWorks) {
    EngineFixture f;
    f.engine.SetTimeLimit(2);
    for (const char* script :
         {"while true do end", "while true do pcall(function() while true do end end) end"}) {
        f.connector.printed.clear();
        LuaEngine::Variables outputs;
        EXPECT_FALSE(f.Run(script, outputs)) << script;
        EXPECT_THAT(f.connector.Text(), HasSubstr("script exceeded its time limit of 2 s")) << script;
        EXPECT_THAT(f.connector.Text(), ::testing::StartsWith("Lua error (runtime error): ")) << script;
    }
    LuaEngine::Variables outputs{{"v", ""}};
    EXPECT_TRUE(f.Run("v = 'next'", outputs));
    EXPECT_EQ(outputs["v"], "next");
}

// How much processor time of this thread a run with a 1 s limit may take at
// most: up to the limit it gets at most that, however busy the machine is,
// and after it only the step under way and the clean-up. AddressSanitizer
// makes every step several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::seconds RunBound{3};
#else
constexpr std::chrono::seconds RunBound{2};
#endif

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Scripts that ended the process or outran the limit, each with what its
// failed run reports; the limit is 1 s and every run must end within
// RunBound. The long calls in a loop take seconds between two of the hook's
// counted calls.
TEST(TimeLimit, HoldsForLongCallsWaitsAndHandlers) {
    const struct {
        const char* behaviour;
        const char* script;
        const char* message;
    } cases[] = {
        {"deep pattern", "string.find(string.rep('a', 300000), string.rep('a?', 300000))",
         "pattern too complex"},
        {"deep pattern through a method",
         "local s = string.rep('a', 1000) s:gsub(string.rep('a?', 1000), '')", "pattern too complex"},
        {"unpack past the stack", "unpack({}, -2^31, 2^31 - 1)", "too many results to unpack"},
        {"exponential pattern",
         "string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))",
         "script exceeded its time limit of 1 s"},
        {"exponential gmatch caught by pcall",
         "while true do pcall(function() for x in string.gmatch(string.rep('a', 40), "
         "string.rep('a?', 40) .. string.rep('a', 40)) do end end) end",
         "script exceeded its time limit of 1 s"},
        {"long plain find",
         "local s = string.rep('a', 2^24) string.find(s, string.rep('a', 2^20) .. 'b', 1, true)",
         "script exceeded its time limit of 1 s"},
        {"repetition past the memory cap", "string.rep('x', 2^31 - 1)", "not enough memory"},
        {"sleep past the limit", "VisuApp():Sleep(60)", "script exceeded its time limit of 1 s"},
        {"endless message handler",
         "xpcall(function() while true do end end, function() while true do end end)",
         "script exceeded its time limit of 1 s"},
        {"endless handler of an ordinary error",
         "xpcall(function() error('x') end, function() while true do end end)",
         "script exceeded its time limit of 1 s"},
        {"sort of a huge table in C",
         "local t = {} local x = 1 for i = 1, 4e6 do x = (x * 16807) % 2147483647 t[i] = x end table.sort(t)",
         "script exceeded its time limit of 1 s"},
        {"sort with a C function as its order",
         "local t = {} for i = 1, 4e6 do t[i] = i % 7 end table.sort(t, rawequal)",
         "script exceeded its time limit of 1 s"},
        {"finalizer of its own",
         "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end",
         "attempt to call global 'newproxy' (a nil value)"},
        {"finalizer of the standard files",
         "getmetatable(io.stdout).__gc = function() while true do end end error('set')", "set"},
        {"finalizer of an opened file",
         "local f = io.tmpfile() getmetatable(f).__gc = function() while true do end end f = nil "
         "collectgarbage() error('collected')",
         "collected"},
        {"maxn in a loop", "local t = {} for i = 1, 2e6 do t[i] = i end while true do table.maxn(t) end",
         "script exceeded its time limit of 1 s"},
        {"insert at the front in a loop",
         "local t = {} for i = 1, 2e6 do t[i] = i end while true do table.insert(t, 1, 0) end",
         "script exceeded its time limit of 1 s"},
        {"remove from the front in a loop",
         "local t = {} for i = 1, 2e6 do t[i] = i end while true do table.remove(t, 1) end",
         "script exceeded its time limit of 1 s"},
        {"insert at a far negative position", "table.insert({}, -2^31 + 1, 1)",
         "script exceeded its time limit of 1 s"},
        {"concat in a loop",
         "local t = {} for i = 1, 1e6 do t[i] = i end while true do table.concat(t, ',') end",
         "script exceeded its time limit of 1 s"},
        {"foreachi with a C function in a loop",
         "local t = {} for i = 1, 2e6 do t[i] = i end while true do table.foreachi(t, math.randomseed) end",
         "script exceeded its time limit of 1 s"},
        {"collectgarbage in a loop",
         "local t = {} for i = 1, 1e6 do t[i] = {} end while true do collectgarbage() end",
         "script exceeded its time limit of 1 s"},
        {"loadstring of a long text in a loop",
         "local s = string.rep('a = 1 ', 1e6) while true do loadstring(s) end",
         "script exceeded its time limit of 1 s"},
        {"upper of a long string in a loop", "local s = string.rep('x', 2^24) while true do s:upper() end",
         "script exceeded its time limit of 1 s"},
        {"the same inside a coroutine",
         "local s = string.rep('x', 2^24) coroutine.wrap(function() while true do s:upper() end end)()",
         "script exceeded its time limit of 1 s"},
        {"the same inside a resumed coroutine",
         "local s = string.rep('x', 2^24) "
         "local co = coroutine.create(function() while true do s:upper() end end) "
         "while true do coroutine.resume(co) end",
         "script exceeded its time limit of 1 s"},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        f.engine.SetTimeLimit(1);
        LuaEngine::Variables outputs;
        const auto start = ThreadCpuTime();
        EXPECT_FALSE(f.Run(c.script, outputs)) << c.behaviour;
        EXPECT_LT(ThreadCpuTime() - start, RunBound) << c.behaviour;
        EXPECT_THAT(f.connector.Text(), HasSubstr(c.message)) << c.behaviour;
        LuaEngine::Variables next{{"v", ""}};
        EXPECT_TRUE(f.Run("v = ('alive'):match('%a+')", next)) << c.behaviour;
        EXPECT_EQ(next["v"], "alive") << c.behaviour;
    }
}

// Peak resident memory of this test's process (each test runs in one of its
// own).
std::size_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// A library call that takes long on long strings, run at the limit of 2 s;
// message is a regular expression of what ends it.
struct LongCall {
    const char* name;
    const char* script;
    const char* message;
};

class LongStringCalls : public ::testing::TestWithParam<LongCall> {};

// A gigabyte; under AddressSanitizer the process holds its shadow memory (an
// eighth of what the run holds) and its quarantine of freed blocks (256 MiB)
// on top.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t PeakBound = 1'000'000'000 + 1'000'000'000 / 8 + (std::size_t{256} << 20);
#else
constexpr std::size_t PeakBound = 1'000'000'000;
#endif

// Each run ends within 1.5 s of the limit, whatever each of its steps
// handles, and its process (one per case) takes less than a gigabyte.
TEST_P(LongStringCalls, EndWithinTheLimitUnderAGigabyte) {
    EngineFixture f;
    f.engine.SetTimeLimit(2);
    LuaEngine::Variables outputs;
    const auto start = ThreadCpuTime();
    EXPECT_FALSE(f.Run(GetParam().script, outputs));
    EXPECT_LT(ThreadCpuTime() - start, std::chrono::milliseconds(3500));
    ASSERT_FALSE(f.connector.printed.empty());
    EXPECT_THAT(f.connector.printed.back(), ::testing::ContainsRegex(GetParam().message));
    EXPECT_LT(PeakResidentBytes(), PeakBound);
}

INSTANTIATE_TEST_SUITE_P(
    TimeLimit, LongStringCalls,
    ::testing::Values(
        // A result that fits under the memory cap, but not twice: refused
        // before it is built.
        LongCall{"ConcatWithALongSeparator",
                 "local t = {} for i = 1, 2000 do t[i] = 'x' end table.concat(t, string.rep(',', 2^19))",
                 "not enough memory"},
        LongCall{"ConcatWithALongSeparatorInALoop",
                 "local t = {} for i = 1, 2000 do t[i] = 'x' end local s = string.rep(',', 2^19) "
                 "while true do table.concat(t, s, 1, 400) end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"PrintOfManyLongValues",
                 "local s, t = string.rep('x', 2^20), {} for i = 1, 400 do t[i] = s end "
                 "print(unpack(t)) while true do end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"UpperOf300MBInALoop", "local s = string.rep('x', 3e8) while true do s:upper() end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"ReverseOf256MiBInALoop", "local s = string.rep('x', 2^28) while true do s:reverse() end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"RepOf256MiBInALoop", "while true do string.rep('x', 2^28) end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"FormatQuotedOf64MiBInALoop",
                 "local s = string.rep('x', 2^26) while true do string.format('%q', s) end",
                 "script exceeded its time limit of 2 s"},
        // Its result fits under the memory cap beside the string and its copy.
        LongCall{"FormatQuotedOf192MiBInALoop",
                 "local s = string.rep('x', 192 * 2^20) while true do string.format('%q', s) end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"FormatOfAThousandLongStringsInALoop",
                 "local s, t = string.rep('x', 2^18), {} for i = 1, 1000 do t[i] = s end "
                 "local f = string.rep('%s', 1000) while true do string.format(f, unpack(t)) end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"FormatOfThousandsOfWideNumbersInALoop",
                 "local t = {} for i = 1, 7000 do t[i] = 1e308 end local f = string.rep('%99.99f', 7000) "
                 "while true do string.format(f, unpack(t)) end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"FormatPastTheMemoryCap",
                 "local s, t = string.rep('x', 2^20), {} for i = 1, 600 do t[i] = s end "
                 "string.format(string.rep('%s', 600), unpack(t))",
                 "not enough memory"},
        LongCall{"DateWithALongFormatInALoop",
                 "local f = string.rep('%c', 2^22) while true do os.date(f) end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"DateWithAFormatOf128MiB", "os.date(string.rep('%c', 2^26))",
                 "script exceeded its time limit of 2 s"},
        LongCall{"ReadAllOf256MiBInALoop",
                 "local f = io.tmpfile() f:write(string.rep('x', 2^28)) "
                 "while true do f:seek('set') f:read('*a') end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"LinesOfALineOf256MiBInALoop",
                 "local f = io.tmpfile() f:write(string.rep('x', 2^28)) "
                 "while true do f:seek('set') for line in f:lines() do end end",
                 "script exceeded its time limit of 2 s"},
        LongCall{"DefaultInputLinesOf256MiBInALoop",
                 "local f = io.tmpfile() f:write(string.rep('x', 2^28)) io.input(f) "
                 "while true do f:seek('set') for line in io.lines() do end end",
                 "script exceeded its time limit of 2 s"}),
    [](const ::testing::TestParamInfo<LongCall>& info) { return std::string(info.param.name); });

// The clock passes the deadline after the first line's hook, so the method
// call is the first to see it: no Lua instruction runs in between.
TEST(TimeLimit, MethodStartedAfterItRaises) {
    EngineFixture f;
    f.engine.SetTimeLimit(1);
    int readings = 0;
    f.engine.SetClock([&] { return std::chrono::seconds(++readings <= 2 ? 0 : 10); });
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("VisuApp():SwitchToVisuPanel()", outputs));
    EXPECT_THAT(f.connector.Text(), HasSubstr("script exceeded its time limit of 1 s"));
    EXPECT_TRUE(f.connector.switches.empty());
}

// A listing reads the clock as it goes: with the deadline passing halfway
// through the readings of a whole run, it ends there with the time-limit
// error instead of its result.
TEST(TimeLimit, EndsAFolderListingUnderWay) {
    TempFolder folder;
    std::filesystem::path nested = folder.Path();
    for (int level = 0; level < 40; ++level) {
        WriteFile(folder.Path() / ("file" + std::to_string(level)), "");
        std::filesystem::create_directory(nested /= "f" + std::to_string(level));
    }
    const LuaEngine::Variables inputs{{"root", folder.Path().string()}};
    for (const char* call : {"GetRecursiveFolderList", "GetFileList"}) {
        const std::string script = std::string("v = #FileSystem():") + call + "(root)";
        EngineFixture f;
        f.engine.SetTimeLimit(1);
        int readings = 0;
        int lateFrom = 0;
        f.engine.SetClock(
            [&] { return std::chrono::seconds(++readings > lateFrom && lateFrom > 0 ? 10 : 0); });
        LuaEngine::Variables outputs{{"v", ""}};
        ASSERT_TRUE(f.Run(script, outputs, &inputs)) << call << f.connector.Text();
        ASSERT_EQ(outputs["v"], "40") << call;
        ASSERT_GT(readings, 40) << call;
        lateFrom = readings / 2;
        readings = 0;
        EXPECT_FALSE(f.Run(script, outputs, &inputs)) << call;
        EXPECT_THAT(f.connector.Text(), HasSubstr("script exceeded its time limit of 1 s")) << call;
    }
}

TEST(StandardInput, IsNotReadable) {
    TempFolder folder;
    WriteFile(folder.Path() / "in.txt", "first\nsecond\n");
    EngineFixture f;
    LuaEngine::Variables outputs{{"v", ""}, {"w", ""}};
    ASSERT_TRUE(f.Run(
        "local a, e = io.read() local b, e2 = io.input() local ok, e3 = pcall(io.lines) "
        "v = table.concat({tostring(a), e, tostring(b), e2, tostring(ok), e3, tostring(io.stdin)}, '|') "
        "io.input('" +
            (folder.Path() / "in.txt").string() +
            "') "
            "w = io.read() for line in io.lines() do w = w .. '+' .. line end",
        outputs))
        << f.connector.Text();
    EXPECT_EQ(outputs["v"],
              "nil|standard input is not available to scripts|nil|standard input is not available "
              "to scripts|false|standard input is not available to scripts|nil");
    EXPECT_EQ(outputs["w"], "first+second");
}

// 2 GiB of distinct strings, twice the cap. (Debian's Lua converts counts to
// a 32-bit int, so string.rep('x', 2^31) would repeat nothing, and one
// string.rep of 2^31 - 1 reaches the cap only after some 20 s of copying.)
TEST(MemoryCap, GivesTheAllocationError) {
#if defined(__SANITIZE_ADDRESS__)
    // A gigabyte under AddressSanitizer's red zones, beside the other tests of
    // the sanitizer run, only costs time: the plain build checks the cap.
    GTEST_SKIP() << "the 1 GiB cap is checked in the plain build";
#endif
    EngineFixture f;
    LuaEngine::Variables outputs;
    EXPECT_FALSE(
        f.Run("local t, s = {}, string.rep('x', 2^20) for i = 1, 2048 do t[i] = s .. i end", outputs));
    EXPECT_EQ(f.connector.Text(), "Lua error (memory allocation error): not enough memory\n");
}

TEST(MemoryCap, StateRefusesToGrowPastIt) {
    Lua::State state(nullptr, 1 << 20);
    ASSERT_NE(state.Get(), nullptr);
    lua_State* L = state.Get();
    EXPECT_EQ(luaL_loadstring(L, "local t = {} for i = 1, 1e6 do t[i] = i end"), 0);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
    EXPECT_LE(state.GetBytesInUse(), std::size_t{1} << 20);
}

// The log gets at most 1 MiB of one printed text or error message, cut
// before a character, and a note of what was left out.
TEST(PrintedText, LongTextIsCutWithANote) {
    const std::size_t mebibyte = std::size_t{1} << 20;
    const std::string euro = "\xe2\x82\xac";
    std::string euros;
    for (std::size_t i = 0; i < mebibyte / 3; ++i)
        euros += euro;
    const struct {
        const char* behaviour;
        std::string script;
        std::string printed;
    } cases[] = {
        {"line of 1 MiB", "print(string.rep('x', 2^20))", std::string(mebibyte, 'x') + "\n"},
        {"one byte more", "print(string.rep('x', 2^20) .. 'y')",
         std::string(mebibyte, 'x') + " [... 1 more bytes not shown]\n"},
        {"many values", "print(string.rep('x', 2^20 - 1), 'tail')",
         std::string(mebibyte - 1, 'x') + "\t [... 4 more bytes not shown]\n"},
        {"three-byte characters", "print(string.rep('" + euro + "', 2^20))",
         euros + " [... " + std::to_string(3 * mebibyte - euros.size()) + " more bytes not shown]\n"},
        {"a character cut across values", "print(string.rep('x', 2^20 - 2), '" + euro + euro + "')",
         std::string(mebibyte - 2, 'x') + "\t [... 6 more bytes not shown]\n"},
        {"400 values of 1 MiB",
         "local s, t = string.rep('x', 2^20), {} for i = 1, 400 do t[i] = s end print(unpack(t))",
         std::string(mebibyte, 'x') + " [... " + std::to_string(399 * mebibyte + 399) +
             " more bytes not shown]\n"},
        {"128 MiB", "print(string.rep('x', 2^27))",
         std::string(mebibyte, 'x') + " [... " + std::to_string((std::size_t{1} << 27) - mebibyte) +
             " more bytes not shown]\n"},
        {"error message", "error(string.rep('x', 2^21), 0)",
         "Lua error (runtime error): " + std::string(mebibyte, 'x') +
             " [... 1048576 more bytes not shown]\n"},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        LuaEngine::Variables outputs;
        f.Run(c.script, outputs);
        ASSERT_EQ(f.connector.printed.size(), 1u) << c.behaviour;
        EXPECT_EQ(f.connector.printed[0].size(), c.printed.size()) << c.behaviour;
        EXPECT_TRUE(f.connector.printed[0] == c.printed) << c.behaviour;
    }
}

TEST(ProtectedSteps, FailingGlobalLookupDuringOutputsEndsTheRun) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"missing", "before"}};
    EXPECT_FALSE(f.Run("setmetatable(_G, { __index = function(_, k) error('no ' .. k) end })", outputs));
    EXPECT_EQ(outputs["missing"], "before");
    EXPECT_THAT(f.connector.Text(), HasSubstr("Lua error (runtime error): "));
    EXPECT_THAT(f.connector.Text(), HasSubstr("no missing"));
    LuaEngine::Variables next{{"v", ""}};
    EXPECT_TRUE(f.Run("v = 'alive'", next));
    EXPECT_EQ(next["v"], "alive");
}

namespace {
// The thread's reporter as a window is one: asked whether to stop, it calls
// the given answer.
struct Asker : Progress::Reporter {
    std::function<bool()> answer;
    void Step(const std::string&, double) override {}
    bool Cancelled() override { return answer(); }
};
} // namespace

// A stop asked by the thread's reporter ends a run the way the time limit
// does, also when the script keeps catching errors; the next run is not
// stopped.
TEST(StopRequest, EndsTheRunAsTheTimeLimitDoesAndTheNextRunWorks) {
    EngineFixture f;
    Asker asker;
    const Progress::Scope scope(asker);
    for (const char* script :
         {"while true do end", "while true do pcall(function() while true do end end) end"}) {
        f.connector.printed.clear();
        int yields = 0;
        asker.answer = [&] { return ++yields == 3; };
        LuaEngine::Variables outputs;
        EXPECT_FALSE(f.Run(script, outputs)) << script;
        EXPECT_EQ(yields, 3) << script;
        EXPECT_THAT(f.connector.Text(), HasSubstr("script stopped by the user")) << script;
        EXPECT_THAT(f.connector.Text(), ::testing::StartsWith("Lua error (runtime error): ")) << script;
    }
    asker.answer = [] { return false; };
    LuaEngine::Variables outputs{{"v", ""}};
    EXPECT_TRUE(f.Run("v = 'next'", outputs));
    EXPECT_EQ(outputs["v"], "next");
}

// The hook's clock is a counter that moves 30 ms per reading, so time
// advances with each hook call (the first line, then every thousand
// instructions).
TEST(Yield, OnTheFirstLineThenAtMostEveryTenthOfASecond) {
    EngineFixture f;
    std::chrono::nanoseconds now{std::chrono::hours(1)};
    std::vector<std::chrono::nanoseconds> yields;
    f.engine.SetClock([&] { return now += std::chrono::milliseconds(30); });
    Asker asker;
    asker.answer = [&] {
        yields.push_back(now);
        return false;
    };
    const Progress::Scope scope(asker);
    LuaEngine::Variables outputs;
    ASSERT_TRUE(f.Run("local n = 0\nfor i = 1, 100000 do\nn = n + 1\nend", outputs)) << f.connector.Text();
    ASSERT_GE(yields.size(), 5u);
    // The run reads the clock once for its deadline; the first line comes next.
    EXPECT_EQ(yields.front(), std::chrono::hours(1) + std::chrono::milliseconds(60));
    for (std::size_t i = 1; i < yields.size(); ++i)
        EXPECT_EQ(yields[i] - yields[i - 1], std::chrono::milliseconds(120)) << i;
    const auto first = yields.size();
    now += std::chrono::milliseconds(100);
    ASSERT_TRUE(f.Run("local n = 1", outputs));
    EXPECT_EQ(yields.size(), first + 1) << "a tenth of a second has passed since the last yield";
}

// A native method that returns a new object of a class named by its argument.
int MakeObject(lua_State* L) {
    Lua::CreateObject(L, luaL_checkstring(L, 1));
    return 1;
}

TEST(CreateObject, TakesTheConstructorFromTheRegistry) {
    RecordingConnector connector;
    GlobalConnectorScope global(&connector);
    Lua::State state(nullptr);
    lua_State* L = state.Get();
    luaL_openlibs(L);
    Lua::ScriptClass<Lua::Scan>::Register(L);
    lua_register(L, "make", &MakeObject);
    ASSERT_EQ(luaL_dostring(
                  L, "Scan = function() error('replaced') end "
                     "local s = make('Scan') v = tostring(s):sub(1, 4) .. tostring(getmetatable(s) ~= nil)"),
              0)
        << lua_tostring(L, -1);
    lua_getglobal(L, "v");
    EXPECT_STREQ(lua_tostring(L, -1), "Scantrue");

    ASSERT_NE(luaL_dostring(L, "make('Bitmap')"), 0);
    EXPECT_THAT(lua_tostring(L, -1), ::testing::EndsWith(": Lua: failed to create new object (Bitmap)"));
}

} // namespace
