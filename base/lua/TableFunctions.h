#pragma once

struct lua_State;

namespace Lua {

// Replaces table.sort, maxn, insert, remove, concat, foreach and foreachi of
// a state made by Lua::State with our own, which give Lua 5.1's results and
// errors but ask the state's stop check as they go.
void OpenTableFunctions(lua_State* L);

} // namespace Lua
