#pragma once

struct lua_State;

namespace Lua {

// Replaces os.date of a state made by Lua::State with our own, which gives
// Lua 5.1's results but asks the state's stop check as it goes: a long format
// calls the C library's strftime once per conversion, seconds in C that the
// hook cannot break, and its result is refused before it is built when it
// would not fit under the memory cap. To be called after the os table is
// made (see OpenSafeLibraries).
void OpenOsFunctions(lua_State* L);

} // namespace Lua
