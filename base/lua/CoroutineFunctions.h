#pragma once

struct lua_State;

namespace Lua {

// Replaces coroutine.resume and coroutine.wrap of a state made by Lua::State
// with our own, which give Lua 5.1's results and errors and tell the state
// which Lua thread runs (see State::EnterThread).
void OpenCoroutineFunctions(lua_State* L);

} // namespace Lua
