#include "LuaTestSupport.h"

#include "base/lua/Scan.h"
#include "base/lua/ScriptClass.h"
#include "base/lua/State.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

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

// A stop request from the GUI ends a run the way the time limit does, also
// when the script keeps catching errors; the next run is not stopped.
TEST(StopRequest, EndsTheRunAsTheTimeLimitDoesAndTheNextRunWorks) {
    EngineFixture f;
    for (const char* script :
         {"while true do end", "while true do pcall(function() while true do end end) end"}) {
        f.connector.printed.clear();
        int yields = 0;
        f.engine.SetYieldFunction([&] { return ++yields == 3; });
        LuaEngine::Variables outputs;
        EXPECT_FALSE(f.Run(script, outputs)) << script;
        EXPECT_EQ(yields, 3) << script;
        EXPECT_THAT(f.connector.Text(), HasSubstr("script stopped by the user")) << script;
        EXPECT_THAT(f.connector.Text(), ::testing::StartsWith("Lua error (runtime error): ")) << script;
    }
    f.engine.SetYieldFunction([] { return false; });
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
    f.engine.SetYieldFunction([&] {
        yields.push_back(now);
        return false;
    });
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
