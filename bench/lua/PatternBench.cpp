// The sandbox's own pattern functions against Lua 5.1's on the same script:
// a text of report lines searched, split into fields and rewritten. Prints
// the sandbox's time as a ratio to Lua's own.

#include "base/lua/State.h"
#include "base/lua/StringFunctions.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <stdexcept>

namespace {

const char kScript[] =
    "local lines = {}\n"
    "for i = 1, 20000 do lines[i] = 'scan_' .. i .. ' = ' .. (i * 0.25) .. ' mm; (ok)' end\n"
    "local text = table.concat(lines, '\\n')\n"
    "local n = 0\n"
    "for key, value in text:gmatch('(%w+)%s*=%s*([%d%.]+)') do n = n + #key end\n"
    "local replaced = text:gsub('%b()', '[checked]'):gsub('(%d+)%.(%d+)', '%2,%1')\n"
    "for i = 1, 2000 do n = n + (text:find('scan_' .. i * 10 .. ' ', 1, true) or 0) end\n"
    "assert(#replaced > 0 and n > 0)\n";

void RunScript(bool sandboxFunctions) {
    Lua::State state(nullptr);
    lua_State* L = state.Get();
    luaL_openlibs(L);
    if (sandboxFunctions)
        Lua::OpenStringFunctions(L);
    if (luaL_dostring(L, kScript) != 0)
        throw std::runtime_error(lua_tostring(L, -1));
}

void LuaOwn(benchmark::State& state) {
    for (auto _ : state)
        RunScript(false);
}

void Sandbox(benchmark::State& state) {
    for (auto _ : state)
        RunScript(true);
}

BENCHMARK(LuaOwn)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Sandbox)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class PatternReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double own = TimeOf("LuaOwn");
        if (own > 0)
            std::printf("sandbox pattern functions / Lua 5.1's own: %.2f\n", TimeOf("Sandbox") / own);
    }
};

} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<PatternReporter>(argc, argv); }
