// A Lua loop that executes a new line per step, run by the engine (with its
// line and count hook, limits and C locale) against the same loop in a plain
// Lua state without a hook. Prints the engine's time as a ratio to the plain
// one: the hook's cost on the worst case, a script made only of short lines.

#include "base/lua/LuaEngine.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <stdexcept>

namespace {

const char kLoop[] = "local s = 0\n"
                     "for i = 1, 2000000 do\n"
                     "    s = s + i % 7\n"
                     "end\n";

void PlainState(benchmark::State& state) {
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        if (luaL_dostring(L, kLoop) != 0)
            throw std::runtime_error(lua_tostring(L, -1));
        lua_close(L);
    }
}

void Engine(benchmark::State& state) {
    LuaEngine engine(nullptr);
    for (auto _ : state)
        if (!engine.Run(kLoop, nullptr, nullptr))
            throw std::runtime_error("the engine's run failed");
}

BENCHMARK(PlainState)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class HookReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double plain = TimeOf("PlainState");
        if (plain > 0)
            std::printf("engine with hook / plain Lua state: %.2f\n", TimeOf("Engine") / plain);
    }
};

} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<HookReporter>(argc, argv); }
